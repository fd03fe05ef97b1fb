/*
 * Runs "update-db", which applies an SQL script to the register, and checks the success message,
 * the failure message, a missing script and a missing argument. It then reads table t directly to
 * show that a failed script left none of its rows.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fb/Connection.h"
#include "fb/Query.h"
#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using test::RunCli;
using test::TestProgramDir;

TEST(UpdateDbCommand, AppliesAScriptOrReportsItsFailure) {
  TestProgramDir home;
  const std::string good = home.Path() + "/update_20250101.sql";
  // Statements end with '@'; the commit makes table t exist before the row goes in.
  std::ofstream(good) << "create table t (n integer)@\ncommit@\ninsert into t values (1)@\n";
  auto result = RunCli({"--home", home.Path(), "update-db", good});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "Информация: Обновление информационной базы данных прошло успешно. Сейчас программа завершит "
            "работу, запустите программу заново\n");

  const std::string bad = home.Path() + "/update_20250102.sql";
  // The first insert succeeds but the second names a missing table, so the command exits 1.
  std::ofstream(bad) << "insert into t values (2)@\ninsert into nosuch values (3)@\n";
  result = RunCli({"--home", home.Path(), "update-db", bad});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output.rfind("Ошибка: Программе не удалось обновить версию базы данных", 0), 0u)
      << result.output;

  // the first script's row is there, the failed script's is not
  const std::string check = home.Path() + "/update_20250103.sql";
  // Each row of t gains a copy plus 10: from 1 alone this gives 11, while a kept 2 from the failed
  // script would also give 12.
  std::ofstream(check) << "insert into t select n + 10 from t@\n";
  EXPECT_EQ(RunCli({"--home", home.Path(), "update-db", check}).exitCode, 0);
  fb::Connection connection;
  connection.SetDatabaseName(home.RegisterPath());
  connection.Open();
  fb::Transaction read(connection, fb::TransactionKind::Read);
  fb::Query rows(read, "select list(n) from (select n from t order by n)");
  rows.Open();
  // "1,11" shows that the row 2 of the failed script was rolled back.
  EXPECT_EQ(rows.FieldAt(0).AsText(), "1,11");
}

TEST(UpdateDbCommand, RefusesAMissingScript) {
  TestProgramDir home;
  const auto result = RunCli({"--home", home.Path(), "update-db", home.Path() + "/update_none.sql"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("не найден"), std::string::npos) << result.output;
  // Without a script path the command exits with 2.
  EXPECT_EQ(RunCli({"--home", home.Path(), "update-db"}).exitCode, 2);
}

}  // namespace
}  // namespace fssreg
