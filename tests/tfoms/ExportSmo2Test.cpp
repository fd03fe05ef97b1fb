/*
 * Tests the second export, which writes each insurer's confirmed, unsent cases from medp into one
 * dBase file per insurer and then stamps smo_upload on the written cases. Each file is named after
 * the insurer's code and the current month. SetUp inserts one provider, three insurers and one
 * enter_fss person that every case points to; Add inserts one case in its own committed write
 * unit. Each test runs RunExportSmo2 with the scripted Ui, passes the result to ShowResult, and
 * checks the per-insurer files, the stamped ids and the recorded messages and questions. Only
 * insurers 2778 and 2779 get files. Files and marks go insurer by insurer, so declining one
 * insurer's file still lets the other's be written and stamped.
 */
#include "tfoms/ExportSmo2.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/ExportDispatcher.h"
#include "dbf/DbfTable.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/WriteUnit.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestDataModule.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCannotWriteThere = "Выгрузка в указанный каталог не возможна";
// The provider OGRN inserted in SetUp; a case with any other l_ogrn has no known provider.
constexpr const char* kLpuOgrn = "1027700000001";
// Matches no lpu row.
constexpr const char* kUnknownLpuOgrn = "1027700000099";
// The insurers' OGRNs by code.
const std::map<std::string, std::string> kSmoOgrn = {
    {"2778", "1037800000001"}, {"2779", "1037800000002"}, {"2989", "1044700000003"}};

// A case of the fund's register with what the export reads of it.
struct Case {
  // Insurer code; Add turns it into the insurer's OGRN through kSmoOgrn.
  std::string smo = "2778";
  std::string lOgrn = kLpuOgrn;
  // 1 marks the case as confirmed; the export skips cases with 0.
  int fssCheck = 1;
  bool sent = false;  // smo_upload set by an earlier export
  // The defaults give a case every condition the export needs: insurer 2778, the known provider,
  // confirmed and unsent.
  std::string sPol = "", nPol = "7800001234567890", typeH = "1", kodD = "S72.0";
  Date dataNl = Date::FromYmd(2013, 1, 10), dataOl = Date::FromYmd(2013, 1, 24);
  // Decimal(1234550, 2) is 12345.50; an empty optional inserts null.
  std::optional<Decimal> sumL = Decimal(1234550, 2);
  std::string sudl = "40 03", nudl = "123456", vudl = "ОВД Кировского района";
  Date dudl = Date::FromYmd(2003, 5, 14);
};

// A data module on a fresh register with one provider, the three insurers and
// one person, a scripted Ui, a fixed clock (15 March 2013) and an empty folder.
class ExportSmo2Test : public ::testing::Test {
 protected:
  // The write unit commits on Commit. The lpu texts carry blanks around them so the trimming test
  // can see them removed.
  void SetUp() override {
    fb::WriteUnit unit(write, fb::PendingWork::Commit);
    fb::Query lpu(write,
                  "insert into lpu (lpu_id, name, fname, ogrn, adress_j, phone_n) values (1, 'ГБУЗ ГБ №2', "
                  "'  Государственное бюджетное учреждение \"Городская больница №2\" ', :ogrn, "
                  "' 194354, г. Санкт-Петербург, Учебный пер., д. 5  ', ' (812) 511-22-41 ')");
    lpu.SetParam("ogrn", kLpuOgrn);
    lpu.Execute();
    fb::Query smo(write, "insert into smo (smo_id, name, ogrn) values (:id, :id, :ogrn)");
    // smo_id and name both take the code.
    for (const auto& [code, ogrn] : kSmoOgrn) {
      smo.SetParam("id", code);
      smo.SetParam("ogrn", ogrn);
      smo.Execute();
    }
    fb::Query person(
        write,
        "insert into enter_fss (fam, im, ot, months, years) values ('ИВАНОВ', 'ПЁТР', 'ИВАНОВИЧ', 1, "
        "2013) returning id");
    person.Execute();
    // Every case refers to this person as n_pp.
    nPp = person.FieldByName("ID").AsInt();
    unit.Commit();
  }

  // Inserts one case dated January 2013 and commits it in its own unit. A sent case gets a
  // smo_upload date; otherwise the column is null.
  std::int64_t Add(const Case& c) {
    fb::WriteUnit unit(write, fb::PendingWork::Commit);
    fb::Query insert(write,
                     "insert into medp (n_pp, s_pol, n_pol, l_ogrn, type_h, kod_d, data_nl, data_ol, sum_l, "
                     "s_ogrn, fss_check, smo_upload, sudl, nudl, dudl, vudl, months, years) values (:n_pp, "
                     ":s_pol, :n_pol, :l_ogrn, :type_h, :kod_d, :data_nl, :data_ol, :sum_l, :s_ogrn, "
                     ":fss_check, :smo_upload, :sudl, :nudl, :dudl, :vudl, 1, 2013) returning id");
    insert.SetParam("n_pp", nPp);
    insert.SetParam("s_pol", c.sPol);
    insert.SetParam("n_pol", c.nPol);
    insert.SetParam("l_ogrn", c.lOgrn);
    insert.SetParam("type_h", c.typeH);
    insert.SetParam("kod_d", c.kodD);
    insert.SetParam("data_nl", c.dataNl);
    insert.SetParam("data_ol", c.dataOl);
    // Null cost when the case has none.
    insert.SetParam("sum_l", c.sumL ? Value(*c.sumL) : Value());
    insert.SetParam("s_ogrn", kSmoOgrn.at(c.smo));
    insert.SetParam("fss_check", c.fssCheck);
    insert.SetParam("smo_upload", c.sent ? Value(Date::FromYmd(2013, 2, 1)) : Value());
    insert.SetParam("sudl", c.sudl);
    insert.SetParam("nudl", c.nudl);
    insert.SetParam("dudl", c.dudl);
    insert.SetParam("vudl", c.vudl);
    insert.Execute();
    const std::int64_t id = insert.FieldByName("ID").AsInt();
    unit.Commit();
    return id;
  }

  // The cases marked as sent to an insurer.
  std::set<std::int64_t> Sent() {
    // A case counts as sent when smo_upload holds any value.
    fb::Query q(dm.FSS_t_read, "select id from medp where smo_upload is not null");
    std::set<std::int64_t> ids;
    for (q.Open(); !q.Eof(); q.Next()) ids.insert(q.FieldAt(0).AsInt());
    return ids;
  }

  // medp_<code>_fss_0313.dbf: the month and year come from the fixed clock's March 2013, not from
  // the cases' period.
  std::string File(const std::string& code) const { return out.File("medp_" + code + "_fss_0313.dbf"); }
  std::set<std::int64_t> IdsIn(const std::string& code) {
    DbfTable t;
    t.SetDatabaseName(out.Path().string());
    t.SetTableName(fs::path(File(code)).filename().string());
    t.Open();
    std::set<std::int64_t> ids;
    // Collects N_ID, the medp id, of each record.
    for (; !t.Eof(); t.Next()) ids.insert(t.FieldByName("N_ID").AsInt64());
    return ids;
  }
  // Every name in the folder, to catch extra or leftover files.
  std::set<std::string> FilesInOut() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out.Path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  WorkflowResult Export() { return Export(out.Path().string()); }
  // Runs the export and shows its result as the window does.
  WorkflowResult Export(const std::string& dir) {
    // Returns the whole result so tests can check the outcome, the record count and the file list.
    WorkflowResult result = RunExportSmo2(dm, ui, {dir});
    ShowResult(ui, result);
    return result;
  }
  // Summary(2, 1) lists 2778's file with 2 records and 2779's with 1, each after a \n\r break.
  std::string Summary(std::int64_t first, std::int64_t second) const {
    return "Успешно выгружено: \n\rИрбис: " + File("2778") + " Записей: " + std::to_string(first) +
           "\n\rКедр:            " + File("2779") + " Записей: " + std::to_string(second);
  }

  // Declared first, so it is constructed before the data module and folder and destroyed after
  // them.
  test::FixedDbfClock clock{{2013, 3, 15, 13, 45, 30, 250}};
  test::TestDataModule module;
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  fb::Transaction& write = dm.FSS_t_write;
  // Set by SetUp before any case is added.
  std::int64_t nPp = 0;
  test::TempDir out;
};

// Seven cases. Only those of insurers 2778 and 2779 that are confirmed, unsent and have the known
// provider are written and stamped. The 2989 case gets no file, and the case sent earlier stays
// stamped.
TEST_F(ExportSmo2Test, WritesEachInsurersConfirmedUnsentCasesWithAKnownProviderAndMarksExactlyThem) {
  Case irbis, kedr, unconfirmed, elsewhere, unknownProvider, alreadySent;
  kedr.smo = "2779";
  unconfirmed.fssCheck = 0;
  elsewhere.smo = "2989";
  unknownProvider.lOgrn = kUnknownLpuOgrn;
  alreadySent.sent = true;
  const auto first = Add(irbis);
  const auto second = Add(irbis);
  const auto third = Add(kedr);
  Add(unconfirmed);
  Add(elsewhere);
  Add(unknownProvider);
  const auto earlier = Add(alreadySent);

  const WorkflowResult result = Export();

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(IdsIn("2778"), (std::set<std::int64_t>{first, second}));
  EXPECT_EQ(IdsIn("2779"), std::set<std::int64_t>{third});
  EXPECT_EQ(Sent(), (std::set<std::int64_t>{first, second, third, earlier}));
  EXPECT_EQ(FilesInOut(), (std::set<std::string>{"medp_2778_fss_0313.dbf", "medp_2779_fss_0313.dbf"}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Information);
  EXPECT_EQ(ui.LastMessage().title, "Информация");
  EXPECT_EQ(ui.LastMessage().text, Summary(2, 1));
  // records totals all files: 2 + 1.
  EXPECT_EQ(result.records, 3);
  EXPECT_EQ(result.files, (std::vector<std::string>{File("2778"), File("2779")}));
  // The export yields to the event loop at least three times.
  EXPECT_GE(ui.processEventsCalls, 3);
  EXPECT_TRUE(ui.questions.empty());
}

// Texts the fund keeps with blanks around them: the document fields and the
// provider's are trimmed, the policy and codes go as stored; an empty date is
// day zero, not a blank field; an empty cost is 0.00.
TEST_F(ExportSmo2Test, FieldsCarryTheRegistersValuesTrimmedWhereTheFileSaysAndEmptyDatesAsDayZero) {
  Case c;
  c.sPol = " 78 ";
  c.vudl = "  ОВД Кировского района";
  c.sudl = " 40 03 ";
  c.nudl = "123456 ";
  c.dudl = Date();
  c.dataOl = Date();
  // No cost: the file holds 0.00 right-aligned in 15 characters.
  c.sumL.reset();
  const auto id = Add(c);
  ASSERT_EQ(Export().outcome, Outcome::Done);

  DbfTable t;
  t.SetDatabaseName(out.Path().string());
  t.SetTableName("medp_2778_fss_0313.dbf");
  t.Open();
  ASSERT_EQ(t.RecordCount(), 1u);
  EXPECT_EQ(t.FieldByName("N_PP").AsInt64(), nPp);
  EXPECT_EQ(t.FieldByName("N_ID").AsInt64(), id);
  // A copy of the current record's raw bytes, so each field is checked before any decoding.
  const std::string record(t.RecordBuffer(), t.RecordLength());
  // Cuts one field out of the record by the offset and width the table read from its descriptors.
  auto raw = [&](const char* name) {
    const DbfFieldDef& def = t.FieldByName(name).Def();
    return record.substr(def.offset, def.width);
  };
  // Policy and codes keep their stored blanks, so " 78 " is written as " 78" padded to 16. The
  // document series and number lose theirs. Empty dates and the empty cost take the fixed values
  // shown.
  const std::map<std::string, std::string> expected = {
      {"S_POL", " 78" + std::string(13, ' ')},
      {"N_POL", "7800001234567890"},
      {"L_OGRN", "1027700000001  "},
      {"TYPE_H", "1"},
      {"KOD_D", "S72.0  "},
      {"DATA_NL", "20130110"},
      {"DATA_OL", "18991230"},
      {"SUM_L", std::string(11, ' ') + "0.00"},
      {"SUDL", "40 03     "},
      {"NUDL", "123456    "},
      {"DUDL", "18991230"},
  };
  for (const auto& [name, bytes] : expected) EXPECT_EQ(raw(name.c_str()), bytes) << name;
  // VUDL is compared decoded, and its first bytes raw, to show its leading blanks were removed and
  // its text is in code page 866.
  EXPECT_EQ(t.FieldByName("VUDL").AsText(), "ОВД Кировского района");
  EXPECT_EQ(raw("VUDL").substr(0, 3), FromUtf8("ОВД", CodePage::Cp866));
  EXPECT_EQ(t.FieldByName("LPU_NAIM").AsText(),
            "Государственное бюджетное учреждение \"Городская больница №2\"");
  EXPECT_EQ(raw("LPU_NAIM")[0], FromUtf8("Г", CodePage::Cp866)[0]);
  EXPECT_EQ(t.FieldByName("LPU_ADR").AsText(), "194354, г. Санкт-Петербург, Учебный пер., д. 5");
  // The address starts with its digit because its leading blank was removed.
  EXPECT_EQ(raw("LPU_ADR")[0], '1');
  EXPECT_EQ(raw("LPU_PHONE"), "(812) 511-22-41" + std::string(25, ' '));
}

// Header, the 17 descriptors and one record exactly as the dBase III layout
// gives them; an insurer without cases gets a file of the header alone.
TEST_F(ExportSmo2Test, FileIsTheDbaseTableByteForByteAndDbfdumpReadsIt) {
  // S_POL without blanks, so the expected record is simple to build.
  Case c;
  c.sPol = "78";
  const auto id = Add(c);
  ASSERT_EQ(Export().outcome, Outcome::Done);

  struct Descriptor {
    const char* name;
    char type;
    int width, decimals;
  };
  const std::array<Descriptor, 17> descriptors = {{{"N_PP", 'N', 11, 0},
                                                   {"N_ID", 'N', 11, 0},
                                                   {"S_POL", 'C', 16, 0},
                                                   {"N_POL", 'C', 16, 0},
                                                   {"L_OGRN", 'C', 15, 0},
                                                   {"TYPE_H", 'C', 1, 0},
                                                   {"KOD_D", 'C', 7, 0},
                                                   {"DATA_NL", 'D', 8, 0},
                                                   {"DATA_OL", 'D', 8, 0},
                                                   {"SUM_L", 'N', 15, 2},
                                                   {"SUDL", 'C', 10, 0},
                                                   {"NUDL", 'C', 10, 0},
                                                   {"DUDL", 'D', 8, 0},
                                                   {"VUDL", 'C', 150, 0},
                                                   {"LPU_NAIM", 'C', 150, 0},
                                                   {"LPU_ADR", 'C', 200, 0},
                                                   {"LPU_PHONE", 'C', 40, 0}}};
  // Builds the header for a given record count; rewritten chooses between the fixed clock's change
  // stamp and zero.
  auto header = [&](std::uint32_t records, bool rewritten) {
    std::string bytes;
    auto le = [&bytes](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bytes += char((v >> (8 * i)) & 0xFF);
    };
    bytes += '\x03';
    bytes += char(13), bytes += char(3), bytes += char(15);
    le(records, 4);
    le(32 * 17 + 33, 2);  // 577
    le(677, 2);           // 1 + the widths
    le(0, 4);
    le(rewritten ? ((13 * 64 + 45) * 64 + 30) * 1024 + 250 : 0, 4);  // change stamp
    bytes += std::string(12, '\0');
    for (const Descriptor& d : descriptors) {
      const std::string name = d.name;
      bytes += name + std::string(11 - name.size(), '\0');
      bytes += d.type;
      bytes += std::string(4, '\0');
      bytes += char(d.width);
      bytes += char(d.decimals);
      // Decimals byte, 2 only for SUM_L, then 14 reserved zeros.
      bytes += std::string(14, '\0');
    }
    bytes += '\x0D';
    return bytes;
  };
  // Pads after conversion to code page 866, so the width counts DOS bytes.
  auto padded = [](const std::string& utf8, std::size_t width) {
    const std::string dos = FromUtf8(utf8, CodePage::Cp866);
    return dos + std::string(width - dos.size(), ' ');
  };
  char numbers[32];
  // N_PP, then N_ID, each right-aligned in 11 characters.
  std::snprintf(numbers, sizeof numbers, "%11lld%11lld", static_cast<long long>(nPp),
                static_cast<long long>(id));
  // SUM_L 12345.50 is right-aligned in 15 characters with two decimals.
  const std::string record =
      std::string(" ") + numbers + padded("78", 16) + "7800001234567890" + "1027700000001  " + "1" +
      "S72.0  " + "20130110" + "20130124" + "       12345.50" + padded("40 03", 10) + padded("123456", 10) +
      "20030514" + padded("ОВД Кировского района", 150) +
      padded("Государственное бюджетное учреждение \"Городская больница №2\"", 150) +
      padded("194354, г. Санкт-Петербург, Учебный пер., д. 5", 200) + padded("(812) 511-22-41", 40);
  // Guards the builder itself: the record must be exactly 677 bytes.
  ASSERT_EQ(record.size(), 677u);

  const std::string expected = header(1, true) + record + '\x1A';
  const std::string actual = test::ReadBytes(File("2778"));
  // 577 + 677 + 1 = 1255.
  ASSERT_EQ(actual.size(), 1255u);
  for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "byte " << i;
  const std::string empty = test::ReadBytes(File("2779"));
  // 2779 has no cases yet still gets a file: a header with zero records and the end byte.
  EXPECT_EQ(empty, header(0, true) + '\x1A');

  // An independent reader sees the same record.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("dbfdump -m -r " + File("2778")).c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string dump;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) dump += buffer;
  // Fields are shown padded to their width.
  for (const std::string& line :
       {"N_ID: " + std::to_string(id) + " ", std::string("SUM_L: 12345.50 "), std::string("DUDL: 20030514\n"),
        std::string("LPU_PHONE: (812) 511-22-41 ")})
    EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
}

// With an existing 2778 file, the only question, asked for 2778, is declined.
TEST_F(ExportSmo2Test, DecliningToReplaceTheFirstInsurersFileStillExportsTheSecond) {
  Case kedr;
  kedr.smo = "2779";
  const auto irbis = Add(Case());
  const auto second = Add(kedr);
  test::WriteBytes(File("2778"), "the file of an earlier export");

  // One scripted answer, used by the first question.
  ui.answers = {false};
  const WorkflowResult result = Export();

  ASSERT_EQ(ui.questions.size(), 1u);  // 2779 has no file yet
  EXPECT_EQ(ui.questions[0].text, "Table exists.  Do you want to overwrite?");
  EXPECT_EQ(test::ReadBytes(File("2778")), "the file of an earlier export");
  EXPECT_EQ(IdsIn("2779"), std::set<std::int64_t>{second});
  // Only the exported case is stamped; the declined insurer's case stays unsent for a later
  // export.
  EXPECT_EQ(Sent(), std::set<std::int64_t>{second});
  EXPECT_FALSE(Sent().count(irbis));
  ASSERT_EQ(ui.messages.size(), 1u);
  // The summary still names both files, with 0 records for 2778.
  EXPECT_EQ(ui.LastMessage().text, Summary(0, 1));
  // Declining any file makes the whole outcome Cancelled, even though 2779's file was written.
  EXPECT_EQ(result.outcome, Outcome::Cancelled);
}

// The cases of the first export are marked: agreeing replaces each file by one without records.
TEST_F(ExportSmo2Test, ASecondExportInTheMonthAsksForEachFileAndWritesNoCaseAgain) {
  Add(Case());
  ASSERT_EQ(Export().outcome, Outcome::Done);
  ASSERT_EQ(IdsIn("2778").size(), 1u);

  ui.defaultAnswer = true;
  EXPECT_EQ(Export().outcome, Outcome::Done);
  // One question per existing file: 2778 and 2779.
  EXPECT_EQ(ui.questions.size(), 2u);
  EXPECT_TRUE(IdsIn("2778").empty());
  // The 577-byte header plus the end byte.
  EXPECT_EQ(test::ReadBytes(File("2778")).size(), 578u);
  EXPECT_EQ(ui.LastMessage().text, Summary(0, 0));
  // No case was stamped twice or added.
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(ExportSmo2Test, ADirectoryThatCannotTakeTheFilesShowsTheMessageForEachAndMarksNothing) {
  Add(Case());
  const std::string plainFile = out.File("plain.txt");
  test::WriteBytes(plainFile, "x");
  // Three kinds of unusable path: missing, a plain file, and empty.
  for (const std::string& dir : {out.File("missing"), plainFile, std::string()}) {
    SCOPED_TRACE(dir);
    ui.messages.clear();
    const WorkflowResult result = Export(dir);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    // One error per insurer, then the summary with both counts 0.
    ASSERT_EQ(ui.messages.size(), 3u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(ui.messages[i].icon, MessageIcon::Error);
      EXPECT_EQ(ui.messages[i].title, "Ошибка");
      EXPECT_EQ(ui.messages[i].text, kCannotWriteThere);
    }
    EXPECT_NE(ui.messages[2].text.find("Записей: 0\n\rКедр:"), std::string::npos) << ui.messages[2].text;
  }
  EXPECT_TRUE(Sent().empty());
  // Only the file the test created is left.
  EXPECT_EQ(FilesInOut(), std::set<std::string>{"plain.txt"});
}

// A failure in the middle of an insurer's step: its file never appears under
// its name, none of its cases is marked, and the command ends there.
TEST_F(ExportSmo2Test, AFailureWhileMarkingOrNamingTheFileLeavesNoFileAndNoMark) {
  Case kedr;
  kedr.smo = "2779";
  // The trigger refuses this case's mark, which fails the 2778 step.
  const auto refused = Add(Case());
  Add(Case());
  Add(kedr);

  {
    SCOPED_TRACE("the database refuses a mark");
    fb::ScriptRunner(write).Run(
        "create exception smo_upload_refused 'marking refused for this case'@"
        "create trigger medp_refuse for medp active before update as\n"
        "begin\n"
        "  if (new.id = " +
        std::to_string(refused) +
        " and new.smo_upload is not null) then exception smo_upload_refused;\n"
        "end@"
        "commit@");
    const WorkflowResult result = Export();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage().title, "Ошибка");
    EXPECT_NE(ui.LastMessage().text.find("marking refused for this case"), std::string::npos);
    // No 2778 file appears under its name, and the command stops before 2779's file is written.
    EXPECT_TRUE(FilesInOut().empty());
    EXPECT_TRUE(Sent().empty());
    // Rolled back, not left open.
    EXPECT_FALSE(write.IsActive());
    // Removes the trigger so that the second part fails only on the name.
    fb::ScriptRunner(write).Run("drop trigger medp_refuse@commit@");
  }
  {
    SCOPED_TRACE("the file cannot take its name");
    fs::create_directory(File("2778"));  // something else holds the name
    ui.messages.clear();
    // Agrees to any overwrite question so the export goes on to the naming step.
    ui.defaultAnswer = true;
    const WorkflowResult result = Export();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The error names the path that could not be taken.
    EXPECT_NE(ui.LastMessage().text.find(File("2778")), std::string::npos) << ui.LastMessage().text;
    EXPECT_EQ(FilesInOut(), std::set<std::string>{"medp_2778_fss_0313.dbf"});
    EXPECT_TRUE(fs::is_directory(File("2778")));
    EXPECT_TRUE(Sent().empty());
  }
}

// A cancel first, then a dialog filled at page 2: dir[2] is taken and dir[0] is ignored.
TEST_F(ExportSmo2Test, AskShowsPageTwoAndTakesItsDirectory) {
  ExportDispatcher dispatcher(ui);
  ui.exportParams.reset();
  EXPECT_FALSE(AskExportSmo2(dispatcher));

  ExportParams params;
  params.dir[0] = "/first";
  params.dir[2] = out.Path().string();
  ui.exportParams = params;
  const auto input = AskExportSmo2(dispatcher);
  ASSERT_TRUE(input);
  // Both asks used page 2.
  EXPECT_EQ(ui.exportPages, (std::vector<int>{2, 2}));
  EXPECT_EQ(input->dir, out.Path().string());
  EXPECT_TRUE(FilesInOut().empty());
}

// The name uses the given day's month and year, not the cases' period. The year part is the year
// minus 2000 unpadded, so 2105 gives 07105.
TEST(ExportSmo2, FileNameHoldsTheCodeAndTodaysMonthAndYear) {
  struct Row {
    const char* code;
    Date today;
    const char* name;
  } rows[] = {{"2778", Date::FromYmd(2013, 3, 15), "medp_2778_fss_0313.dbf"},
              {"2779", Date::FromYmd(2013, 12, 31), "medp_2779_fss_1213.dbf"},
              {"2778", Date::FromYmd(2010, 1, 1), "medp_2778_fss_0110.dbf"},
              {"2779", Date::FromYmd(2105, 7, 1), "medp_2779_fss_07105.dbf"}};
  for (const Row& r : rows) EXPECT_EQ(ExportSmo2FileName(r.code, r.today), r.name) << r.today.ToDmy();
}

}  // namespace
}  // namespace fssreg
