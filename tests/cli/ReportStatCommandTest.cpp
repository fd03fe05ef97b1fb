/*
 * Runs "report-stat" on one case and checks that it fails without creating the file while the t4_1
 * template is absent. With the templates added, it writes the workbook with the year and the
 * case's sum. Leaving out --out is a usage error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/WorkbookReader.h"

namespace fssreg {
namespace {

using test::RunCli;

TEST(ReportStatCommand, WritesTheStatisticsOrSaysWhyNot) {
  const test::TestProgramDir home("TFOMS");
  home.RunSql(
      "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '111')@"
      "insert into smo (smo_id, name, ogrn) values ('2778', 'СК Здоровье', '777')@"
      "insert into medp (n_pp, s_ogrn, l_ogrn, fss_check, type_h, sum_l, sum_s, d_st, months, years) values "
      "(1, '777', '111', 1, '1', 100, 90, '2026-04-10', 3, 2026)@");
  const std::string out = home.Path() + "/stat.xlsx";

  // Templates are added only after this run, so it fails with exit 1 and creates no file.
  auto result = RunCli({"--home", home.Path(), "report-stat", "--out", out});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Не найден файл-шаблон t4_1.xltx"), std::string::npos) << result.output;
  EXPECT_FALSE(std::filesystem::exists(out));

  home.AddTemplates();
  result = RunCli({"--home", home.Path(), "report-stat", "--out", out});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Отчёт сохранён в файл " + out + ", случаев: 1"), std::string::npos)
      << result.output;
  const auto book = test::ReadWithOpenpyxl(out);
  // The year in H4 is 2026, the year of the only case, and I8 holds its sum_s of 90, not its sum_l
  // of 100.
  EXPECT_EQ(book.At("H4").value, "2026 год");
  EXPECT_EQ(book.At("I8").value, "90");

  // Without --out the command exits with 2.
  EXPECT_EQ(RunCli({"--home", home.Path(), "report-stat"}).exitCode, 2);
}

}  // namespace
}  // namespace fssreg
