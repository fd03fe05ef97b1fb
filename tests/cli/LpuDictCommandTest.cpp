/*
 * Runs the "lpu-dict" command as a separate process against a TFOMS program directory and checks
 * its listing, its refusal of an id that the lpu table lacks, and its usage errors. SetUp puts lpu
 * 1 into the register and writes a DBF dictionary holding one name with no id. Dict puts the home
 * and command arguments in front of the given ones, and Listing builds the exact expected output
 * for a given ID and LPU column.
 */
#include <gtest/gtest.h>

#include "core/LpuTables.h"
#include "dbf/DbfTable.h"
#include "fixtures/CliRun.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using test::RunCli;

// A TFOMS program directory whose dictionary holds a name a load could not resolve.
class LpuDictCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.RunSql("insert into lpu (lpu_id, name, fname) values (1, 'ГКБ №1', 'Городская больница №1')@");
    DbfTable table;
    test::CreateTable(table, dir_.Path(), kLpuDictionaryFile, kLpuDictionaryFields);
    table.Close();
    // The created table is closed, then bound to the dictionary file before Open, so the appended
    // row goes into that file.
    BindLpuTable(table, dir_.Path(), kLpuDictionaryFile);
    table.Open();
    table.Append();
    table.FieldByName(kLpuNameField).SetText("Больница на горе");
    table.Post();
  }
  test::CliResult Dict(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.Path(), "lpu-dict"});
    return RunCli(args);
  }
  std::string Listing(const std::string& id, const std::string& lpu) {
    return "Словарь организаций: " + dir_.Path() + "/" + kLpuDictionaryFile +
           "\nNAME=Больница на горе | ID=" + id + " | LPU=" + lpu + "\n";
  }

  test::TestProgramDir dir_;
};

TEST_F(LpuDictCommand, ListsTheNamesAndFillsInIdsOfTheRegisterOnly) {
  const test::CliResult list = Dict({});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output, Listing("", "(код не заполнен)"));

  // The name is given in lower case against the stored capitalised one, so the match ignores case;
  // id 7 has no row in lpu, so the command exits 1 and writes nothing.
  const test::CliResult refused = Dict({"--set", "больница на горе=7"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.output, "Ошибка: Организации с кодом \"7\" нет в регистре: код не записан в словарь\n");

  // Id 1 exists in lpu, so the listing now shows ID=1 and that organisation's name in place of the
  // "not filled" text.
  const test::CliResult set = Dict({"--set", "больница на горе=1"});
  EXPECT_EQ(set.exitCode, 0) << set.output;
  EXPECT_EQ(set.output, Listing("1", "ГКБ №1"));
}

TEST_F(LpuDictCommand, WrongUsageExitsTwo) {
  // A --set value without '=' and a stray positional argument are both usage errors, which exit
  // with 2.
  EXPECT_EQ(Dict({"--set", "без знака равенства"}).exitCode, 2);
  EXPECT_EQ(Dict({"файл.dbf"}).exitCode, 2);
}

}  // namespace
}  // namespace fssreg
