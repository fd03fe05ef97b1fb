/*
 * The tests drive the database-update menu item end to end. A script is stored in the Windows code
 * page and chosen through a scripted dialog. It then runs against a register opened by StartUp,
 * and its result is shown as one message box. Each case checks the outcome, whether the program
 * must end, the message, and the rows of table t afterwards. PendingInsert leaves another
 * command's uncommitted work in the shared write transaction. The tests can then see that a run
 * rolls that work back and that a cancel leaves it pending.
 */
#include "admin/UpdateDb.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/StartUp.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestProgramDir.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

using test::ScriptedUi;
using test::TestProgramDir;

// The warning that opens every failed run's message; the details of what failed follow it after
// "\n\r".
const std::string kFailed =
    "Программе не удалось обновить версию базы данных, при условии что в действительности база была успешно "
    "обновлена. Обратитесь к специалисту, т.к. дальнейшее обновление базы данных может привести к ее порче";
// The one message a successful run shows, with the Information icon.
const std::string kUpdated =
    "Обновление информационной базы данных прошло успешно. Сейчас программа завершит работу, запустите "
    "программу заново";

// The values of column n of table t, read through a connection of its own.
std::vector<int64_t> TableT(const std::string& path) {
  // Because this is not the data module's connection, work still uncommitted in dm_.FSS_t_write is
  // not counted: CancelChangesNothing sees 99 only after committing it.
  fb::Connection connection;
  connection.SetDatabaseName(path);
  connection.Open();
  fb::Transaction read(connection, fb::TransactionKind::Read);
  fb::Query q(read, "select n from t order by n");
  q.Open();
  std::vector<int64_t> values;
  // Rows come back ordered by n, so each case lists its expected values in ascending order.
  for (int i = 0; i < q.RecordCount(); ++i) values.push_back(q.Cell(i, 0).AsInt());
  return values;
}

class UpdateDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Table t exists before StartUp opens the register for dm_; "@" ends each statement here as in
    // the scripts.
    home_.RunSql("create table t (n integer)@");
    ASSERT_TRUE(StartUp(dm_, home_.Path(), ui_));
  }
  void ChooseScript(const std::string& utf8) {
    const std::string path = home_.Path() + "/update_20250101.sql";
    // Binary mode and trunc give the exact CP1251 bytes, replacing the script of an earlier loop
    // case that used the same name; the name matches the dialog's update_*.sql filter.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Utf8ToCp1251(utf8);
    ui_.fileToOpen = path;
  }
  // The menu item's steps: the dialog, the run, the result shown.
  Outcome Update() {
    // No input means the dialog was cancelled: nothing runs and no message is shown.
    const auto input = AskUpdateDb(ui_);
    if (!input) return Outcome::Cancelled;
    result_ = RunUpdateDb(dm_, ui_, *input);
    ShowResult(ui_, result_);
    return result_.outcome;
  }
  // Leaves uncommitted work of another command in the write transaction.
  void PendingInsert(int n) {
    // The insert is executed inside the write transaction but never committed, so it is still
    // pending when the update starts.
    dm_.FSS_t_write.Start();
    fb::Query insert(dm_.FSS_t_write, "insert into t (n) values (:n)");
    insert.SetParam("n", n);
    insert.Execute();
  }

  TestProgramDir home_;
  TDM dm_;
  ScriptedUi ui_;
  WorkflowResult result_;
};

// One script with the outcome it must give and the values of t afterwards, ascending.
struct ScriptCase {
  const char* name;
  const char* script;
  Outcome result;
  std::vector<int64_t> rowsAfter;
};

TEST_F(UpdateDbTest, OutcomesOfScripts) {
  // Nothing committed survives a failure unless the script committed it itself: "second statement
  // fails" leaves {}, "commit between" keeps 1. In the terminator case, char_length('a@b') is 3,
  // which shows that '@' inside quotes ended nothing while ^ was the terminator.
  const ScriptCase cases[] = {
      {"whole script", "insert into t values (1)@\ninsert into t values (2)@\n", Outcome::Done, {1, 2}},
      {"second statement fails",
       "insert into t values (1)@\ninsert into nosuch values (2)@\n",
       Outcome::Failed,
       {}},
      {"commit between",
       "insert into t values (1)@\ncommit@\ninsert into nosuch values (2)@\n",
       Outcome::Failed,
       {1}},
      {"statements after the failure do not run",
       "insert into t values (1)@\ncommit@\ninsert into t values ('x')@\ninsert into t values "
       "(3)@\ncommit@\n",
       Outcome::Failed,
       {1}},
      {"unterminated last statement",
       "insert into t values (1)@\ninsert into t values (2)\n",
       Outcome::Failed,
       {}},
      {"terminator changed and text with '@'",
       "set term ^ @\ninsert into t values (char_length('a@b'))^\nset term @ ^\ninsert into t values (4)@\n",
       Outcome::Done,
       {3, 4}},
      {"definition committed by the script",
       "create table t2 (x integer)@\ncommit@\ninsert into t2 values (1)@\ninsert into t values (5)@\n",
       Outcome::Done,
       {5}},
  };
  // Each case starts from an empty t and no messages, so the rows and the single message come from
  // that script alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    home_.RunSql("delete from t@");
    ui_.messages.clear();
    ChooseScript(c.script);
    EXPECT_EQ(Update(), c.result);
    // Done or Failed, a run that started ends the program and leaves no write transaction open.
    EXPECT_TRUE(ProgramMustEnd(result_));
    EXPECT_FALSE(dm_.FSS_t_write.IsActive());
    ASSERT_EQ(ui_.messages.size(), 1u);
    if (c.result == Outcome::Done) {
      EXPECT_EQ(ui_.LastMessage().icon, MessageIcon::Information);
      EXPECT_EQ(ui_.LastMessage().title, "Информация");
      EXPECT_EQ(ui_.LastMessage().text, kUpdated);
    } else {
      EXPECT_EQ(ui_.LastMessage().icon, MessageIcon::Error);
      EXPECT_EQ(ui_.LastMessage().title, "Ошибка");
      // The system's warning, then what failed below it.
      EXPECT_EQ(ui_.LastMessage().text.rfind(kFailed + "\n\r", 0), 0u) << ui_.LastMessage().text;
    }
    EXPECT_EQ(TableT(home_.RegisterPath()), c.rowsAfter);
  }
  // The filter is checked once after the loop, as "description|pattern".
  EXPECT_EQ(ui_.openFileFilters.front(), "Файл обновлений (update_YYYYMMDD.sql)|update_*.sql");
}

TEST_F(UpdateDbTest, PendingWorkIsRolledBackFirst) {
  // The pending 99 must be gone afterwards, rolled back before the script's own insert of 1 was
  // committed.
  PendingInsert(99);
  ChooseScript("insert into t values (1)@\n");
  EXPECT_EQ(Update(), Outcome::Done);
  EXPECT_EQ(TableT(home_.RegisterPath()), (std::vector<int64_t>{1}));
}

TEST_F(UpdateDbTest, PendingWorkIsRolledBackWhenTheScriptFails) {
  PendingInsert(99);
  // Even when the script fails, the pending 99 is rolled back, so t ends empty.
  ChooseScript("insert into nosuch values (1)@\n");
  EXPECT_EQ(Update(), Outcome::Failed);
  EXPECT_EQ(TableT(home_.RegisterPath()), std::vector<int64_t>{});
}

TEST_F(UpdateDbTest, CancelChangesNothing) {
  PendingInsert(99);
  // With no file to open, the scripted dialog acts as cancelled.
  ui_.fileToOpen.reset();
  EXPECT_EQ(Update(), Outcome::Cancelled);

  EXPECT_TRUE(ui_.messages.empty());
  // the other command's work is still pending, neither committed nor rolled back
  EXPECT_TRUE(dm_.FSS_t_write.IsActive());
  // Committing here proves the pending row survived the cancel untouched.
  dm_.FSS_t_write.Commit();
  EXPECT_EQ(TableT(home_.RegisterPath()), (std::vector<int64_t>{99}));
}

// What failed and why is named below the warning: the line of the failed statement and the database's text.
TEST_F(UpdateDbTest, AFailureNamesTheStatementLineAndTheDatabaseText) {
  ChooseScript("insert into t values (1)@\n\n-- the third statement\ninsert into nosuch values (2)@\n");
  EXPECT_EQ(Update(), Outcome::Failed);
  const std::string& text = ui_.LastMessage().text;
  EXPECT_NE(text.find("\n\rСтрока 4: "), std::string::npos) << text;
  // The database reports the table's name in upper case.
  EXPECT_NE(text.find("NOSUCH"), std::string::npos) << text;
}

// Scripts that cannot be run at all are refused before anything runs, and the program goes on.
TEST_F(UpdateDbTest, ScriptsWithANulByteOrInUtf8AreRefusedBeforeAnythingRuns) {
  // Raw bytes are written unconverted; the explicit length 36 in the first case keeps the NUL and
  // the text after it, which a C string would cut off.
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"NUL inside a statement", std::string("update t set n=2 where n=1\0 or 1=1@\n", 36), "нулевой байт"},
      {"UTF-8 with Cyrillic", "insert into t values (char_length('Привет'))@\n", "UTF-8"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFinsert into t values (1)@\n", "UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // t holds 1 before each case, so an unchanged {1} afterwards shows that nothing ran.
    home_.RunSql("delete from t@insert into t values (1)@");
    ui_.messages.clear();
    const std::string path = home_.Path() + "/update_20250102.sql";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    ui_.fileToOpen = path;
    EXPECT_EQ(Update(), Outcome::Refused);
    // Unlike a run, a refusal lets the program go on.
    EXPECT_FALSE(ProgramMustEnd(result_));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.LastMessage().icon, MessageIcon::Error);
    EXPECT_NE(ui_.LastMessage().text.find(c.says), std::string::npos) << ui_.LastMessage().text;
    EXPECT_EQ(TableT(home_.RegisterPath()), (std::vector<int64_t>{1}));
  }
}

// A script in the Windows code page with Cyrillic text runs as before.
TEST_F(UpdateDbTest, AScriptInTheWindowsCodePageWithCyrillicRuns) {
  // 'Привет, мир' is 11 characters and one byte each in CP1251, so the stored length is 11.
  ChooseScript("insert into t values (char_length('Привет, мир'))@\n");
  EXPECT_EQ(Update(), Outcome::Done);
  EXPECT_EQ(TableT(home_.RegisterPath()), (std::vector<int64_t>{11}));
}

}  // namespace
}  // namespace fssreg
