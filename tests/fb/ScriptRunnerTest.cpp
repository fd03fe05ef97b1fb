/*
 * Tests the script runner against a live register database. Each test runs a script through a
 * ScriptRunner bound to the fixture's write transaction, then reads back what was committed
 * through a separate read transaction. The cases cover SET TERM, terminators hidden in quotes and
 * comments, COMMIT and ROLLBACK inside a script, and AUTODDL. They also cover failures that stop
 * the run with the server's text, scripts refused before any statement runs, and files in the
 * Windows code page. SetUp creates and commits table s, so every test starts from an empty
 * committed table.
 */
#include "fb/ScriptRunner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"
#include "util/CodePage.h"

namespace fssreg::fb {
namespace {

// Every runner in a test shares the fixture's write transaction, so work a script leaves
// uncommitted is still pending when the test checks it.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetDatabaseName(reg.Path());
    db.Open();
    // The trailing commit makes the table visible to the read transactions that Committed opens.
    ScriptRunner(write).Run("create table s (id integer, v varchar(60))@ commit@");
  }
  // The rows of s that another transaction sees (committed work only).
  std::vector<std::string> Committed() {
    // A new read transaction on each call, so only work that write has committed shows up.
    Transaction read(db, TransactionKind::Read);
    Query q(read, "select v from s order by id");
    std::vector<std::string> out;
    for (q.Open(); !q.Eof(); q.Next()) out.push_back(q.FieldAt(0).AsText());
    return out;
  }
  // Returns the DbError text of a failing run; a script that runs to its end is recorded as a test
  // failure and yields an empty string.
  std::string RunExpectingError(const std::string& script) {
    try {
      ScriptRunner(write).Run(script);
    } catch (const DbError& e) {
      return e.what();
    }
    ADD_FAILURE() << "no error for: " << script;
    return {};
  }

  // Members are built in declaration order, so db exists before write is constructed over it, and
  // write is destroyed first.
  test::TestRegister reg;
  Connection db;
  Transaction write{db, TransactionKind::Write};
};

// SET TERM is recognised in either case, with extra spaces and a comment between its words. While
// ^ ends statements, the semicolons stay inside the procedure's body, and set term ; ^ switches
// back before the plain statements. The procedure returns a + 1, so p(41) inserts 42.
TEST_F(ScriptRunnerTest, SetTermLetsAProcedureBodyHoldSemicolons) {
  ScriptRunner runner(write);
  runner.Run(R"(
    SET  TERM /* new */ ^ @
    create procedure p (a integer) returns (b integer) as
    begin
      b = a + 1;
      suspend;
    end^
    set term ; ^
    commit;
    insert into s (id, v) select 1, b from p(41);
    commit;)");
  EXPECT_EQ(Committed(), (std::vector<std::string>{"42"}));
}

// Every @ here sits where it must not end a statement: inside a literal with doubled quotes
// ('a@b;''@''' holds a@b;'@'), in a line comment, in a block comment, in a line comment inside a
// statement, and after the last commit. The quoted name "S" reaches table s because Firebird
// stores unquoted names in upper case.
TEST_F(ScriptRunnerTest, TerminatorInsideQuotesAndCommentsDoesNotEndAStatement) {
  ScriptRunner(write).Run(
      "insert into s values (1, 'a@b;''@''')@\n"
      "-- a comment @ with the terminator\n"
      "insert into s /* @ */ values (2, 'c' -- @\n)@\n"
      "insert into \"S\" values (3, 'ё@')@\n"
      "commit@\n"
      "/* trailing comment @ */ -- and another\n");
  EXPECT_EQ(Committed(), (std::vector<std::string>{"a@b;'@'", "c", "ё@"}));
}

// The failing second statement stops the run, so the third is never sent, and the exception
// carries the server's text naming the missing table.
TEST_F(ScriptRunnerTest, FailureStopsTheRunWithTheServersText) {
  const std::string error = RunExpectingError(
      "insert into s values (1, 'first')@\n"
      "insert into no_table values (2)@\n"
      "insert into s values (3, 'never')@\n");
  EXPECT_NE(error.find("NO_TABLE"), std::string::npos) << error;
  EXPECT_TRUE(write.IsActive());  // the first insert waits for the caller's decision
  write.Rollback();
  EXPECT_TRUE(Committed().empty());
}

// COMMIT WORK is recognised with a comment and a line break between its words. It commits 'kept',
// and the later failure leaves only 'lost' pending for the rollback to drop.
TEST_F(ScriptRunnerTest, CommitInsideTheScriptKeepsWorkBeforeIt) {
  RunExpectingError(
      "insert into s values (1, 'kept')@\n"
      "COMMIT -- what came before stays\n WORK@\n"
      "insert into s values (2, 'lost')@\n"
      "insert into no_table values (2)@\n");
  write.Rollback();
  EXPECT_EQ(Committed(), (std::vector<std::string>{"kept"}));
}

// The script's own rollback discards 'dropped' before 'stays' is inserted and committed.
TEST_F(ScriptRunnerTest, RollbackInsideTheScriptDropsWorkBeforeIt) {
  ScriptRunner(write).Run(
      "insert into s values (1, 'dropped')@ rollback@ insert into s values (2, 'stays')@ commit@");
  EXPECT_EQ(Committed(), (std::vector<std::string>{"stays"}));
}

TEST_F(ScriptRunnerTest, UnterminatedStatementRunsNothing) {
  const std::string error = RunExpectingError(
      "insert into s values (1, 'a')@\n"
      "commit@\n"
      "insert into s values (2, 'b')\n");
  EXPECT_NE(error.find("Unterminated statement at line 3"), std::string::npos) << error;
  EXPECT_TRUE(Committed().empty());
  // An open quote, an open comment and a SET TERM with no new terminator are refused the same way,
  // each with its own message.
  EXPECT_NE(RunExpectingError("insert into s values (1, 'open quote)@").find("Unterminated quoted text"),
            std::string::npos);
  EXPECT_NE(RunExpectingError("commit@ /* open comment").find("Unterminated comment"), std::string::npos);
  EXPECT_NE(RunExpectingError("insert into s values (1, 'a')@ set term@").find("SET TERM needs"),
            std::string::npos);
  // The insert before the incomplete SET TERM was not run either.
  EXPECT_TRUE(Committed().empty());
}

// The first script fails because the insert cannot use a table created in the same transaction.
// With set autoddl on, the create table is committed by itself, and the insert after it succeeds.
TEST_F(ScriptRunnerTest, AutoDdlCommitsEachDefinitionStatement) {
  // Without AUTODDL the new table is unknown to the insert in the same transaction.
  RunExpectingError("create table a1 (x integer)@ insert into a1 values (1)@");
  // Drops the failed script's pending work before write is used again.
  write.Rollback();
  ScriptRunner(write).Run("set autoddl on@ create table a2 (x integer)@ insert into a2 values (1)@ commit@");
  Transaction read(db, TransactionKind::Read);
  Query q(read, "select count(*) from a2");
  q.Open();
  EXPECT_EQ(q.FieldAt(0).AsInt(), 1);
}

TEST_F(ScriptRunnerTest, FileIsReadInTheWindowsCodePage) {
  const std::string path = reg.Dir().File("update_20990101.sql");
  // Written in binary as Windows-1251 bytes, so RunFile must convert from that code page for the
  // value to come back equal to its UTF-8 source.
  std::ofstream(path, std::ios::binary) << Utf8ToCp1251("insert into s values (1, 'Щука ёлка')@\ncommit@\n");
  ScriptRunner(write).RunFile(path);
  EXPECT_EQ(Committed(), (std::vector<std::string>{"Щука ёлка"}));
  // A file that does not exist is reported as a DbError.
  EXPECT_THROW(ScriptRunner(write).RunFile(reg.Dir().File("missing.sql")), DbError);
}

}  // namespace
}  // namespace fssreg::fb
