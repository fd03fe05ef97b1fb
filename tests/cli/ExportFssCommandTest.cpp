/*
 * Runs the fssreg command line's export-fss command against a test program directory and checks
 * each run's exit status and exact output. The first test is one ordered sequence, and each step
 * depends on the one before it. Two unsent cases are exported into today's file. A second run
 * finds nothing left to send. A new case then finds today's file already there, so the run is
 * declined without --yes and replaces the file with --yes. The second test checks that a missing
 * folder is refused with status 1 and that usage errors give status 2, with nothing written to the
 * scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"
#include "tfoms/ExportFss.h"

namespace fssreg {
namespace {

using test::RunCli;

// A person with one case, not sent to FSS yet.
constexpr const char* kOneCase =
    "insert into enter_fss (id, fam, im, ot, dr, months, years) values (%d, 'ПЕТРОВ', 'ИВАН', 'ИЛЬИЧ', "
    "'1960-01-02', 7, 2013)@"
    "insert into medp (n_pp, months, years) values (%d, 7, 2013)@";

std::string OneCase(int person) {
  std::string sql = kOneCase;
  // Each pass replaces the first remaining "%d", so both placeholders get the same number;
  // OneCase(3) gives an enter_fss row with id 3 and a medp row with n_pp 3.
  for (int i = 0; i < 2; ++i) sql.replace(sql.find("%d"), 2, std::to_string(person));
  return sql;
}

TEST(ExportFssCommand, WritesTheFileOfTheDayAndAsksBeforeReplacingIt) {
  test::TestProgramDir home;
  home.RunSql(OneCase(1) + OneCase(2));
  test::TempDir out;
  const std::vector<std::string> exportFss = {"--home", home.Path(), "export-fss", "--dir",
                                              out.Path().string()};
  const std::string file = out.File(ExportFssFileName(Date::Today()));

  const auto first = RunCli(exportFss);
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.output, "Информация: В файл " + file + " \nуспешно выгружено 2 записи(ей)\n");
  EXPECT_TRUE(std::filesystem::exists(file));

  // Nothing is found here, which shows that the first run's two cases no longer count as unsent.
  const auto nothing = RunCli(exportFss);
  EXPECT_EQ(nothing.exitCode, 1) << nothing.output;
  EXPECT_EQ(nothing.output, "Информация: Не найдено ни одной записи для выгрузки\n");

  home.RunSql(OneCase(3));
  // One new case is waiting, but today's file already exists; without --yes the overwrite question
  // is answered with cancel and the run exits with 1.
  const auto declined = RunCli(exportFss);
  EXPECT_EQ(declined.exitCode, 1) << declined.output;
  EXPECT_EQ(declined.output, "Внимание: Table exists.  Do you want to overwrite? [Отмена]\n");

  std::vector<std::string> yes = exportFss;
  yes.insert(yes.begin(), "--yes");
  const auto replaced = RunCli(yes);
  EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
  // Only the case added after the first export is written, so the count is 1.
  EXPECT_NE(replaced.output.find("успешно выгружено 1 записи(ей)"), std::string::npos) << replaced.output;
}

TEST(ExportFssCommand, RefusalsAndWrongUsage) {
  test::TestProgramDir home;
  home.RunSql(OneCase(1));
  test::TempDir scratch;
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
  } cases[] = {
      {{"--dir", scratch.File("missing")}, 1, "Ошибка: Выгрузка в указанный каталог не возможна\n"},
      {{}, 2, ""},
      {{"--dir", scratch.Path().string(), "extra"}, 2, ""},
      {{"--dir", scratch.Path().string(), "--month", "7"}, 2, ""},
  };
  // Each case's arguments follow the subcommand; an empty expected output means only the exit
  // status is checked, as for the status-2 usage errors.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--home", home.Path(), "export-fss"};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    const auto result = RunCli(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    if (!c.output.empty()) EXPECT_EQ(result.output, c.output);
  }
  // No refused run may leave anything behind in the scratch folder.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

}  // namespace
}  // namespace fssreg
