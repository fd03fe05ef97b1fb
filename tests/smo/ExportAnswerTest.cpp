/*
 * Tests the insurer's export of its answer to the fund: a case file and a service file in dBase
 * form, named by AnswerCaseFileName and AnswerServiceFileName, plus the oms_upload stamp put on
 * each case sent. Each fixture test adds cases through InsurerRegister and runs RunExportAnswer or
 * CheckExportAnswer against the data module and scripted Ui. It then reads the folder back, byte
 * by byte or through an outside dbfdump, and reads the stamps with Stamped. The fixed clock
 * decides both the file names and the date and time in each file header.
 */
#include "smo/ExportAnswer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>

#include "core/TDM.h"
#include "fb/Query.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/InsurerRegister.h"
#include "fixtures/TestDataModule.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::InsurerCase;
using test::InsurerService;

Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// Names for insurer 2778 under the fixture's clock: 15 March 2013 gives the month before,
// February, and year 13, so 0213.
constexpr const char* kCaseFile = "opl_2778_0213.dbf";
constexpr const char* kServiceFile = "OplUsl_2778_0213.dbf";

// The rows trace the rule: 15 March 2011 gives 0211. 20 January 2011 gives 0111, since January is
// not pushed back to the previous December, and so does 1 February. 31 December gives 1111. 1 June
// 2005 gives month 05 and year 5, so 055.
TEST(AnswerFileNames, TheMonthBeforeTodayJanuaryAsItselfAndTheYearWithoutLeadingZeros) {
  const struct {
    Date today;
    const char* caseFile;
    const char* serviceFile;
  } cases[] = {
      {D(2011, 3, 15), "opl_1234_0211.dbf", "OplUsl_1234_0211.dbf"},
      {D(2011, 1, 20), "opl_1234_0111.dbf", "OplUsl_1234_0111.dbf"},
      {D(2011, 2, 1), "opl_1234_0111.dbf", "OplUsl_1234_0111.dbf"},
      {D(2011, 12, 31), "opl_1234_1111.dbf", "OplUsl_1234_1111.dbf"},
      {D(2005, 6, 1), "opl_1234_055.dbf", "OplUsl_1234_055.dbf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnswerCaseFileName("1234", c.today), c.caseFile);
    EXPECT_EQ(AnswerServiceFileName("1234", c.today), c.serviceFile);
  }
}

// The insurer 2778's copy with person 1, a scripted Ui, a clock on 15 March 2013 and an empty folder.
class ExportAnswerTest : public ::testing::Test {
 protected:
  ExportAnswerTest() { reg.AddPerson(1, "ИВАНОВ", "ПЁТР", "ИВАНОВИЧ", D(1970, 3, 5)); }

  // Every call writes into the same folder, so a second call meets the files of the first and asks
  // before overwriting them.
  ExportAnswerResult Export() { return RunExportAnswer(dm, ui, {out.Path().string(), false, {}}); }
  std::string File(const char* name) const { return out.File(name); }
  // Ids of cases that carry the oms_upload stamp; a refused, failed or cancelled export must leave
  // this set as it was.
  std::set<std::int64_t> Stamped() {
    fb::Query q(dm.FSS_t_read, "select id from medp where oms_upload is not null");
    std::set<std::int64_t> ids;
    for (q.Open(); !q.Eof(); q.Next()) ids.insert(q.FieldAt(0).AsInt());
    return ids;
  }
  // Every record of a file as an independent reader (shapelib's dbfdump) shows it: "Record: n"
  // (from 0), then one "NAME: value" line a field, values padded to their width as stored.
  std::string Dump(const char* name) {
    // pclose closes the pipe when the pointer goes out of scope. If popen fails the pointer is
    // null, the loop reads nothing and the dump is empty, so every Record lookup then reports a
    // missing record.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("dbfdump -m -r '" + File(name) + "'").c_str(), "r"),
                                               pclose);
    std::string dump;
    char buffer[1024];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) dump += buffer;
    // The dumped values are the file's code-page 866 bytes; they are turned into UTF-8 so they
    // compare with the test's literals.
    return Cp866ToUtf8(dump);
  }
  static std::string Cp866ToUtf8(const std::string& bytes) { return ToUtf8(bytes, CodePage::Cp866); }
  // Cuts record n's field lines out of a dump, from after its heading up to the next record's
  // heading. A missing record gives "<no record n>", so a failed comparison names the record.
  std::string Record(const std::string& dump, int n) {
    const std::string head = "Record: " + std::to_string(n) + "\n";
    const auto at = dump.find(head);
    if (at == std::string::npos) return "<no record " + std::to_string(n) + ">";
    const auto end = dump.find("\nRecord: ", at + head.size());
    std::string record =
        dump.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
    while (record.size() > 1 && record.ends_with("\n\n")) record.pop_back();
    return record;
  }

  test::FixedDbfClock clock{{2013, 3, 15, 13, 45, 30, 250}};
  test::TestDataModule module{"SMO_2778"};
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  test::InsurerRegister reg{dm.FSS_t_write};
  test::TempDir out;
};

// Only cases marked for the answer are checked. noCost lacks its sum. refusedEmpty passes, as a
// provider refusal needs only its invoice date. refusedNoInvoiceDate lacks that date. unmarked has
// omsUpload2 zero and is skipped, so two lines are expected: May for noCost and June for the
// month-6 refusal.
TEST_F(ExportAnswerTest, TheCheckListsEveryMarkedCaseThatLacksAValueTheFundNeeds) {
  InsurerCase noCost;
  noCost.sumS.reset();
  InsurerCase refusedEmpty;  // refused by the provider: only the invoice date is needed
  refusedEmpty.nId = 502;
  refusedEmpty.lpuRemove = 1;
  refusedEmpty.sumS.reset();
  refusedEmpty.typeH.clear();
  refusedEmpty.dataNl = refusedEmpty.dataOl = Date();
  refusedEmpty.kodD.clear();
  InsurerCase refusedNoInvoiceDate = refusedEmpty;
  refusedNoInvoiceDate.nId = 503;
  refusedNoInvoiceDate.dSt = Date();
  refusedNoInvoiceDate.month = 6;
  InsurerCase unmarked = noCost;  // not marked for the answer: not checked
  unmarked.nId = 504;
  unmarked.omsUpload2 = 0;
  reg.AddCase(noCost);
  reg.AddCase(refusedEmpty);
  reg.AddCase(refusedNoInvoiceDate);
  reg.AddCase(unmarked);

  const WorkflowResult result = CheckExportAnswer(dm, ui);
  EXPECT_EQ(result.outcome, Outcome::Refused);
  const std::vector<std::string> expected = {
      "Заполнены не все поля необходимые для выгрузки:",
      "",
      " - ИВАНОВ П.И          . май     2013г.ГБУЗ ГБ №2" + std::string(40, ' ') +
          "10.05.2013 20.05.2013 S72.0",
      " - ИВАНОВ П.И          . июнь    2013г.ГБУЗ ГБ №2" + std::string(40, ' ') + "  ",
  };
  EXPECT_EQ(result.errors.Lines(), expected);

  // Nothing is written while the check fails.
  const ExportAnswerResult exported = Export();
  EXPECT_EQ(exported.outcome, Outcome::Refused);
  EXPECT_TRUE(fs::is_empty(out.Path()));
  EXPECT_TRUE(Stamped().empty());
}

// Case 501 has three ticked services and one unticked one. Case 502 is a provider refusal with no
// services and gets one placeholder service record. Case 503 already has oms_upload, so it is not
// written and not in result.ids; it shows in Stamped only through its earlier stamp.
TEST_F(ExportAnswerTest, WritesOneCaseRecordPerCaseAndOneServiceRecordPerTickedServiceOrAPlaceholder) {
  InsurerCase three;
  const std::int64_t withServices = reg.AddCase(three);
  for (int day : {10, 12, 15}) {
    InsurerService s;
    s.startd = D(2013, 5, day);
    reg.AddService(withServices, s);
  }
  InsurerService unticked;
  unticked.selected = 0;
  reg.AddService(withServices, unticked);
  InsurerCase refused;  // refused, no dates: written as 18991230
  refused.nId = 502;
  refused.lpuRemove = 1;
  refused.dataNl = refused.dataOl = Date();
  refused.sumS.reset();
  const std::int64_t placeholder = reg.AddCase(refused);
  InsurerCase sentBefore;
  sentBefore.nId = 503;
  sentBefore.omsUpload = D(2013, 2, 1);
  const std::int64_t before = reg.AddCase(sentBefore);

  const ExportAnswerResult result = Export();
  ASSERT_EQ(result.outcome, Outcome::Done) << (result.message ? result.message->text : "");
  EXPECT_EQ(result.message->text, "В файл " + File(kCaseFile) + " \n\rуспешно выгружено 4 записи(ей)");
  EXPECT_EQ(result.message->title, "Информация");
  // The case file holds two records (0 and 1) and the service file four (0 to 3).
  EXPECT_EQ(result.records, 4);
  EXPECT_EQ(result.ids, (std::vector<std::int64_t>{withServices, placeholder}));
  EXPECT_EQ(Stamped(), (std::set<std::int64_t>{withServices, placeholder, before}));

  const std::string cases = Dump(kCaseFile);
  // Record 1 is the refusal: its empty dates come out as 18991230 and its missing sum as 0.00.
  EXPECT_EQ(
      Record(cases, 1),
      "N_ID: 502        \nN_ST: 17        \nD_ST: 20130603\nSUM_S: 0.00           \nLPU_REMOVE: 1\n"
      "S_POL: 78              \nN_POL: 7800001234567890\nTYPE_H: 1\nDATA_NL: 18991230\nDATA_OL: 18991230\n"
      "KOD_D: S72.0  \n");
  EXPECT_EQ(Record(cases, 2), "<no record 2>");
  const std::string services = Dump(kServiceFile);
  // Record 3 of the service file is the placeholder for case 502: zeros, blanks and SELECTED 0.
  EXPECT_NE(Record(services, 2).find("STARTD: 20130515\n"), std::string::npos) << services;
  EXPECT_EQ(Record(services, 3),
            "N_ID: 502        \nVIDPOM: 0  \nSTARTD: 18991230\nFINISH: 18991230\nDIAG:        \n"
            "COST: 0.00           \nLPU_ID: 0  \nSELECTED: 0\n");
  EXPECT_EQ(Record(services, 4), "<no record 4>");

  // Nothing is due any more: both files again, empty.
  ui.answers = {true, true};
  // Both files now exist, so two overwrite questions are answered yes. With every case already
  // stamped, both files are written again with no records.
  const ExportAnswerResult again = Export();
  EXPECT_EQ(again.message->text, "В файл " + File(kCaseFile) + " \n\rуспешно выгружено 0 записи(ей)");
  EXPECT_EQ(Record(Dump(kCaseFile), 0), "<no record 0>");
}

// The bytes follow the dBase layout: a 32-byte header, one 32-byte descriptor per field and a 0x0D
// terminator. After that come records, each led by a space flag, and a final 0x1A. Numbers are
// right-aligned in their widths and texts left-aligned.
TEST_F(ExportAnswerTest, TheFilesAreByteExact) {
  const std::int64_t id = reg.AddCase(InsurerCase());
  InsurerService s;
  s.vidpom = "5";
  s.diag = "S72";
  reg.AddService(id, s);
  ASSERT_EQ(Export().outcome, Outcome::Done);

  auto header = [](int fields, int recordLength) {
    std::string h(32, '\0');
    h[0] = 0x03;
    // The year as its last two digits, then the month and day of the fixed clock.
    h[1] = 13, h[2] = 3, h[3] = 15;
    // Bytes 4 to 7 hold the record count, one here.
    h[4] = 1;
    // Header, descriptors and terminator together: for 11 fields that is 32*11+33 = 385 bytes.
    const int headerLength = 32 * fields + 33;
    h[8] = static_cast<char>(headerLength & 0xFF), h[9] = static_cast<char>(headerLength >> 8);
    h[10] = static_cast<char>(recordLength & 0xFF), h[11] = static_cast<char>(recordLength >> 8);
    // The clock's 13 h 45 min 30 s 250 ms packed into one number, stored little-endian at bytes 16
    // to 19.
    const std::uint32_t stamp = ((13 * 64 + 45) * 64 + 30) * 1024 + 250;
    for (int i = 0; i < 4; ++i) h[16 + i] = static_cast<char>(stamp >> (8 * i));
    return h;
  };
  auto descriptor = [](const std::string& name, char type, int width, int decimals) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(width);
    d[17] = static_cast<char>(decimals);
    return d;
  };
  // Record length 102 is the flag byte plus the field widths 11+10+8+15+1+16+16+1+8+8+7 = 101.
  const std::string caseBytes =
      header(11, 102) + descriptor("N_ID", 'N', 11, 0) + descriptor("N_ST", 'C', 10, 0) +
      descriptor("D_ST", 'D', 8, 0) + descriptor("SUM_S", 'N', 15, 2) + descriptor("LPU_REMOVE", 'N', 1, 0) +
      descriptor("S_POL", 'C', 16, 0) + descriptor("N_POL", 'C', 16, 0) + descriptor("TYPE_H", 'C', 1, 0) +
      descriptor("DATA_NL", 'D', 8, 0) + descriptor("DATA_OL", 'D', 8, 0) + descriptor("KOD_D", 'C', 7, 0) +
      '\x0D' + " " + "        501" + "17        " + "20130603" + "       12345.50" + "0" +
      "78              " + "7800001234567890" + "1" + "20130510" + "20130520" + "S72.0  " + '\x1A';
  EXPECT_EQ(test::ReadBytes(File(kCaseFile)), caseBytes);
  // Record length 57 is the flag byte plus 11+3+8+8+7+15+3+1 = 56.
  const std::string serviceBytes =
      header(8, 57) + descriptor("N_ID", 'N', 11, 0) + descriptor("VIDPOM", 'N', 3, 0) +
      descriptor("STARTD", 'D', 8, 0) + descriptor("FINISH", 'D', 8, 0) + descriptor("DIAG", 'C', 7, 0) +
      descriptor("COST", 'N', 15, 2) + descriptor("LPU_ID", 'N', 3, 0) + descriptor("SELECTED", 'N', 1, 0) +
      '\x0D' + " " + "        501" + "  5" + "20130510" + "20130520" + "S72    " + "       11000.00" + "  1" +
      "1" + '\x1A';
  EXPECT_EQ(test::ReadBytes(File(kServiceFile)), serviceBytes);
}

// Provider 1000 needs four digits, but LPU_ID is N(3). The export fails writing it and must leave
// no file under either name and no stamp.
TEST_F(ExportAnswerTest, AProviderNumberAboveTheFieldIsRefusedWithNothingUnderTheNamesAndNothingStamped) {
  dm.FSS_t_write.Start();
  fb::Query big(dm.FSS_t_write,
                "insert into lpu (lpu_id, name, ogrn) values (1000, 'ГБУЗ 1000', '1027800061000')");
  big.Execute();
  dm.FSS_t_write.Commit();
  const std::int64_t id = reg.AddCase(InsurerCase());
  InsurerService s;
  s.lpuId = 1000;
  reg.AddService(id, s);

  const ExportAnswerResult result = Export();
  EXPECT_EQ(result.outcome, Outcome::Failed);
  ASSERT_TRUE(result.message);
  EXPECT_NE(result.message->text.find("numeric value too big in field"), std::string::npos)
      << result.message->text;
  EXPECT_TRUE(fs::is_empty(out.Path()));
  EXPECT_TRUE(Stamped().empty());
}

// The trigger refuses any update that sets oms_upload, so the export fails while stamping and
// reports the exception's text. Afterwards neither file is in the folder and the case is still
// unstamped.
TEST_F(ExportAnswerTest, AFailedStampingLeavesNeitherFileAndTheCasesDue) {
  const std::int64_t id = reg.AddCase(InsurerCase());
  module.dir.RunSql(
      "create exception no_stamp 'stamping refused'@"
      "create trigger medp_no_stamp for medp before update as begin "
      "if (new.oms_upload is not null) then exception no_stamp; end@");
  const ExportAnswerResult result = Export();
  EXPECT_EQ(result.outcome, Outcome::Failed);
  ASSERT_TRUE(result.message);
  EXPECT_NE(result.message->text.find("stamping refused"), std::string::npos) << result.message->text;
  EXPECT_TRUE(fs::is_empty(out.Path()));
  EXPECT_TRUE(Stamped().empty());
  (void)id;
}

// Each existing file gets one question before either file is touched. Declining the first question
// asks nothing more. Declining the second still keeps the first file as it was. Only two yeses
// write and stamp.
TEST_F(ExportAnswerTest, BothQuestionsComeBeforeAnythingIsWritten) {
  reg.AddCase(InsurerCase());
  for (const char* name : {kCaseFile, kServiceFile})
    test::WriteBytes(File(name), std::string("earlier ") + name);
  const struct {
    std::deque<bool> answers;
    std::size_t questions;
    Outcome outcome;
  } cases[] = {
      {{false}, 1, Outcome::Cancelled},        // the case file declined
      {{true, false}, 2, Outcome::Cancelled},  // the service file declined: the case file stays too
      {{true, true}, 2, Outcome::Done},
  };
  for (const auto& c : cases) {
    ui.questions.clear();
    ui.answers = c.answers;
    const ExportAnswerResult result = Export();
    EXPECT_EQ(result.outcome, c.outcome);
    ASSERT_EQ(ui.questions.size(), c.questions);
    EXPECT_EQ(ui.questions[0].text, "Table exists.  Do you want to overwrite?");
    // A successful export replaces the earlier contents, so the checks below hold only for the
    // declined rows.
    if (c.outcome == Outcome::Done) break;
    EXPECT_EQ(test::ReadBytes(File(kCaseFile)), std::string("earlier ") + kCaseFile);
    EXPECT_EQ(test::ReadBytes(File(kServiceFile)), std::string("earlier ") + kServiceFile);
    EXPECT_TRUE(Stamped().empty());
  }
  EXPECT_EQ(Stamped().size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(out.Path()), fs::directory_iterator()), 2);
}

// A folder that does not exist and an empty path are each refused with exactly one message, and
// nothing is stamped.
TEST_F(ExportAnswerTest, ADirectoryThatCannotTakeTheFilesIsTold) {
  reg.AddCase(InsurerCase());
  for (const std::string& dir : {out.File("missing"), std::string()}) {
    ui.messages.clear();
    const ExportAnswerResult result = RunExportAnswer(dm, ui, {dir, false, {}});
    EXPECT_EQ(result.outcome, Outcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage().text, "Выгрузка в указанный каталог не возможна");
  }
  EXPECT_TRUE(Stamped().empty());
}

}  // namespace
}  // namespace fssreg
