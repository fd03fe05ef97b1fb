/*
 * Tests the first export, which writes the unsent persons of one month and year from enter_fss
 * into a dBase file named after that period and then sets their upload flag to 1. Each test fills
 * the register through the fixture's prepared insert, runs RunExportSmo1 against the data module
 * and the scripted Ui, and passes the result to ShowResult as the window does. It then checks the
 * file's bytes or ids, the upload flags, and the messages and questions the Ui recorded. Rows are
 * committed before each export runs. The last tests cover the dialog path through the dispatcher
 * and the file name rule.
 */
#include "tfoms/ExportSmo1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "core/ExchangeFile.h"
#include "core/ExportDispatcher.h"
#include "core/IdLists.h"
#include "dbf/DbfTable.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestDataModule.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

// The error text expected for any directory the file cannot be written to; it is compared whole.
constexpr const char* kCannotWriteThere = "Выгрузка в указанный каталог не возможна";

// One register row; the defaults place it in July 2013 and unsent, so a plain Person() is picked
// up by Export(7, 2013).
struct Person {
  std::string fam = "Иванов", im = "Пётр", ot = "Сергеевич";
  Date dr = Date::FromYmd(1970, 3, 5), dIns = Date::FromYmd(2013, 7, 1), dataNs = Date::FromYmd(2013, 6, 20);
  int month = 7, year = 2013, upload = 0;
};

// A data module started on a fresh register, a scripted Ui and an empty export folder.
class ExportSmo1Test : public ::testing::Test {
 protected:
  // Inserts a row inside the open write transaction without committing and returns the id the
  // database generated. The query is prepared on first use and reused, so a 3000-row loop prepares
  // it only once. Callers commit afterwards, either through AddAndCommit or with one Commit after
  // a batch.
  std::int64_t Add(const Person& p) {
    if (!insert) {
      insert = std::make_unique<fb::Query>(
          write,
          "insert into enter_fss (fam, im, ot, dr, d_ins, data_ns, months, years, upload)"
          " values (:fam, :im, :ot, :dr, :d_ins, :data_ns, :months, :years, :upload) returning id");
    }
    insert->SetParam("fam", p.fam);
    insert->SetParam("im", p.im);
    insert->SetParam("ot", p.ot);
    insert->SetParam("dr", p.dr);
    insert->SetParam("d_ins", p.dIns);
    insert->SetParam("data_ns", p.dataNs);
    insert->SetParam("months", p.month);
    insert->SetParam("years", p.year);
    insert->SetParam("upload", p.upload);
    insert->Execute();
    return insert->FieldByName("ID").AsInt();
  }
  // Commits each row on its own, since most tests add rows one at a time.
  std::int64_t AddAndCommit(const Person& p) {
    const std::int64_t id = Add(p);
    write.Commit();
    return id;
  }

  // Reads every row's upload flag through the read transaction, keyed by id, so one assertion
  // covers the whole table, including rows that must stay 0.
  std::map<std::int64_t, int> UploadFlags() {
    fb::Query q(read, "select id, upload from enter_fss order by id");
    std::map<std::int64_t, int> flags;
    for (q.Open(); !q.Eof(); q.Next()) flags[q.FieldByName("ID").AsInt()] = q.FieldByName("UPLOAD").AsInt();
    return flags;
  }
  // Sums the flags, which counts the marked rows while flags are 0 or 1.
  int CountSent() {
    int sent = 0;
    for (const auto& [id, flag] : UploadFlags()) sent += flag;
    return sent;
  }

  std::string OutFile(const std::string& name) const { return out.File(name); }
  // Opens the written file by folder and name and collects N_PP in file order; this is how id
  // order is checked.
  std::vector<std::int64_t> IdsInFile(const std::string& name) {
    DbfTable t;
    t.SetDatabaseName(out.Path().string());
    t.SetTableName(name);
    t.Open();
    std::vector<std::int64_t> ids;
    for (t.First(); !t.Eof(); t.Next()) ids.push_back(t.FieldByName("N_PP").AsInt64());
    return ids;
  }

  bool Export(int month, int year) { return Export(out.Path().string(), month, year); }
  // Runs the export and shows its result as the window does; true when it ended with its success message.
  bool Export(const std::string& dir, int month, int year) {
    // The message itself comes from ShowResult and lands in ui.messages; only the outcome is
    // returned.
    const WorkflowResult result = RunExportSmo1(dm, ui, {dir, month, year});
    ShowResult(ui, result);
    return result.outcome == Outcome::Done;
  }
  // The success message as shown; for example, SuccessText(2, "fss_0713.dbf") gives the count 2,
  // then a \n\r break, then the file's full path.
  std::string SuccessText(int rows, const std::string& name) const {
    return "Успешно выгружено " + std::to_string(rows) + " записей\n\rФайл: " + OutFile(name);
  }

  // Owns the data module and the scripted Ui; the references below point into it, so it must be
  // declared before them.
  test::TestDataModule module;
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  fb::Transaction& read = dm.FSS_t_read;
  fb::Transaction& write = dm.FSS_t_write;
  // Prepared lazily by Add and kept for the fixture's lifetime.
  std::unique_ptr<fb::Query> insert;
  test::TempDir out;
};

// Five rows: two of July 2013, one of August, one of July 2014 and one already flagged. Only the
// two unsent July rows reach fss_0713.dbf, in id order. Only their flags change from 0 to 1, and
// the flagged row stays 1.
TEST_F(ExportSmo1Test, WritesTheUnsentPersonsOfThePeriodInIdOrderAndMarksExactlyThem) {
  Person july, august, nextYear, sent;
  august.month = 8;
  nextYear.year = 2014;
  sent.upload = 1;
  const auto first = AddAndCommit(july);
  const auto otherMonth = AddAndCommit(august);
  const auto otherYear = AddAndCommit(nextYear);
  const auto alreadySent = AddAndCommit(sent);
  const auto second = AddAndCommit(july);

  ASSERT_TRUE(Export(7, 2013));

  EXPECT_EQ(IdsInFile("fss_0713.dbf"), (std::vector<std::int64_t>{first, second}));
  EXPECT_EQ(UploadFlags(), (std::map<std::int64_t, int>{
                               {first, 1}, {otherMonth, 0}, {otherYear, 0}, {alreadySent, 1}, {second, 1}}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Information);
  EXPECT_EQ(ui.LastMessage().title, "Информация");
  EXPECT_EQ(ui.LastMessage().text, SuccessText(2, "fss_0713.dbf"));
  // The export yields to the event loop at least twice while it runs.
  EXPECT_GE(ui.processEventsCalls, 2);
}

TEST_F(ExportSmo1Test, ASecondExportOfTheMonthWritesOnlyThePersonsAddedSince) {
  Person december;
  december.month = 12;
  AddAndCommit(december);
  AddAndCommit(december);
  ASSERT_TRUE(Export(12, 2013));
  EXPECT_EQ(IdsInFile("fss_1213.dbf").size(), 2u);

  // Only this row is still unsent after the first export.
  const auto added = AddAndCommit(december);
  ui.defaultAnswer = true;  // replace the earlier file
  ASSERT_TRUE(Export(12, 2013));
  EXPECT_EQ(IdsInFile("fss_1213.dbf"), std::vector<std::int64_t>{added});
  EXPECT_EQ(ui.LastMessage().text, SuccessText(1, "fss_1213.dbf"));

  // Nobody left: the file is replaced by an empty one and the message says 0.
  ASSERT_TRUE(Export(12, 2013));
  EXPECT_TRUE(IdsInFile("fss_1213.dbf").empty());
  // 258 bytes is the 257-byte header of seven fields plus the end-of-file byte, with no record.
  EXPECT_EQ(test::ReadBytes(OutFile("fss_1213.dbf")).size(), 258u);
  EXPECT_EQ(ui.LastMessage().text, SuccessText(0, "fss_1213.dbf"));
  // Three rows were added, and each was marked once.
  EXPECT_EQ(CountSent(), 3);
}

// The persons of the first file are marked as sent: replacing it unasked would lose them.
TEST_F(ExportSmo1Test, ASecondExportAsksBeforeReplacingAndDecliningWritesAndMarksNothing) {
  const auto first = AddAndCommit(Person());
  ASSERT_TRUE(Export(7, 2013));
  // The first export finds no file, so no question is asked.
  EXPECT_TRUE(ui.questions.empty());
  const std::string firstFile = test::ReadBytes(OutFile("fss_0713.dbf"));
  const auto later = AddAndCommit(Person());

  // Declining the overwrite question stops the export before the file is written or any flag is
  // set, and Export returns false.
  ui.defaultAnswer = false;
  EXPECT_FALSE(Export(7, 2013));
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].text, "Table exists.  Do you want to overwrite?");
  // The file is byte-identical to the one the first export wrote.
  EXPECT_EQ(test::ReadBytes(OutFile("fss_0713.dbf")), firstFile);
  EXPECT_EQ(UploadFlags(), (std::map<std::int64_t, int>{{first, 1}, {later, 0}}));
  EXPECT_EQ(ui.messages.size(), 1u);  // only the first export's message
  // No temporary or second file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1);
}

// Header, descriptors and record exactly as the dBase III layout gives them,
// with the text in the DOS code page and an absent date as blanks.
TEST_F(ExportSmo1Test, FileIsTheDbaseTableByteForByteAndShapelibReadsIt) {
  // Pins the time the table writer reads, so the header date and the change stamp are fixed.
  test::FixedDbfClock clock({2013, 7, 15, 13, 45, 30, 250});
  Person p;
  // An empty date, expected as eight blanks in DATA_NS.
  p.dataNs = Date();
  const auto id = AddAndCommit(p);
  ASSERT_TRUE(Export(7, 2013));

  std::string expected;
  auto le = [&expected](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) expected += char((v >> (8 * i)) & 0xFF);
  };
  expected += '\x03';
  expected += char(13), expected += char(7), expected += char(15);  // date of the last header rewrite
  le(1, 4);                                                         // records
  // 32-byte header, seven 32-byte descriptors and the 0x0D terminator: 32 + 224 + 1 = 257.
  le(257, 2);                                                       // header length
  // Deletion-flag byte plus the field widths: 1 + 11 + 3·40 + 3·8 = 156.
  le(156, 2);                                                       // record length
  le(0, 4);
  le(((13 * 64 + 45) * 64 + 30) * 1024 + 250, 4);  // change stamp
  expected += std::string(12, '\0');
  const std::array<std::tuple<const char*, char, int>, 7> descriptors = {{{"N_PP", 'N', 11},
                                                                          {"FAM", 'C', 40},
                                                                          {"IM", 'C', 40},
                                                                          {"OT", 'C', 40},
                                                                          {"DR", 'D', 8},
                                                                          {"D_INS", 'D', 8},
                                                                          {"DATA_NS", 'D', 8}}};
  // Each descriptor is 32 bytes: the name padded with zeros to 11, the type, 4 zero bytes, the
  // width, then 15 zero bytes.
  for (const auto& [name, type, width] : descriptors) {
    std::string n = name;
    expected += n + std::string(11 - n.size(), '\0');
    expected += type;
    expected += std::string(4, '\0');
    expected += char(width);
    expected += std::string(15, '\0');  // decimals 0, then reserved
  }
  expected += '\x0D';
  char idText[16];
  // N_PP is right-aligned in its 11-character field.
  std::snprintf(idText, sizeof idText, "%11lld", static_cast<long long>(id));
  // Text is converted to code page 866 before padding, so the 40 counts DOS bytes, not UTF-8
  // bytes.
  auto text40 = [](const std::string& utf8) {
    const std::string dos = FromUtf8(utf8, CodePage::Cp866);
    return dos + std::string(40 - dos.size(), ' ');
  };
  // The record starts with a blank deletion flag.
  expected += ' ' + std::string(idText) + text40("Иванов") + text40("Пётр") + text40("Сергеевич") +
              "19700305" + "20130701" + std::string(8, ' ');
  // End-of-file marker after the last record.
  expected += '\x1A';

  const std::string actual = test::ReadBytes(OutFile("fss_0713.dbf"));
  // 257 header bytes + 156 record bytes + 1 end byte = 414.
  ASSERT_EQ(actual.size(), 414u);
  // Compared byte by byte, so a failure names the first differing offset.
  for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "byte " << i;

  // An independent reader sees the same record.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("dbfdump -m -r " + OutFile("fss_0713.dbf")).c_str(), "r"),
                                             pclose);
  // popen gives null when the command cannot be started.
  ASSERT_TRUE(pipe);
  std::string dump;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) dump += buffer;
  // FAM and OT are matched with a trailing blank from their padding, and dates with their line
  // end, so a longer value cannot match by prefix.
  for (const std::string& line :
       {"N_PP: " + std::to_string(id), "FAM: " + FromUtf8("Иванов ", CodePage::Cp866),
        "OT: " + FromUtf8("Сергеевич ", CodePage::Cp866), std::string("DR: 19700305\n"),
        std::string("D_INS: 20130701\n")})
    EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
}

// Every mark is logged with the transaction that made it: one transaction for all.
TEST_F(ExportSmo1Test, MarksThreeThousandPersonsInOneTransaction) {
  // All 3000 rows go in with one commit and fall in July 2013 through Person's defaults.
  for (int i = 0; i < 3000; ++i) Add(Person());
  write.Commit();
  // Statements end with @, so the semicolons in the trigger body stay inside one statement. The
  // trigger logs each row set to 1 together with current_transaction.
  fb::ScriptRunner(write).Run(
      "create table upload_log (id integer, tx bigint)@"
      "create trigger enter_fss_log for enter_fss active after update as\n"
      "begin\n"
      "  if (new.upload = 1) then insert into upload_log values (new.id, current_transaction);\n"
      "end@"
      "commit@");

  ASSERT_TRUE(Export(7, 2013));

  EXPECT_EQ(IdsInFile("fss_0713.dbf").size(), 3000u);
  EXPECT_EQ(CountSent(), 3000);
  EXPECT_EQ(ui.LastMessage().text, SuccessText(3000, "fss_0713.dbf"));
  fb::Query log(read, "select count(*), count(distinct id), count(distinct tx) from upload_log");
  log.Open();
  EXPECT_EQ(log.FieldAt(0).AsInt(), 3000);
  EXPECT_EQ(log.FieldAt(1).AsInt(), 3000);
  // One distinct transaction id: all 3000 marks were made in a single transaction.
  EXPECT_EQ(log.FieldAt(2).AsInt(), 1);
}

// The database refuses one person of the third piece of the id list: the
// pieces marked before are rolled back with it, the file stays complete.
TEST_F(ExportSmo1Test, ADatabaseErrorWhileMarkingKeepsTheFileAndMarksNobody) {
  std::int64_t refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const auto id = Add(Person());
    // The 2501st row's id; the trigger below refuses its mark.
    if (i == 2500) refused = id;
  }
  write.Commit();
  fb::ScriptRunner(write).Run(
      "create exception upload_refused 'marking refused for this person'@"
      "create trigger enter_fss_refuse for enter_fss active before update as\n"
      "begin\n"
      "  if (new.upload = 1 and new.id = " +
      std::to_string(refused) +
      ") then exception upload_refused;\n"
      "end@"
      "commit@");

  // The file is written before marking starts, so it holds all 3000 rows even though the export
  // fails.
  EXPECT_FALSE(Export(7, 2013));

  EXPECT_EQ(IdsInFile("fss_0713.dbf").size(), 3000u);
  // The refusal undid the marks already made; none stays.
  EXPECT_EQ(CountSent(), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
  EXPECT_EQ(ui.LastMessage().title, "Ошибка");
  EXPECT_NE(ui.LastMessage().text.find("marking refused for this person"), std::string::npos)
      << ui.LastMessage().text;
  // The write transaction was rolled back, not left open.
  EXPECT_FALSE(write.IsActive());
}

TEST_F(ExportSmo1Test, ADirectoryThatCannotTakeTheFileWritesAndMarksNothing) {
  AddAndCommit(Person());
  const std::string plainFile = out.File("plain.txt");
  test::WriteBytes(plainFile, "x");
  // A folder that does not exist, a plain file in place of a folder, and an empty path.
  std::vector<std::string> dirs = {out.File("missing"), plainFile, ""};
  if (geteuid() != 0) {  // the superuser writes into any directory
    const std::string readOnly = out.File("readonly");
    std::filesystem::create_directory(readOnly);
    // Read and execute only, so creating the file in it fails.
    chmod(readOnly.c_str(), 0555);
    dirs.push_back(readOnly);
  }
  for (const auto& dir : dirs) {
    // Cleared so that each directory is checked for exactly one message.
    ui.messages.clear();
    EXPECT_FALSE(Export(dir, 7, 2013)) << dir;
    ASSERT_EQ(ui.messages.size(), 1u) << dir;
    EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
    EXPECT_EQ(ui.LastMessage().title, "Ошибка");
    EXPECT_EQ(ui.LastMessage().text, kCannotWriteThere);
  }
  EXPECT_EQ(CountSent(), 0);
  // Nothing reached the fixture folder either.
  EXPECT_FALSE(std::filesystem::exists(out.File("fss_0713.dbf")));
}

// Through the dispatcher: page 0 with the dialog's values, nothing at all when cancelled.
TEST_F(ExportSmo1Test, AskShowsPageZeroAndACancelAsksForNothingMore) {
  AddAndCommit(Person());
  ExportDispatcher dispatcher(ui);

  // With no parameters the dialog counts as cancelled, and the ask returns nothing.
  ui.exportParams.reset();
  EXPECT_FALSE(AskExportSmo1(dispatcher));

  ExportParams params;
  // Only dir[0] belongs to page 0; dir[1] is set to show it is ignored.
  params.dir[0] = out.Path().string();
  params.dir[1] = "/elsewhere";
  params.month = 7;
  params.year = 2013;
  ui.exportParams = params;
  const auto input = AskExportSmo1(dispatcher);
  ASSERT_TRUE(input);
  // Both calls, the cancelled one and this one, asked for page 0.
  EXPECT_EQ(ui.exportPages, (std::vector<int>{0, 0}));
  EXPECT_EQ(input->dir, out.Path().string());
  EXPECT_EQ(input->month, 7);
  EXPECT_EQ(input->year, 2013);
  // Asking alone writes no file and marks nobody.
  EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
  EXPECT_EQ(CountSent(), 0);
}

// The name is fss_, then the two-digit month, then the year minus 2000 as a plain number: 2013
// gives 13, 2105 gives 105, 3010 gives 1010.
TEST(ExportSmo1, FileNameHoldsMonthAndYearOverTwoThousand) {
  struct Case {
    int month, year;
    const char* name;
  } cases[] = {{7, 2013, "fss_0713.dbf"},
               {12, 2013, "fss_1213.dbf"},
               {1, 2010, "fss_0110.dbf"},
               {3, 2105, "fss_03105.dbf"},  // the year part is not padded or cut
               {10, 3010, "fss_101010.dbf"}};
  for (const auto& c : cases)
    EXPECT_EQ(ExportSmo1FileName(c.month, c.year), c.name) << c.month << "/" << c.year;
}

}  // namespace
}  // namespace fssreg
