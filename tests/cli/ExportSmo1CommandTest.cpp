/*
 * Runs export-smo1 through the shell and checks each run's exit status and combined output. The
 * first test exports two register persons of July 2013 into fss_0713.dbf. Without --yes, a repeat
 * run is declined at the overwrite question. With --yes the file is rewritten with 0 records,
 * because the first export already marked its persons. The second test covers a missing folder,
 * usage errors (a bad month or year, a non-numeric month, a missing --dir) and a home folder
 * without FSS.ini.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

// Exit status of the shell command and everything it printed on stdout and stderr together.
struct CliResult {
  int exitCode;
  std::string out;
};

// Joins the arguments into one shell command line and redirects both streams into out.txt in
// `scratch`. It decodes the status with WEXITSTATUS and reads the file back. Each call overwrites
// the same out.txt.
CliResult RunCli(const test::TempDir& scratch, const std::string& arguments) {
  const std::string outFile = scratch.File("out.txt");
  const std::string command =
      (test::BinDir() / "fssreg-cli").string() + " " + arguments + " > " + outFile + " 2>&1";
  const int rc = std::system(command.c_str());
  std::ifstream in(outFile);
  return {WEXITSTATUS(rc), std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(ExportSmo1Command, WritesTheFileOfTheRegisterInFssIniAndMarksItsPersons) {
  test::TestProgramDir home;
  home.RunSql(
      "insert into enter_fss (fam, im, ot, dr, months, years) values ('Петров', 'Иван', 'Ильич', "
      "'1960-01-02', 7, "
      "2013)@"
      "insert into enter_fss (fam, im, ot, dr, months, years) values ('Сидоров', 'Олег', '', '1971-05-06', "
      "7, 2013)@");
  test::TempDir out;
  // `out` is both the export folder and the place RunCli writes out.txt, so the export shares its
  // folder with the captured output.
  const std::string common = "--home " + home.Path() + " export-smo1 --dir " + out.Path().string();

  const auto first = RunCli(out, common + " --month 7 --year 2013");
  EXPECT_EQ(first.exitCode, 0) << first.out;
  // The file name is built from the month and year given: month 7 of 2013 gives fss_0713.dbf.
  EXPECT_EQ(first.out, "Информация: Успешно выгружено 2 записей\nФайл: " + out.File("fss_0713.dbf") + "\n");

  // The file is there: without --yes the question is declined and nothing changes.
  const auto declined = RunCli(out, common + " --month 7 --year 2013");
  EXPECT_EQ(declined.exitCode, 1) << declined.out;
  EXPECT_EQ(declined.out, "Внимание: Table exists.  Do you want to overwrite? [Отмена]\n");

  const auto again = RunCli(out, "--yes " + common + " --month 7 --year 2013");
  EXPECT_EQ(again.exitCode, 0) << again.out;
  // The --yes run still succeeds, but it writes 0 records because both persons were marked by the
  // first export.
  EXPECT_NE(again.out.find("Успешно выгружено 0 записей"), std::string::npos) << again.out;
}

TEST(ExportSmo1Command, RefusalsAndWrongUsage) {
  test::TestProgramDir home;
  test::TempDir scratch;
  const std::string command = "--home " + home.Path() + " export-smo1 ";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string output;
  } cases[] = {
      {"--dir " + scratch.File("missing") + " --month 7 --year 2013", 1,
       "Ошибка: Выгрузка в указанный каталог не возможна\n"},
      {"--dir " + scratch.Path().string() + " --month 13 --year 2013", 2, ""},
      {"--dir " + scratch.Path().string() + " --month 7 --year 2009", 2, ""},
      {"--dir " + scratch.Path().string() + " --month x --year 2013", 2, ""},
      {"--month 7 --year 2013", 2, ""},
  };
  // A month of 13, a year of 2009, a month of "x" and a missing --dir are all usage errors with
  // status 2; only the missing folder gives status 1 with a message.
  for (const auto& c : cases) {
    const auto result = RunCli(scratch, command + c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << "\n" << result.out;
    if (!c.output.empty()) EXPECT_EQ(result.out, c.output) << c.arguments;
  }

  // An empty temporary folder used as the home has no FSS.ini, so the command stops with status 1
  // before exporting.
  test::TempDir noIni;
  const auto result = RunCli(scratch, "--home " + noIni.Path().string() + " export-smo1 --dir " +
                                          scratch.Path().string() + " --month 7 --year 2013");
  EXPECT_EQ(result.exitCode, 1) << result.out;
  EXPECT_NE(result.out.find("Не найден файл настроек FSS.ini"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace fssreg
