/*
 * Runs "print-register" on the TFOMS period rows and checks the case count and the total row for
 * each filter, the order of the given persons, and that usage errors and a missing template leave
 * no workbook. Each run that prints uses a fresh program directory with the templates added.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/PeriodRows.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/WorkbookReader.h"

namespace fssreg {
namespace {

using test::RunCli;
using test::TestProgramDir;

TEST(PrintRegisterCommand, PrintsThePeriodsListOrTheGivenPersons) {
  // Each run pairs extra arguments with the number of cases the report must hold for the
  // kTfomsPeriodRows data.
  const struct {
    std::vector<std::string> args;
    int cases;
  } runs[] = {
      {{"--year", "2013"}, 2},
      {{"--year", "2013", "--month", "1"}, 1},
      {{"--year", "2013", "--persons", "2,1"}, 2},
      {{"--year", "2014", "--month", "5", "--persons", "1"}, 1},
      {{"--year", "2013", "--month", "3"}, 0},
  };
  // A fresh directory for each run keeps an out.xlsx written by an earlier run from satisfying a
  // later check.
  for (const auto& run : runs) {
    const TestProgramDir home("TFOMS");
    home.RunSql(test::kTfomsPeriodRows);
    home.AddTemplates();
    const std::string out = home.Path() + "/out.xlsx";
    std::vector<std::string> args{"--home", home.Path(), "print-register", "--out", out};
    args.insert(args.end(), run.args.begin(), run.args.end());
    const auto result = RunCli(args);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Информация: Отчёт сохранён в файл " + out +
                                 ", случаев: " + std::to_string(run.cases)),
              std::string::npos)
        << result.output;
    const auto book = test::ReadWithOpenpyxl(out);
    // Cases fill the rows from 5 on, so the total row sits at 5 + cases: A7 for two cases, A5 for
    // none.
    EXPECT_EQ(book.At("A" + std::to_string(5 + run.cases)).value, "ИТОГО:") << run.args.front();
  }
}

TEST(PrintRegisterCommand, PersonsComeInTheGivenOrder) {
  const TestProgramDir home("TFOMS");
  home.RunSql(test::kTfomsPeriodRows);
  home.AddTemplates();
  const std::string out = home.Path() + "/out.xlsx";
  const auto result =
      RunCli({"--home", home.Path(), "print-register", "--year", "2013", "--persons", "2,1", "--out", out});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto book = test::ReadWithOpenpyxl(out);
  // Rows follow the order given in --persons, 2 before 1, and each name keeps a trailing space.
  EXPECT_EQ(book.At("B5").value, "Петров Пётр Петрович ");
  EXPECT_EQ(book.At("B6").value, "Иванов Иван Иванович ");
}

TEST(PrintRegisterCommand, WrongUsageAndAMissingTemplate) {
  const TestProgramDir home("TFOMS");
  home.RunSql(test::kTfomsPeriodRows);
  const std::string out = home.Path() + "/out.xlsx";
  // Runs 1 to 3 lack --out, give a non-number person or give month 13, so they exit 2; the last is
  // valid but fails with 1 because no templates were added to this directory.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* output;
  } runs[] = {
      {{"print-register", "--year", "2013"}, 2, "--out"},
      {{"print-register", "--year", "2013", "--persons", "1,x", "--out", out}, 2, "--persons"},
      {{"print-register", "--year", "2013", "--month", "13", "--out", out}, 2, "--month"},
      {{"print-register", "--year", "2013", "--out", out},
       1,
       "Ошибка: Не найден файл-шаблон t2.xltx. Печать в Excel не возможна"},
  };
  for (const auto& run : runs) {
    std::vector<std::string> args{"--home", home.Path()};
    args.insert(args.end(), run.args.begin(), run.args.end());
    const auto result = RunCli(args);
    EXPECT_EQ(result.exitCode, run.exitCode) << result.output;
    EXPECT_NE(result.output.find(run.output), std::string::npos) << result.output;
    // No run may leave the output file behind, the failed print included.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
}  // namespace fssreg
