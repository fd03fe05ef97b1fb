/*
 * Checks that "print-answer" writes the chosen cases to a workbook in SMO mode, refuses in TFOMS
 * mode without creating the file, and treats a missing --ids as a usage error.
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

TEST(PrintAnswerCommand, PrintsTheCasesInSmoModeOnly) {
  const TestProgramDir smo("SMO_1234");
  smo.RunSql(test::kSmoPeriodRows);
  smo.AddTemplates();
  const std::string out = smo.Path() + "/answer.xlsx";
  auto result = RunCli({"--home", smo.Path(), "print-answer", "--ids", "20,22", "--out", out});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto book = test::ReadWithOpenpyxl(out);
  EXPECT_EQ(book.At("B5").value, "Иванов И.И.");
  EXPECT_EQ(book.At("B6").value, "Петров П.П.");
  // Cases 20 and 22 take rows 5 and 6, and row 7 sums them with a formula, not a fixed value.
  EXPECT_EQ(book.At("G7").value, "=SUM(G5:G6)");

  const TestProgramDir tfoms("TFOMS");
  tfoms.RunSql(test::kTfomsPeriodRows);
  tfoms.AddTemplates();
  result = RunCli({"--home", tfoms.Path(), "print-answer", "--ids", "10", "--out", tfoms.Path() + "/a.xlsx"});
  // TFOMS mode is refused with exit 1, and the output file is not created.
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_FALSE(std::filesystem::exists(tfoms.Path() + "/a.xlsx"));
  // Leaving out --ids is a usage error, which exits with 2.
  result = RunCli({"--home", smo.Path(), "print-answer", "--out", out});
  EXPECT_EQ(result.exitCode, 2) << result.output;
}

}  // namespace
}  // namespace fssreg
