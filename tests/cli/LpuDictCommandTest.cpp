#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/FssXmlBuilder.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// A TFOMS program directory whose FSS file names an organisation the register does not know.
class LpuDictCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(test::BinDir() / "fss.xtr", dir_.Path() + "/fss.xtr");
    dir_.RunSql(
        "insert into lpu (lpu_id, name, fname, ogrn) values (1, 'ГКБ №1', 'Городская больница №1', "
        "'1027700000001')@"
        "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@");
    test::RegisterFixture insured(polis_.Path().string());
    insured.polis.push_back({"Горный", "Иван", "Иванович", "02.01.1970", "C1", "С", "АБ", "7700"});
    insured.contracts = {{"C1", "01"}};
    insured.Write();
    dir_.WriteIni("[Options]\nFSSDb=" + dir_.RegisterPath() +
                  "\nRunMode=TFOMS\nPolis=" + polis_.Path().string() + "\n");
  }

  test::CliResult Load() {
    const test::FssCase c{"Горный", "Иван",  "Иванович", "19700102", "20130301", "20130302",
                          "S72.0",  "45 04", "123456",   "20050607", "ОВД",      "Больница на горе"};
    return RunCli(
        {"--home", dir_.Path(), "load-fss1", test::WriteFssXml(files_.File("9900_20130301.xml"), {c})});
  }
  test::CliResult Dict(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.Path(), "lpu-dict"});
    return RunCli(args);
  }

  test::TestProgramDir dir_;
  test::TempDir files_;
  test::TempDir polis_;
};

TEST_F(LpuDictCommand, ListsAndFillsTheDictionaryTheNextLoadUses) {
  EXPECT_EQ(Load().exitCode, 1);  // the organisation is unknown: the load adds its name
  const std::string file = dir_.Path() + "/LPU_dictionary.dbf";
  const test::CliResult list = Dict({});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.output,
            "Словарь организаций: " + file + "\nNAME=Больница на горе | ID= | LPU=(код не заполнен)\n");

  const test::CliResult refused = Dict({"--set", "больница на горе=7"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.output, "Ошибка: Организации с кодом \"7\" нет в регистре: код не записан в словарь\n");

  const test::CliResult set = Dict({"--set", "больница на горе=1"});
  EXPECT_EQ(set.exitCode, 0) << set.output;
  EXPECT_EQ(set.output, "Словарь организаций: " + file + "\nNAME=Больница на горе | ID=1 | LPU=ГКБ №1\n");

  const test::CliResult load = Load();
  EXPECT_EQ(load.exitCode, 0) << load.output;
  EXPECT_EQ(load.output, "Информация: Успешно загружено!\n");
}

TEST_F(LpuDictCommand, WrongUsageExitsTwo) {
  EXPECT_EQ(Dict({"--set", "без знака равенства"}).exitCode, 2);
  EXPECT_EQ(Dict({"файл.dbf"}).exitCode, 2);
}

}  // namespace
}  // namespace fssreg
