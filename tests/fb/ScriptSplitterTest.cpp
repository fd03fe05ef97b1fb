/*
 * Tests the splitting layer that needs no database. SplitScript turns script text into statements
 * with their starting lines. ScriptWords reduces a statement to its words, and ScriptTextOfFile
 * turns a file's bytes into script text or refuses them.
 */
#include "fb/ScriptSplitter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace fssreg::fb {
namespace {

TEST(ScriptSplitter, StatementsEndAtTheTerminatorOutsideCommentsAndQuotes) {
  const auto statements = SplitScript(
      "-- header @ comment\n"
      "create table t (v varchar(9))@\n"
      "/* @ */ insert into t values ('a@b')@ insert into \"T\" values ('it''s')@\n"
      "set term ^ @\n"
      "create procedure p as begin\n  exit;\nend^\n"
      "set term @ ^\n"
      "commit@");
  // The two SET TERM lines change the terminator but yield no statement, so seven terminated
  // pieces give five statements.
  ASSERT_EQ(statements.size(), 5u);
  EXPECT_EQ(statements[0].text, "create table t (v varchar(9))");
  EXPECT_EQ(statements[0].line, 2);
  EXPECT_EQ(statements[1].text, "insert into t values ('a@b')");
  EXPECT_EQ(statements[1].line, 3);
  EXPECT_EQ(statements[2].text, "insert into \"T\" values ('it''s')");
  EXPECT_EQ(statements[3].text, "create procedure p as begin\n  exit;\nend");
  EXPECT_EQ(statements[3].line, 5);
  EXPECT_EQ(statements[4].text, "commit");
  EXPECT_EQ(statements[4].line, 9);
  // Comments of both kinds vanish, and any whitespace, including a line break, separates words.
  EXPECT_EQ(ScriptWords("set /* x */ autoddl -- y\n on"), (std::vector<std::string>{"set", "autoddl", "on"}));
}

// Splitting takes time in proportion to the script: a statement of a few
// megabytes (as a damaged or hostile file may hold) is split at once.
TEST(ScriptSplitter, ALongStatementIsSplitInTimeProportionalToItsLength) {
  const std::string script = "/* c */\n-- c\nselect " + std::string(4 << 20, 'x') + " from t@";
  const auto start = std::chrono::steady_clock::now();
  const auto statements = SplitScript(script);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(statements[0].line, 3);
  // A generous bound that fails only when splitting time grows much faster than the text.
  EXPECT_LT(seconds, 20.0);
}

TEST(ScriptSplitter, FileBytesWithANulOrInUtf8AreRefused) {
  // Bytes that are not UTF-8 are read as the single-byte code page and come back as the UTF-8 text
  // shown; the ASCII part is unchanged.
  EXPECT_EQ(ScriptTextOfFile("select 1 from rdb$database@\n\xD9\xF3\xEA\xE0@", "u.sql"),
            "select 1 from rdb$database@\nЩука@");
  try {
    ScriptTextOfFile(std::string("commit@\ncommit@\0", 17), "u.sql");
    FAIL();
  } catch (const ScriptFileError& e) {
    EXPECT_STREQ(e.what(), "Скрипт \"u.sql\" содержит нулевой байт (строка 2): он не может быть выполнен");
  }
  // Text that is already UTF-8 is refused too.
  EXPECT_THROW(ScriptTextOfFile("insert into t values ('Щука')@", "u.sql"), ScriptFileError);
}

}  // namespace
}  // namespace fssreg::fb
