#include "tfoms/LoadFss2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/TDM.h"
#include "dbf/DbfTable.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/Fss2File.h"
#include "fixtures/FssAnswer.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestDataModule.h"

namespace fssreg {
namespace {

using test::Fss2Record;

constexpr const char* kFileName = "PR99000130320.dbf";

// What the register holds of a case and its confirmation.
struct Confirmation {
  int fssCheck = 0;
  std::string comments;
  friend bool operator==(const Confirmation&, const Confirmation&) = default;
};

// A data module on a fresh register with claimed cases, and FSS files #2 written beside it.
class LoadFss2Test : public ::testing::Test {
 protected:
  // `count` persons with one case each; returns the records of a file that agrees with the register.
  std::vector<Fss2Record> AddCases(int count) {
    fb::Query person(
        write,
        "insert into enter_fss (fam, im, ot, dr, months, years) values (:fam, :im, :ot, :dr, 2, 2013)"
        " returning id");
    fb::Query medp(write, "insert into medp (n_pp, months, years) values (:n_pp, 2, 2013) returning id");
    std::vector<Fss2Record> records;
    for (int i = 0; i < count; ++i) {
      Fss2Record r;
      r.fam = "ФЁДОРОВ";
      r.im = "ИВАН";
      r.ot = "ПЕТРОВИЧ";
      r.dr = Date::FromYmd(1960, 1, 1 + i % 28);
      r.comment = "Подтверждено " + std::to_string(i + 1);
      person.SetParam("fam", r.fam);
      person.SetParam("im", r.im);
      person.SetParam("ot", r.ot);
      person.SetParam("dr", r.dr);
      person.Execute();
      medp.SetParam("n_pp", person.FieldByName("ID"));
      medp.Execute();
      r.nPp = medp.FieldByName("ID").AsInt();
      records.push_back(r);
    }
    write.Commit();
    return records;
  }

  std::map<std::int64_t, Confirmation> Confirmations() {
    fb::Query q(read, "select id, fss_check, comments from medp order by id");
    std::map<std::int64_t, Confirmation> all;
    for (q.Open(); !q.Eof(); q.Next())
      all[q.FieldAt(0).AsInt()] = {static_cast<int>(q.FieldAt(1).AsInt()), q.FieldAt(2).AsText()};
    return all;
  }
  int CountConfirmed() {
    int n = 0;
    for (const auto& [id, c] : Confirmations()) n += c.fssCheck;
    return n;
  }

  std::string File(const std::string& name = kFileName) const { return files.File(name); }
  WorkflowResult Load(const std::string& path) {
    WorkflowResult result = RunLoadFss2(dm, ui, {path});
    ShowResult(ui, result);
    return result;
  }
  WorkflowResult Load(const std::vector<Fss2Record>& records) {
    test::WriteFss2File(File(), records);
    return Load(File());
  }

  test::TestDataModule module;
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  fb::Transaction& read = dm.FSS_t_read;
  fb::Transaction& write = dm.FSS_t_write;
  test::TempDir files;
};

// Names in any case and with Е for Ё agree with the register; the whole file is one transaction.
TEST_F(LoadFss2Test, AFileThatAgreesIsConfirmedWithItsCommentsInOneCommit) {
  auto records = AddCases(4);
  const Fss2Record notAnswered = records.back();
  records.pop_back();
  records[0].fam = "Федоров";
  records[1].im = " иван";
  records[2].comment = "";
  fb::ScriptRunner(write).Run(
      "create table check_log (id integer, tx bigint)@"
      "create trigger medp_check_log for medp active after update as\n"
      "begin\n"
      "  if (new.fss_check = 1) then insert into check_log values (new.id, current_transaction);\n"
      "end@"
      "commit@");

  const WorkflowResult result = Load(records);

  ASSERT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 3);
  EXPECT_TRUE(ui.errorLists.empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Information);
  EXPECT_EQ(ui.LastMessage().title, "Информация");
  EXPECT_EQ(ui.LastMessage().text, "Успешно загружено!");
  EXPECT_EQ(Confirmations(), (std::map<std::int64_t, Confirmation>{{records[0].nPp, {1, "Подтверждено 1"}},
                                                                   {records[1].nPp, {1, "Подтверждено 2"}},
                                                                   {records[2].nPp, {1, ""}},
                                                                   {notAnswered.nPp, {0, ""}}}));
  fb::Query log(read, "select count(*), count(distinct tx) from check_log");
  log.Open();
  EXPECT_EQ(log.FieldAt(0).AsInt(), 3);
  EXPECT_EQ(log.FieldAt(1).AsInt(), 1);
  EXPECT_FALSE(write.IsActive());
  EXPECT_GE(ui.processEventsCalls, 3);
}

TEST_F(LoadFss2Test, The57thOf100RecordsWithAnUnknownNumberRollsBackAll100) {
  auto records = AddCases(100);
  const std::int64_t unknown = test::FssAnswer::UnknownNumber(records[56].nPp);
  records[56].nPp = unknown;

  const WorkflowResult result = Load(records);

  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_EQ(result.records, 100);
  ASSERT_EQ(ui.errorLists.size(), 1u);
  EXPECT_EQ(ui.errorLists[0],
            (std::vector<std::string>{
                "  -  запись с номером " + std::to_string(unknown) + " не найдена в реестре ТФОМС", ""}));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(CountConfirmed(), 0);
  EXPECT_FALSE(write.IsActive());
}

// Each refused record lists its reasons in the order surname, first name,
// patronymic, birth date, and ends with an empty line; the records that
// agree are not kept either.
TEST_F(LoadFss2Test, ARefusedRecordListsEveryReasonInOrder) {
  auto records = AddCases(4);
  const std::string n1 = std::to_string(records[1].nPp), n2 = std::to_string(records[2].nPp),
                    n3 = std::to_string(records[3].nPp);
  records[1].fam = "СИДОРОВ";
  records[1].dr = Date::FromYmd(1961, 5, 7);
  records[2].im = "Пётр";
  records[2].ot = "";
  records[3].dr = Date();  // passed as 30.12.1899

  EXPECT_EQ(Load(records).outcome, Outcome::Refused);

  const std::string prefix = "  -  в реестре ТФОМС уникальный номер ";
  ASSERT_EQ(ui.errorLists.size(), 1u);
  EXPECT_EQ(ui.errorLists[0], (std::vector<std::string>{
                                  prefix + n1 + " не соответствует фамилии \"СИДОРОВ\"",
                                  prefix + n1 + " не соответствует дате рождения \"07.05.1961\"",
                                  "",
                                  prefix + n2 + " не соответствует имени \"Пётр\"",
                                  prefix + n2 + " не соответствует отчеству \"\"",
                                  "",
                                  prefix + n3 + " не соответствует дате рождения \"30.12.1899\"",
                                  "",
                              }));
  EXPECT_EQ(CountConfirmed(), 0);
}

// The register's procedure may refuse a record without naming a reason: the
// record gets only its empty line, and the whole file is still rolled back.
TEST_F(LoadFss2Test, ARefusalWithoutReasonsAddsOnlyTheEmptyLineAndRollsBack) {
  auto records = AddCases(3);
  fb::ScriptRunner(write).Run(
      "create or alter procedure load_prfss (n_pp integer, fam varchar(250), im varchar(250), ot "
      "varchar(250),"
      " dr date, comments varchar(250))\n"
      "returns (err char(1), err1 char(1), err2 char(1), err3 char(1), err4 char(1), err5 char(1))\n"
      "as\n"
      "begin\n"
      "  err = iif(n_pp = " +
      std::to_string(records[1].nPp) +
      ", '1', '0'); err1 = '0'; err2 = '0'; err3 = '0'; err4 = '0'; err5 = '0';\n"
      "  if (err = '0') then update medp set fss_check = 1 where id = :n_pp;\n"
      "end@"
      "commit@");

  EXPECT_EQ(Load(records).outcome, Outcome::Refused);
  ASSERT_EQ(ui.errorLists.size(), 1u);
  EXPECT_EQ(ui.errorLists[0], std::vector<std::string>{""});
  EXPECT_EQ(CountConfirmed(), 0);
}

TEST_F(LoadFss2Test, AnEmptyFileIsLoadedAndChangesNothing) {
  AddCases(2);
  const auto before = Confirmations();
  const WorkflowResult result = Load(std::vector<Fss2Record>{});
  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 0);
  EXPECT_EQ(ui.LastMessage().text, "Успешно загружено!");
  EXPECT_TRUE(ui.errorLists.empty());
  EXPECT_EQ(Confirmations(), before);
}

// Whatever keeps the file from opening as FSS file #2 (a field missing or of
// another kind, not a DBF, a file another program holds) ends the load with
// the open-error message naming the file; the register is untouched.
TEST_F(LoadFss2Test, AFileThatCannotBeOpenedChangesNothing) {
  const auto records = AddCases(2);
  auto replaced = [](const std::string& field, const std::string& line) {
    std::vector<std::string> fields;
    for (const std::string& f : test::Fss2FieldList())
      if (f.rfind(field + ";", 0) != 0)
        fields.push_back(f);
      else if (!line.empty())
        fields.push_back(line);
    return fields;
  };
  struct Case {
    const char* what;
    std::vector<std::string> fields;  // empty: `raw` is the file
    std::string raw;
  } cases[] = {
      {"no KOD_T, although it is never used", replaced("KOD_T", ""), ""},
      {"no COMMENT", replaced("COMMENT", ""), ""},
      {"N_PP of 10 digits", replaced("N_PP", "N_PP;N;10;0"), ""},
      {"N_PP with decimals", replaced("N_PP", "N_PP;N;9;2"), ""},
      {"KOD_T of 10 digits", replaced("KOD_T", "KOD_T;N;10;0"), ""},
      {"DR as text", replaced("DR", "DR;C;8;0"), ""},
      {"FAM as a number", replaced("FAM", "FAM;N;5;0"), ""},
      {"a text file", {}, "N_PP;FAM;IM;OT\n1;ИВАНОВ;ИВАН;ИВАНОВИЧ\n"},
      {"an empty file", {}, ""},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    if (c.fields.empty())
      test::WriteBytes(File(), c.raw);
    else
      test::WriteFss2File(File(), records, c.fields);
    EXPECT_EQ(Load(File()).outcome, Outcome::Refused) << c.what;
    ASSERT_EQ(ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
    EXPECT_EQ(ui.LastMessage().title, "Ошибка");
    EXPECT_EQ(ui.LastMessage().text, std::string("Ошибка при открытии файла ") + kFileName) << c.what;
  }

  // A missing file, and a file another program has opened for itself alone.
  ui.messages.clear();
  Load(File("PR99000000000.dbf"));
  EXPECT_EQ(ui.LastMessage().text, "Ошибка при открытии файла PR99000000000.dbf");
  test::WriteFss2File(File(), records);
  DbfTable holder;
  holder.SetDatabaseName(files.Path().string());
  holder.SetTableName(kFileName);
  holder.SetExclusive(true);
  holder.Open();
  EXPECT_EQ(Load(File()).outcome, Outcome::Refused);
  EXPECT_EQ(ui.LastMessage().text, std::string("Ошибка при открытии файла ") + kFileName);
  holder.Close();

  EXPECT_TRUE(ui.errorLists.empty());
  EXPECT_EQ(CountConfirmed(), 0);
  // A narrow N_PP (read as a small integer) is a whole number all the same.
  EXPECT_EQ(Load(std::vector<Fss2Record>{}).outcome, Outcome::Done);
  test::WriteFss2File(File(), records, replaced("N_PP", "N_PP;N;4;0"));
  EXPECT_EQ(Load(File()).outcome, Outcome::Done);
  EXPECT_EQ(CountConfirmed(), 2);
}

// A database error on the 30th record, a case another user holds, a number
// that cannot be read on the 3rd: the error's text, nothing of the file kept.
TEST_F(LoadFss2Test, AnErrorInTheMiddleKeepsNothingOfTheFile) {
  const auto records = AddCases(40);
  fb::ScriptRunner(write).Run(
      "create exception check_refused 'confirmation refused for this case'@"
      "create trigger medp_refuse for medp active before update as\n"
      "begin\n"
      "  if (new.id = " +
      std::to_string(records[29].nPp) +
      " and new.fss_check = 1) then exception check_refused;\n"
      "end@"
      "commit@");
  EXPECT_EQ(Load(records).outcome, Outcome::Failed);
  EXPECT_EQ(ui.LastMessage().title, "Ошибка");
  EXPECT_NE(ui.LastMessage().text.find("confirmation refused for this case"), std::string::npos)
      << ui.LastMessage().text;
  EXPECT_EQ(CountConfirmed(), 0);
  EXPECT_FALSE(write.IsActive());
  fb::ScriptRunner(write).Run("drop trigger medp_refuse@commit@");

  {
    fb::Connection other;
    other.SetDatabaseName(module.dir.RegisterPath());
    other.Open();
    fb::Transaction holding(other, fb::TransactionKind::Write);
    fb::Query edit(holding,
                   "update medp set comments = 'правка' where id = " + std::to_string(records[20].nPp));
    edit.Execute();
    EXPECT_EQ(Load(records).outcome, Outcome::Failed);
    EXPECT_NE(ui.LastMessage().text.find("update conflicts with concurrent update"), std::string::npos)
        << ui.LastMessage().text;
    EXPECT_EQ(CountConfirmed(), 0);
    holding.Rollback();
  }

  test::WriteFss2File(File(), records);
  {
    DbfTable t;
    t.SetDatabaseName(files.Path().string());
    t.SetTableName(kFileName);
    t.Open();
    const std::size_t at = t.HeaderLength() + 2 * t.RecordLength() + t.FieldByName("N_PP").Def().offset;
    t.Close();
    std::string bytes = test::ReadBytes(File());
    bytes.replace(at, 9, "   12a45 ");
    test::WriteBytes(File(), bytes);
  }
  EXPECT_EQ(Load(File()).outcome, Outcome::Failed);
  EXPECT_NE(ui.LastMessage().text.find("Invalid numeric value in field"), std::string::npos)
      << ui.LastMessage().text;
  EXPECT_EQ(CountConfirmed(), 0);
  EXPECT_FALSE(write.IsActive());
}

// Texts wider than the register keeps them: a longer name does not agree, a
// longer comment is refused by the register rather than cut.
TEST_F(LoadFss2Test, TextsWiderThanTheRegisterKeeps) {
  auto records = AddCases(2);
  std::vector<std::string> wide = test::Fss2FieldList();
  for (std::string& f : wide) {
    if (f.rfind("FAM;", 0) == 0) f = "FAM;C;60;0";
    if (f.rfind("COMMENT;", 0) == 0) f = "COMMENT;C;300;0";
  }
  const std::string longName = std::string(45, 'X');
  records[0].fam = longName;
  test::WriteFss2File(File(), records, wide);
  EXPECT_EQ(Load(File()).outcome, Outcome::Refused);
  ASSERT_EQ(ui.errorLists.size(), 1u);
  EXPECT_EQ(ui.errorLists[0], (std::vector<std::string>{"  -  в реестре ТФОМС уникальный номер " +
                                                            std::to_string(records[0].nPp) +
                                                            " не соответствует фамилии \"" + longName + "\"",
                                                        ""}));

  records[0].fam = "ФЁДОРОВ";
  records[1].comment = std::string(260, 'c');
  test::WriteFss2File(File(), records, wide);
  EXPECT_EQ(Load(File()).outcome, Outcome::Failed);
  EXPECT_NE(ui.LastMessage().text.find("truncation"), std::string::npos) << ui.LastMessage().text;
  EXPECT_EQ(CountConfirmed(), 0);
}

TEST_F(LoadFss2Test, AskOffersFssFiles2AndACancelLoadsNothing) {
  ui.fileToOpen.reset();
  EXPECT_FALSE(AskLoadFss2(ui));
  ui.fileToOpen = File();
  const auto input = AskLoadFss2(ui);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->file, File());
  EXPECT_EQ(ui.openFileFilters, (std::vector<std::string>{"Файл ФСС (PR99000*.dbf)|PR99000*.dbf",
                                                          "Файл ФСС (PR99000*.dbf)|PR99000*.dbf"}));
}

// Another program cuts the file short while the load reads it (past what the
// first read fetched): the load breaks off with the table's error and no case
// of the file stays confirmed.
TEST_F(LoadFss2Test, AFileCutShortWhileItIsReadIsRolledBackWhole) {
  const auto records = AddCases(400);
  test::WriteFss2File(File(), records);
  ui.onProcessEvents = [&](int call) {
    if (call == 1) std::filesystem::resize_file(File(), 4096);
  };

  const WorkflowResult result = Load(File());

  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_EQ(ui.LastMessage().text, "Error on Read of file " + File());
  EXPECT_EQ(CountConfirmed(), 0);
  EXPECT_FALSE(write.IsActive());
}

}  // namespace
}  // namespace fssreg
