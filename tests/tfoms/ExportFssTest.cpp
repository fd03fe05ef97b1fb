/*
 * Covers the export of unsent cases to the FSS dBase III file. RunExportFss reads the unsent cases
 * together with their person, provider and insurer, and writes a table named after the day into
 * the given folder. It marks each written case's fss_upload with today's date and reports through
 * a WorkflowResult that ShowResult turns into a message. The fixture builds a fresh register with
 * one provider and one insurer, adds rows through the write transaction, reads the marks back
 * through the read transaction and pins the DBF clock so that the header bytes are fixed. Tests
 * cover order, contents, byte layout, naming, oversized values, the overwrite question, rollback
 * on failure and unusable folders.
 */
#include "tfoms/ExportFss.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "core/ExportDispatcher.h"
#include "dbf/DbfTable.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestDataModule.h"
#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;

// The error text expected for any folder where the file cannot be written or given its name.
constexpr const char* kCannotWriteThere = "Выгрузка в указанный каталог не возможна";
// These OGRNs equal the provider and insurer rows inserted in SetUp, so every added case joins to
// both.
constexpr const char* kLpuOgrn = "1027700000001";
constexpr const char* kSmoOgrn = "1027800000001";

// Defaults for one medp row; each test overrides only the fields it checks. The default sum is
// 12345.50, as the second argument gives the decimal places.
struct Case {
  std::optional<std::int64_t> id;  // the generator's next number unless given
  std::string sPol = "АБ", nPol = "7700000001";
  Date datN = Date::FromYmd(2012, 1, 10);
  Date dataNl = Date::FromYmd(2013, 2, 1), dataOl = Date::FromYmd(2013, 2, 10);
  std::optional<Decimal> sum = Decimal(1234550, 2);
  std::string kodD = "S72.0";
  Date fssUpload;  // null: not sent yet
};

// A data module on a fresh register with one medical organisation and one
// insurer, a scripted Ui, an empty export folder and the DBF clock set to
// 5 March 2013, 13:45:30.250.
class ExportFssTest : public ::testing::Test {
 protected:
  // The provider's address is inserted once but is expected in both L_J and L_ADRES; the commit
  // makes the rows visible to the export.
  void SetUp() override {
    Exec(
        "insert into lpu (lpu_id, name, fname, ogrn, adress_j, phone_n) values (1, 'ГКБ №1', "
        "'Городская клиническая больница №1', '1027700000001', '194354, г. Санкт-Петербург, Учебный пер., д. "
        "5', "
        "'(812) 511-22-41')");
    Exec(
        "insert into smo (smo_id, name, ogrn, fname) values ('2778', 'СМО-1', '1027800000001', "
        "'АО \"Страховая компания Здоровье\"')");
    write.Commit();
  }

  // Runs a statement in the write transaction without committing; callers commit.
  void Exec(const std::string& sql) {
    fb::Query q(write, sql);
    q.Execute();
  }
  // Every person gets the same birth date and start date, which are expected as DR and DATA_NS.
  std::int64_t AddPerson(const std::string& fam = "ИВАНОВ", const std::string& im = "ПЁТР",
                         const std::string& ot = "СЕРГЕЕВИЧ") {
    fb::Query q(write,
                "insert into enter_fss (fam, im, ot, dr, data_ns, months, years) values (:fam, :im, :ot, "
                "'1970-03-05', '2013-01-20', 1, 2013) returning id");
    q.SetParam("fam", fam);
    q.SetParam("im", im);
    q.SetParam("ot", ot);
    q.Execute();
    const std::int64_t id = q.FieldByName("ID").AsInt();
    write.Commit();
    return id;
  }
  // A case without an id takes the generator's next number via a null parameter, and all cases
  // belong to month 2 of 2013.
  std::int64_t AddCase(std::int64_t person, const Case& c = {}) {
    fb::Query q(
        write,
        "insert into medp (id, n_pp, s_pol, n_pol, dat_n, l_ogrn, data_nl, data_ol, kod_d, sum_l, s_ogrn,"
        " fss_upload, months, years) values (:id, :n_pp, :s_pol, :n_pol, :dat_n, :l_ogrn, :data_nl,"
        " :data_ol, :kod_d, :sum_l, :s_ogrn, :fss_upload, 2, 2013) returning id");
    q.SetParam("id", c.id ? Value(*c.id) : Value());
    q.SetParam("n_pp", person);
    q.SetParam("s_pol", c.sPol);
    q.SetParam("n_pol", c.nPol);
    q.SetParam("dat_n", c.datN);
    q.SetParam("l_ogrn", kLpuOgrn);
    q.SetParam("data_nl", c.dataNl);
    q.SetParam("data_ol", c.dataOl);
    q.SetParam("kod_d", c.kodD);
    q.SetParam("sum_l", c.sum ? Value(*c.sum) : Value());
    q.SetParam("s_ogrn", kSmoOgrn);
    q.SetParam("fss_upload", c.fssUpload);
    q.Execute();
    const std::int64_t id = q.FieldByName("ID").AsInt();
    write.Commit();
    return id;
  }

  // fss_upload of every case, by case number (null dates as "").
  std::map<std::int64_t, std::string> Sent() {
    // Read through the read transaction, the one the export's marks are checked against.
    fb::Query q(read, "select id, fss_upload from medp order by id");
    std::map<std::int64_t, std::string> sent;
    for (q.Open(); !q.Eof(); q.Next()) sent[q.FieldAt(0).AsInt()] = q.FieldAt(1).AsDate().ToDmy();
    return sent;
  }
  int CountSent() {
    int n = 0;
    // Counts the cases with a non-empty upload date.
    for (const auto& [id, date] : Sent()) n += !date.empty();
    return n;
  }
  static std::string Today() { return Date::Today().ToDmy(); }  // the server's current_date

  // Lists N_PP of the named table in the folder in file order, which is how the tests check case
  // order.
  std::vector<std::int64_t> CasesInFile(const std::string& name = kFileName) {
    DbfTable t;
    t.SetDatabaseName(out.Path().string());
    t.SetTableName(name);
    t.Open();
    std::vector<std::int64_t> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("N_PP").AsInt64());
    return ids;
  }
  std::vector<std::string> FilesInOut() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Shows the result the way the real command does, so ui.messages holds what a user would see.
  WorkflowResult Export(const std::string& dir) {
    WorkflowResult result = RunExportFss(dm, ui, {dir});
    ShowResult(ui, result);
    return result;
  }
  WorkflowResult Export() { return Export(out.Path().string()); }

  // Day part 130305 is the fixed DBF clock's 5 March 2013, so the name does not depend on the real
  // date.
  static constexpr const char* kFileName = "RS99000130305.dbf";

  test::TestDataModule module;
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  fb::Transaction& read = dm.FSS_t_read;
  fb::Transaction& write = dm.FSS_t_write;
  test::TempDir out;
  // Clock of 13:45:30.250, which gives the header's change stamp in the byte test.
  test::FixedDbfClock clock{{2013, 3, 5, 13, 45, 30, 250}};
};

// Only unsent cases that have a registered person are written, in case order, and only they are
// marked. The earlier mark is kept, so four cases are marked in all.
TEST_F(ExportFssTest, WritesEveryUnsentCaseInCaseOrderAndMarksExactlyThem) {
  const auto ivanov = AddPerson();
  const auto petrova = AddPerson("ПЕТРОВА", "АННА", "ИВАНОВНА");
  const auto first = AddCase(ivanov);
  Case earlier;
  earlier.fssUpload = Date::FromYmd(2013, 1, 15);
  const auto sentBefore = AddCase(ivanov, earlier);
  const auto second = AddCase(petrova);
  const auto third = AddCase(ivanov);
  // Its n_pp matches no person, so it is neither written nor marked.
  Exec("insert into medp (n_pp, months, years) values (999999, 2, 2013)");  // a case of nobody registered
  write.Commit();

  const WorkflowResult result = Export();

  ASSERT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(CasesInFile(), (std::vector<std::int64_t>{first, second, third}));
  const auto sent = Sent();
  EXPECT_EQ(sent.at(first), Today());
  EXPECT_EQ(sent.at(second), Today());
  EXPECT_EQ(sent.at(third), Today());
  EXPECT_EQ(sent.at(sentBefore), "15.01.2013");
  EXPECT_EQ(CountSent(), 4);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Information);
  EXPECT_EQ(ui.LastMessage().title, "Информация");
  // The count of written records appears in the message, after the full path and the " \n\r"
  // break.
  EXPECT_EQ(ui.LastMessage().text, "В файл " + out.File(kFileName) + " \n\rуспешно выгружено 3 записи(ей)");
  EXPECT_EQ(result.files, std::vector<std::string>{out.File(kFileName)});
  EXPECT_EQ(FilesInOut(), std::vector<std::string>{kFileName});
  EXPECT_GE(ui.processEventsCalls, 3);
  EXPECT_TRUE(ui.questions.empty());

  // Everything offered has been sent: the next export finds nothing and writes nothing.
  ui.messages.clear();
  // A second run finds nothing unsent: it is refused with an information message and leaves the
  // file with its three cases.
  const WorkflowResult nothing = Export();
  EXPECT_EQ(nothing.outcome, Outcome::Refused);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Information);
  EXPECT_EQ(ui.LastMessage().title, "Информация");
  EXPECT_EQ(ui.LastMessage().text, "Не найдено ни одной записи для выгрузки");
  EXPECT_TRUE(ui.questions.empty());
  EXPECT_EQ(CasesInFile().size(), 3u);
}

// The person, the policy, the provider and the insurer as the register holds
// them; the address parts empty; an empty last day blank and an empty sum 0.00.
TEST_F(ExportFssTest, EachRecordCarriesTheViewsColumnsAndBlankAddressParts) {
  // An open case: a null last day stays blank in DATA_OL and a null sum is written as 0.00.
  Case open;
  open.dataOl = Date();
  open.sum.reset();
  const auto id = AddCase(AddPerson(), open);
  ASSERT_EQ(Export().outcome, Outcome::Done);

  DbfTable t;
  t.SetDatabaseName(out.Path().string());
  t.SetTableName(kFileName);
  t.Open();
  ASSERT_EQ(t.RecordCount(), 1u);
  // Every field as it stands in the record, trimmed; the fields not listed are blank.
  const std::map<std::string, std::string> expected = {
      {"N_PP", std::to_string(id)},
      {"FAM", "ИВАНОВ"},
      {"IM", "ПЁТР"},
      {"OT", "СЕРГЕЕВИЧ"},
      {"W", "1"},
      {"DR", "19700305"},
      {"S_POL", "АБ"},
      {"N_POL", "7700000001"},
      {"DAT_N", "20120110"},
      {"L_OGRN", kLpuOgrn},
      {"L_NAMEF", "Городская клиническая больница №1"},
      {"L_J", "194354, г. Санкт-Петербург, Учебный пер., д. 5"},
      {"L_ADRES", "194354, г. Санкт-Петербург, Учебный пер., д. 5"},
      {"L_TEL", "(812) 511-22-41"},
      {"DATA_NS", "20130120"},
      {"DATA_NL", "20130201"},
      {"KOD_D", "S72.0"},
      {"S_ALL", "0.00"},
      {"S_OGRN", kSmoOgrn},
      {"S_NAMEF", "АО \"Страховая компания Здоровье\""},
  };
  // All 57 fields are read raw from the record buffer at their offsets, trimmed and decoded from
  // CP866, so the check does not depend on DbfTable's typed accessors.
  ASSERT_EQ(t.FieldCount(), 57u);
  for (std::size_t i = 0; i < t.FieldCount(); ++i) {
    const DbfFieldDef& def = t.Field(i).Def();
    const std::string stored = ToUtf8(Trim({t.RecordBuffer() + def.offset, def.width}), CodePage::Cp866);
    const auto value = expected.find(def.name);
    EXPECT_EQ(stored, value == expected.end() ? "" : value->second) << def.name;
  }
}

// Header, descriptors and one record exactly as the dBase III layout gives
// them, text in the DOS code page; shapelib's reader sees the same record.
TEST_F(ExportFssTest, FileIsTheDbaseTableByteForByte) {
  // A sum of 98765.43 still fits the eleven places of S_ALL, and the null last day leaves DATA_OL
  // blank.
  Case c;
  c.sum = Decimal(9876543, 2);
  c.dataOl = Date();
  const auto id = AddCase(AddPerson("ЁЛКИНА", "АННА", "ПЕТРОВНА"), c);
  ASSERT_EQ(Export().outcome, Outcome::Done);

  struct Field {
    const char* name;
    char type;
    int width, decimals;
  };
  const Field fields[] = {
      {"N_PP", 'N', 5, 0},      {"FAM", 'C', 40, 0},       {"IM", 'C', 40, 0},
      {"OT", 'C', 40, 0},       {"W", 'C', 1, 0},          {"DR", 'D', 8, 0},
      {"S_POL", 'C', 16, 0},    {"N_POL", 'C', 16, 0},     {"DAT_N", 'D', 8, 0},
      {"L_OGRN", 'C', 15, 0},   {"L_NAMEF", 'C', 150, 0},  {"L_POST", 'C', 6, 0},
      {"L_J", 'C', 200, 0},     {"SUBJ_1", 'C', 20, 0},    {"RAYON_1", 'C', 20, 0},
      {"GORPG_1", 'C', 20, 0},  {"GOR_PG4_1", 'C', 20, 0}, {"ULICA_1", 'C', 20, 0},
      {"DOM_1", 'C', 10, 0},    {"INDEX_1", 'C', 6, 0},    {"L_POST_ID", 'C', 6, 0},
      {"L_ADRES", 'C', 200, 0}, {"SUBJ_2", 'C', 20, 0},    {"RAYON_2", 'C', 20, 0},
      {"GORPG_2", 'C', 20, 0},  {"GOR_PG4_2", 'C', 20, 0}, {"ULICA_2", 'C', 20, 0},
      {"DOM_2", 'C', 10, 0},    {"INDEX_2", 'C', 6, 0},    {"L_TEL", 'C', 40, 0},
      {"DATA_NS", 'D', 8, 0},   {"DATA_NL", 'D', 8, 0},    {"DATA_OL", 'D', 8, 0},
      {"KOD_D", 'C', 7, 0},     {"S_ALL", 'N', 11, 2},     {"S_OGRN", 'C', 15, 0},
      {"INN", 'C', 12, 0},      {"S_NAMEF", 'C', 150, 0},  {"S_POST", 'C', 6, 0},
      {"S_J", 'C', 200, 0},     {"SUBJ_3", 'C', 20, 0},    {"RAYON_3", 'C', 20, 0},
      {"GORPG_3", 'C', 20, 0},  {"GOR_PG4_3", 'C', 20, 0}, {"ULICA_3", 'C', 20, 0},
      {"DOM_3", 'C', 10, 0},    {"INDEX_3", 'C', 6, 0},    {"S_POST_ID", 'C', 6, 0},
      {"S_ADRES", 'C', 200, 0}, {"SUBJ_4", 'C', 20, 0},    {"RAYON_4", 'C', 20, 0},
      {"GORPG_4", 'C', 20, 0},  {"GOR_PG4_4", 'C', 20, 0}, {"ULICA_4", 'C', 20, 0},
      {"DOM_4", 'C', 10, 0},    {"INDEX_4", 'C', 6, 0},    {"S_TEL", 'C', 40, 0},
  };
  static_assert(std::size(fields) == 57);
  // The record length starts at 1 for the deletion flag byte that leads every dBase record.
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.width;
  // The header has 32 fixed bytes, 32 bytes for each descriptor and one terminator byte: 32 × 57 +
  // 33 = 1857.
  const int headerLength = 32 * 57 + 33;

  std::string expected;
  // Appends v little-endian in the given number of bytes.
  auto le = [&expected](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) expected += char((v >> (8 * i)) & 0xFF);
  };
  // Version byte 0x03: a dBase III table without memo.
  expected += '\x03';
  expected += char(13), expected += char(3), expected += char(5);  // date of the last header rewrite
  le(1, 4);                                                        // records
  le(headerLength, 2);
  le(recordLength, 2);
  // Four zero bytes, then the 4-byte change stamp and 12 zeros fill the 20 bytes after the record
  // length.
  le(0, 4);
  // Packs the clock as hours, then 6 bits of minutes, 6 of seconds and 10 of milliseconds:
  // ((13·64+45)·64+30)·1024+250 = 57506042.
  le(((13 * 64 + 45) * 64 + 30) * 1024 + 250, 4);  // change stamp
  expected += std::string(12, '\0');
  // Each descriptor is 32 bytes: name zero-padded to 11, type, 4 zeros, width, decimals and 14
  // zeros.
  for (const Field& f : fields) {
    expected += f.name + std::string(11 - std::string(f.name).size(), '\0');
    expected += f.type;
    expected += std::string(4, '\0');
    expected += char(f.width);
    expected += char(f.decimals);
    expected += std::string(14, '\0');
  }
  // 0x0D ends the descriptor list.
  expected += '\x0D';
  // Converts to CP866 and pads with spaces to the field width.
  auto text = [](const std::string& utf8, std::size_t width) {
    const std::string dos = FromUtf8(utf8, CodePage::Cp866);
    return dos + std::string(width - dos.size(), ' ');
  };
  auto blank = [](std::size_t width) { return std::string(width, ' '); };
  // The five 20-wide parts, DOM (10) and INDEX (6) of one address block, 116 blanks in all.
  const std::string addressParts = blank(20 * 5 + 10 + 6);
  char idText[8];
  // N_PP as a numeric field: right-aligned in five characters.
  std::snprintf(idText, sizeof idText, "%5lld", static_cast<long long>(id));
  const std::string address = text("194354, г. Санкт-Петербург, Учебный пер., д. 5", 200);
  // A leading space as the deletion flag, then every field in descriptor order: DATA_OL, INN and
  // the insurer's address fields are blank, and S_ALL is right-aligned in 11.
  expected += std::string(" ") + idText + text("ЁЛКИНА", 40) + text("АННА", 40) + text("ПЕТРОВНА", 40) + "2" +
              "19700305" + text("АБ", 16) + text("7700000001", 16) + "20120110" + text(kLpuOgrn, 15) +
              text("Городская клиническая больница №1", 150) + blank(6) + address + addressParts + blank(6) +
              address + addressParts + text("(812) 511-22-41", 40) + "20130120" + "20130201" + blank(8) +
              text("S72.0", 7) + "   98765.43" + text(kSmoOgrn, 15) + blank(12) +
              text("АО \"Страховая компания Здоровье\"", 150) + blank(6) + blank(200) + addressParts +
              blank(6) + blank(200) + addressParts + blank(40);
  // 0x1A marks the end of the file.
  expected += '\x1A';

  const std::string actual = test::ReadBytes(out.File(kFileName));
  ASSERT_EQ(actual.size(), static_cast<std::size_t>(headerLength + recordLength + 1));
  ASSERT_EQ(expected.size(), actual.size());
  // Compares byte by byte and stops at the first mismatch, reporting its offset.
  for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "byte " << i;
}

// The name is RS99000 followed by the year less 2000, then two-digit month and day, e.g.
// 2013-03-05 gives RS99000130305. The year part keeps every digit, so 2105 gives 105.
TEST(ExportFss, FileNameHoldsTheDayOfTheExport) {
  struct Case {
    Date day;
    const char* name;
  } cases[] = {{Date::FromYmd(2013, 3, 5), "RS99000130305.dbf"},
               {Date::FromYmd(2013, 7, 3), "RS99000130703.dbf"},
               {Date::FromYmd(2010, 12, 31), "RS99000101231.dbf"},
               {Date::FromYmd(2099, 11, 20), "RS99000991120.dbf"},
               {Date::FromYmd(2105, 1, 9), "RS990001050109.dbf"}};  // the year part is not cut
  for (const auto& c : cases) EXPECT_EQ(ExportFssFileName(c.day), c.name) << c.day.ToDmy();
}

// A case number of six digits does not fit N_PP: the whole export is refused
// before a byte is written, naming the case, and nothing is marked.
TEST_F(ExportFssTest, ACaseThatDoesNotFitIsRefusedBeforeAnythingIsWritten) {
  // The middle case's six-digit id exceeds the 5-character N_PP, so the whole export is refused
  // even though the other two would fit.
  const auto person = AddPerson();
  AddCase(person);
  Case big;
  big.id = 100000;
  AddCase(person, big);
  AddCase(person);

  const WorkflowResult result = Export();

  EXPECT_EQ(result.outcome, Outcome::Refused);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
  EXPECT_EQ(
      ui.LastMessage().text,
      "Выгрузка не выполнена: случай 100000 не помещается в файл (numeric value too big in field N_PP - "
      "100000)");
  EXPECT_TRUE(FilesInOut().empty());
  EXPECT_EQ(CountSent(), 0);

  // A sum beyond the eleven places of S_ALL names its case the same way.
  Exec("update medp set id = 99999, sum_l = 123456789.00 where id = 100000");
  write.Commit();
  Export();
  EXPECT_EQ(
      ui.LastMessage().text,
      "Выгрузка не выполнена: случай 99999 не помещается в файл (numeric value too big in field S_ALL - "
      "123456789.00)");
  EXPECT_TRUE(FilesInOut().empty());
  EXPECT_EQ(CountSent(), 0);
}

// The cases of the day's first file are marked as sent: replacing that file
// unasked would lose them for FSS.
TEST_F(ExportFssTest, ASecondExportOfTheDayAsksBeforeReplacingTheFirstFile) {
  // The second export of the day meets the first file. Declining the question cancels it: the
  // first file stays byte for byte, the later case stays unmarked and no new message is shown.
  // Agreeing replaces the file with only the later case.
  const auto person = AddPerson();
  const auto first = AddCase(person);
  ASSERT_EQ(Export().outcome, Outcome::Done);
  const std::string firstFile = test::ReadBytes(out.File(kFileName));
  const auto later = AddCase(person);

  ui.answers = {false};
  EXPECT_EQ(Export().outcome, Outcome::Cancelled);
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "Внимание");
  EXPECT_EQ(ui.questions[0].text, "Table exists.  Do you want to overwrite?");
  EXPECT_EQ(test::ReadBytes(out.File(kFileName)), firstFile);
  EXPECT_EQ(Sent(), (std::map<std::int64_t, std::string>{{first, Today()}, {later, ""}}));
  EXPECT_EQ(ui.messages.size(), 1u);  // only the first export's message
  EXPECT_EQ(FilesInOut(), std::vector<std::string>{kFileName});

  ui.answers = {true};
  EXPECT_EQ(Export().outcome, Outcome::Done);
  EXPECT_EQ(CasesInFile(), std::vector<std::int64_t>{later});
  EXPECT_EQ(CountSent(), 2);
}

// The database refuses one case of the third piece of the marking: the file
// does not get its name (an earlier file of the day stays as it was), and no
// case is marked.
TEST_F(ExportFssTest, ADatabaseErrorWhileMarkingLeavesNoFileAndNoMarks) {
  // 2500 extra cases make the marking run in pieces, and the case at index 2200 is the one the
  // trigger refuses. The export fails with the database's text, the earlier file and its mark stay
  // as they were, and the write transaction is ended.
  const auto person = AddPerson();
  const auto earlier = AddCase(person);
  ASSERT_EQ(Export().outcome, Outcome::Done);
  const std::string earlierFile = test::ReadBytes(out.File(kFileName));

  std::int64_t refused = 0;
  {
    fb::Query insert(write, "insert into medp (n_pp, months, years) values (:n_pp, 2, 2013) returning id");
    insert.SetParam("n_pp", person);
    for (int i = 0; i < 2500; ++i) {
      insert.Execute();
      if (i == 2200) refused = insert.FieldByName("ID").AsInt();
    }
    write.Commit();
  }
  // The script uses @ as the statement terminator, so the trigger body's semicolons stay inside
  // it.
  fb::ScriptRunner(write).Run(
      "create exception upload_refused 'marking refused for this case'@"
      "create trigger medp_refuse for medp active before update as\n"
      "begin\n"
      "  if (new.id = " +
      std::to_string(refused) +
      " and new.fss_upload is not null) then exception upload_refused;\n"
      "end@"
      "commit@");

  // Agrees to replace the earlier file, so the export reaches the marking.
  ui.answers = {true};
  const WorkflowResult result = Export();

  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_EQ(ui.LastMessage().title, "Ошибка");
  EXPECT_NE(ui.LastMessage().text.find("marking refused for this case"), std::string::npos)
      << ui.LastMessage().text;
  EXPECT_EQ(test::ReadBytes(out.File(kFileName)), earlierFile);
  EXPECT_EQ(FilesInOut(), std::vector<std::string>{kFileName});
  EXPECT_EQ(Sent().at(earlier), Today());
  EXPECT_EQ(CountSent(), 1);
  EXPECT_FALSE(write.IsActive());
}

// The file cannot be given its name (a folder of that name stands there):
// the marks made for it are rolled back.
TEST_F(ExportFssTest, AFileThatCannotGetItsNameMarksNothing) {
  // A non-empty folder holding the file's name means the written file cannot be renamed into
  // place; the run is refused, no case is marked and no temporary file is left.
  AddCase(AddPerson());
  fs::create_directory(out.File(kFileName));
  test::WriteBytes(out.File(kFileName) + "/inside", "x");
  ui.answers = {true};

  EXPECT_EQ(Export().outcome, Outcome::Refused);
  EXPECT_EQ(ui.LastMessage().text, kCannotWriteThere);
  EXPECT_EQ(CountSent(), 0);
  EXPECT_EQ(FilesInOut(), std::vector<std::string>{kFileName});  // the folder, no temporary file
  EXPECT_TRUE(fs::is_directory(out.File(kFileName)));
}

// Each unusable target (a missing folder, a plain file, an empty path and a read-only folder) is
// refused with the same error before anything is written or marked.
TEST_F(ExportFssTest, ADirectoryThatCannotTakeTheFileWritesAndMarksNothing) {
  AddCase(AddPerson());
  const std::string plainFile = out.File("plain.txt");
  test::WriteBytes(plainFile, "x");
  std::vector<std::string> dirs = {out.File("missing"), plainFile, ""};
  if (geteuid() != 0) {  // the superuser writes into any directory
    const std::string readOnly = out.File("readonly");
    fs::create_directory(readOnly);
    // Read and execute only, with no write permission for anyone.
    chmod(readOnly.c_str(), 0555);
    dirs.push_back(readOnly);
  }
  for (const auto& dir : dirs) {
    ui.messages.clear();
    EXPECT_EQ(Export(dir).outcome, Outcome::Refused) << dir;
    ASSERT_EQ(ui.messages.size(), 1u) << dir;
    EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
    EXPECT_EQ(ui.LastMessage().title, "Ошибка");
    EXPECT_EQ(ui.LastMessage().text, kCannotWriteThere);
  }
  EXPECT_EQ(CountSent(), 0);
  EXPECT_FALSE(fs::exists(out.File(kFileName)));
}

// Through the dispatcher: page 1 with its own directory, nothing at all when cancelled.
TEST_F(ExportFssTest, AskShowsPageOneAndACancelAsksForNothingMore) {
  // AskExportFss shows page 1 on each call and takes the directory from dir[1], not dir[0]. A
  // cancel returns nothing, and asking alone writes and marks nothing.
  AddCase(AddPerson());
  ExportDispatcher dispatcher(ui);

  ui.exportParams.reset();
  EXPECT_FALSE(AskExportFss(dispatcher));

  ExportParams params;
  params.dir[0] = "/elsewhere";
  params.dir[1] = out.Path().string();
  ui.exportParams = params;
  const auto input = AskExportFss(dispatcher);
  ASSERT_TRUE(input);
  EXPECT_EQ(ui.exportPages, (std::vector<int>{1, 1}));
  EXPECT_EQ(input->dir, out.Path().string());
  EXPECT_TRUE(FilesInOut().empty());
  EXPECT_EQ(CountSent(), 0);
}

}  // namespace
}  // namespace fssreg
