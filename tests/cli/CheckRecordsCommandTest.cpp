/*
 * check-records runs three times on a fund's register holding one case that was sent to its
 * insurer in March 2013 and never answered. April finds nothing, says so and creates no reports
 * folder. March with --out writes the workbook to that file. March without --out saves a report
 * under the home folder's reports directory. A second test shows that both dates are required, in
 * dd.mm.yyyy form.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/WorkbookReader.h"

namespace fssreg {
namespace {

using test::RunCli;

// A case sent to its insurer in March 2013 and never answered.
constexpr const char* kUnanswered =
    "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '111')@"
    "insert into smo (smo_id, name, ogrn) values ('2778', 'СК Здоровье', '777')@"
    "insert into enter_fss (id, fam, im, ot) values (1, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ')@"
    "insert into medp (n_pp, s_ogrn, l_ogrn, fss_check, type_h, data_nl, data_ol, sum_l, smo_upload, months, "
    "years) values (1, '777', '111', 1, '1', '2013-03-01', '2013-03-10', 100, '2013-03-20', 3, 2013)@";

TEST(CheckRecordsCommand, CleanSaysSoOtherwiseTheListGoesToTheFileOrTheReportsFolder) {
  const test::TestProgramDir home("TFOMS");
  home.RunSql(kUnanswered);
  home.AddTemplates();

  // The case's dates all fall in March, so an April period is clean.
  auto result =
      RunCli({"--home", home.Path(), "check-records", "--from", "01.04.2013", "--to", "30.04.2013"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Информация: Некорректных записей в реестре не обнаружено"), std::string::npos)
      << result.output;
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/reports"));

  const std::string out = home.Path() + "/check.xlsx";
  result = RunCli(
      {"--home", home.Path(), "check-records", "--from", "01.03.2013", "--to", "31.03.2013", "--out", out});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Отчёт сохранён в файл " + out + ", случаев: 1"), std::string::npos)
      << result.output;
  // openpyxl reads the workbook independently; row 5 names the problem and C6 the person's full
  // name.
  const auto book = test::ReadWithOpenpyxl(out);
  EXPECT_EQ(book.At("A5").value, "Отсутствует ответ от СМО");
  EXPECT_EQ(book.At("C6").value, "ИВАНОВ ИВАН ИВАНОВИЧ");

  // Without --out the list goes into a new file in the reports folder.
  result = RunCli({"--home", home.Path(), "check-records", "--from", "01.03.2013", "--to", "31.03.2013"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  ASSERT_TRUE(std::filesystem::is_directory(home.Path() + "/reports"));
  EXPECT_FALSE(std::filesystem::is_empty(home.Path() + "/reports"));
}

TEST(CheckRecordsCommand, DatesAreNeededAsDdMmYyyy) {
  const test::TestProgramDir home("TFOMS");
  // Each set of arguments lacks a date or gives one in another form.
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--from", "01.03.2013"},
                                             {"--from", "2013-03-01", "--to", "31.03.2013"},
                                             {"--to", "31.03.2013"}}) {
    std::vector<std::string> all{"--home", home.Path(), "check-records"};
    all.insert(all.end(), args.begin(), args.end());
    // All of them are usage errors, with exit code 2.
    EXPECT_EQ(RunCli(all).exitCode, 2) << args.front();
  }
}

}  // namespace
}  // namespace fssreg
