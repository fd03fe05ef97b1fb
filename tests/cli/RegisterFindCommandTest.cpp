/*
 * Checks "register-find", which looks a person up by name and birth date in the DBF register of
 * insured people that FSS.ini's Polis option points to. It prints the table, the policy and the
 * insurer's codes, or explains why nothing was found. SetUp writes polis, archive and contract
 * tables; the tests then cover a hit, a miss, a person whose contract has no insurer, an archived
 * person and a missing index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/CliRun.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

using test::RunCli;

class RegisterFindCommandTest : public testing::Test {
 protected:
  // Ivanov's contract C1 has a row in contracts and Petrov's C9 has none; Sidorov is only in the
  // archive. FSS.ini is written with CR LF line ends.
  void SetUp() override {
    std::filesystem::create_directory(home.Path() / "register");
    reg.polis = {{"Иванов", "Иван", "Иванович", "05.03.1980", "C1", "Э", "", "", "7700000001"},
                 {"Петров", "Пётр", "Петрович", "07.07.1977", "C9", "С", "АБ", "123"}};
    reg.archive = {{"Сидоров", "Сидор", "Сидорович", "02.02.1962", "01.06.2016", "C1", "С", "ВГ", "456"}};
    reg.contracts = {{"C1", "01"}};
    reg.Write();
    std::ofstream(home.File("FSS.ini")) << "[Options]\r\nPolis=" << reg.Dir() << "\r\n";
  }

  test::TempDir home;
  // reg is built from home's path, so it must stay declared after home.
  test::RegisterFixture reg{(home.Path() / "register").string()};
};

TEST_F(RegisterFindCommandTest, PrintsThePolicyAndTheInsurer) {
  const auto r =
      RunCli({"--home", home.Path().string(), "register-find", "ИВАНОВ", "иван", "Иванович", "05.03.1980"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // "Series: \n" checks that the empty series prints as nothing up to the line end.
  for (const char* line :
       {"Table: polis.dbf (record 1)", "Records scanned: 1", "Contract: C1", "Policy kind: Э", "Series: \n",
        "Number: 7700000001", "compcode: 01", "SMO code: 2778"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

TEST_F(RegisterFindCommandTest, ExplainsWhyNothingWasFound) {
  struct Case {
    std::vector<std::string> person;
    const char* expected;
  };
  // Ivanov with a birth date one day off is not found, and Petrov is found but his contract C9 has
  // no row in contracts, so no insurer; both exit 1.
  const Case cases[] = {
      {{"Иванов", "Иван", "Иванович", "06.03.1980"},
       "Not found: Иванов Иван Иванович не найден в базе застрахованных"},
      {{"Петров", "Пётр", "Петрович", "07.07.1977"},
       "No insurer: Петров Пётр Петрович не установлена страховая компания"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--home", home.Path().string(), "register-find"};
    args.insert(args.end(), c.person.begin(), c.person.end());
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
  }
  // A person held only in archive.dbf is still found, and the output names that table.
  const auto archived = RunCli(
      {"--home", home.Path().string(), "register-find", "Сидоров", "Сидор", "Сидорович", "02.02.1962"});
  EXPECT_EQ(archived.exitCode, 0) << archived.output;
  EXPECT_NE(archived.output.find("Table: archive.dbf"), std::string::npos) << archived.output;
  EXPECT_NE(archived.output.find("Number: 456"), std::string::npos) << archived.output;
}

TEST_F(RegisterFindCommandTest, MissingIndexIsAnError) {
  // Without the polis index file the search fails with exit 1 and names the missing file.
  std::filesystem::remove(reg.File("polisfioy.ntx"));
  const auto r =
      RunCli({"--home", home.Path().string(), "register-find", "Иванов", "Иван", "Иванович", "05.03.1980"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("Cannot find file " + reg.File("polisfioy.ntx")), std::string::npos) << r.output;
}

}  // namespace
}  // namespace fssreg
