/*
 * Runs `load-fss1` on XML files built from FssCase records, against a program directory with a
 * register database, one hospital and one insurer, and a separate insured-persons register. SetUp
 * fills both and writes a settings file naming the database path, the TFOMS run mode and the
 * insured register path. `LoadFile` writes the XML under a chosen file name and runs the load. The
 * tests follow a load into `list`, check the error block for a refused person, check an
 * organisation name filled in through `lpu-dict`, and check file name checks and usage.
 */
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

// fssreg-cli load-fss1 on a program directory with a register database and an
// insured-persons register.
class LoadFss1Command : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program directory gets a copy of fss.xtr from the test binaries' folder.
    fs::copy_file(test::BinDir() / "fss.xtr", dir_.Path() + "/fss.xtr");
    dir_.RunSql(
        "insert into lpu (lpu_id, name, fname, ogrn) values (1, 'ГКБ №1', 'Городская больница №1', "
        "'1027700000001')@"
        "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@");
    // Two insured persons differ only in surname and share contract C1 and the document series and
    // number АБ 7700, which the list later shows.
    test::RegisterFixture insured(polis_.Path().string());
    for (const char* fam : {"Иванов", "Петров"})
      insured.polis.push_back({fam, "Иван", "Иванович", "02.01.1970", "C1", "С", "АБ", "7700"});
    insured.contracts = {{"C1", "01"}};
    insured.Write();
    dir_.WriteIni("[Options]\nFSSDb=" + dir_.RegisterPath() +
                  "\nRunMode=TFOMS\nPolis=" + polis_.Path().string() + "\n");
  }

  // WriteFssXml returns the path it wrote, which becomes the load's only argument.
  test::CliResult LoadFile(const std::string& name, const std::vector<test::FssCase>& cases) {
    return RunCli({"--home", dir_.Path(), "load-fss1", test::WriteFssXml(files_.File(name), cases)});
  }

  test::TestProgramDir dir_;
  test::TempDir files_;
  test::TempDir polis_;
};

// Every field but the surname is fixed. The birth date 19700102 is the same day as the register's
// 02.01.1970.
test::FssCase Case(const std::string& fam) {
  return {fam,     "Иван",  "Иванович", "19700102", "20130301", "20130302",
          "S72.0", "45 04", "123456",   "20050607", "ОВД",      "ГКБ №1"};
}

TEST_F(LoadFss1Command, LoadsTheFileAndTheListShowsItsPersonsAndCases) {
  // The surnames are given in two cases, and the list below expects both in upper case.
  const test::CliResult run = LoadFile("9900_20130301.xml", {Case("ИВАНОВ"), Case("Петров")});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "Информация: Успешно загружено!\n");

  // The list is asked for the month of the cases' dates, and it must count two persons.
  const test::CliResult list = RunCli({"--home", dir_.Path(), "list", "--year", "2013", "--month", "3"});
  EXPECT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("Enter_fss: 2\n"), std::string::npos) << list.output;
  for (const char* expected : {"ИВАНОВ", "ПЕТРОВ", "АБ 7700", "S72.0", "ГКБ №1", "02.03.2013"})
    EXPECT_NE(list.output.find(expected), std::string::npos) << expected << "\n" << list.output;
}

TEST_F(LoadFss1Command, PrintsTheErrorListAndExitsOneWhenAPersonIsRefused) {
  // A person with an empty surname makes the whole load exit with 1, and its error block is headed
  // by the name and patronymic only.
  const test::CliResult run = LoadFile("9900_20130301.xml", {Case(""), Case("Петров")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("---------  Иван.Иванович. ---------\n  -   не заполнена фамилия\n"),
            std::string::npos)
      << run.output;
}

// The organisation dictionary is filled in with fssreg-cli, not a DBF editor.
TEST_F(LoadFss1Command, AnOrganisationIdFilledInWithLpuDictResolvesTheNextLoad) {
  test::FssCase c = Case("Иванов");
  c.monaim = "Больница на горе";
  // The first load fails, but it records the unknown hospital name for `lpu-dict` to fill in.
  EXPECT_EQ(LoadFile("9900_20130301.xml", {c}).exitCode, 1);  // unknown: the load adds the name
  const test::CliResult set = RunCli({"--home", dir_.Path(), "lpu-dict", "--set", "Больница на горе=1"});
  EXPECT_EQ(set.exitCode, 0) << set.output;
  const test::CliResult run = LoadFile("9900_20130301.xml", {c});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "Информация: Успешно загружено!\n");
}

TEST_F(LoadFss1Command, RefusesAWronglyNamedFileAndNeedsOneFile) {
  // A date part with only year and month does not match the expected file name format.
  const test::CliResult run = LoadFile("9900_201303.xml", {Case("Иванов")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Ошибка: Имя файла 9900_201303.xml не соответствует формату\n");
  // Without a file the command is wrong usage, exit code 2.
  EXPECT_EQ(RunCli({"--home", dir_.Path(), "load-fss1"}).exitCode, 2);
}

}  // namespace
}  // namespace fssreg
