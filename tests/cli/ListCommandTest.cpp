/*
 * Drives the `list` and `periods` commands of the command-line program against temporary program
 * directories and checks their text output. Each case builds its own directory, runs the period
 * rows into it, puts `--home` in front of the arguments and runs the program. `Summary` reduces
 * the `list` output to a short person:case string, so one table of cases can check which persons
 * and cases each period filter keeps and whether printing is enabled. The other tests check exact
 * field lines, exit codes for bad periods and wrong usage, start-up errors from the settings file,
 * and the full year and month tree that `periods` prints.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures/CliRun.h"
#include "fixtures/PeriodRows.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using test::RunCli;
using test::TestProgramDir;

// The persons and cases of `list` output as "person:case,case person:case ...",
// each number being the row's first field.
std::string Summary(const std::string& output) {
  std::istringstream lines(output);
  std::string line, summary;
  // Set by each person line so that the person's first case is added without a leading comma.
  bool firstCase = false;
  // Takes the text between the first '=' and the first " | ": for "ID=2 | SS=" the '=' is at 2 and
  // " | " at 4, so substr(3, 1) gives "2". When a line has no " | ", find returns npos and substr
  // takes the rest of the line.
  auto firstValue = [](const std::string& l) {
    const size_t eq = l.find('=');
    return l.substr(eq + 1, l.find(" | ") - eq - 1);
  };
  while (std::getline(lines, line)) {
    // rfind with position 0 is a prefix test. Person lines start with "ID=" or "N_PP=", and
    // indented case lines never match because they start with four spaces.
    if (line.rfind("ID=", 0) == 0 || line.rfind("N_PP=", 0) == 0) {
      summary += (summary.empty() ? "" : " ") + firstValue(line) + ":";
      firstCase = true;
    } else if (line.rfind("    ID=", 0) == 0) {
      // Person 1 with cases 10 and 11, then person 2 with case 12, gives "1:10,11 2:12".
      summary += (firstCase ? "" : ",") + firstValue(line.substr(4));
      firstCase = false;
    }
  }
  return summary;
}

// runMode goes to TestProgramDir, rows is the SQL run into it, period is appended after "list",
// persons is the expected Summary, and printMenu tells whether the output must say the N7/N8
// printing is enabled.
struct ListCase {
  const char* runMode;
  const char* rows;
  std::vector<std::string> period;
  const char* persons;
  bool printMenu;
};

TEST(ListCommand, PersonListsFollowThePeriodFilter) {
  const char* tfoms = test::kTfomsPeriodRows;
  const char* smo = test::kSmoPeriodRows;
  const ListCase cases[] = {
      // a year node lists every month of it; a person without a case is not listed;
      // every case of a person is listed, of whatever period
      {"TFOMS", tfoms, {"--year", "2013"}, "1:10,11 2:12", true},
      {"TFOMS", tfoms, {"--year", "2013", "--month", "1"}, "1:10,11", true},
      {"TFOMS", tfoms, {"--year", "2013", "--month", "2"}, "2:12", true},
      {"TFOMS", tfoms, {"--year", "2013", "--month", "3"}, "", false},
      // the TFOMS list goes by the load period of the person, not of the case
      {"TFOMS", tfoms, {"--year", "2014", "--month", "5"}, "", false},
      // the SMO list goes by the period of the cases, and so do its case lists
      {"SMO_1234", smo, {"--year", "2013"}, "1:20,21", true},
      {"SMO_1234", smo, {"--year", "2013", "--month", "3"}, "1:21", true},
      {"SMO_1234", smo, {"--year", "2013", "--month", "2"}, "", false},
      {"SMO_1234", smo, {"--year", "2014", "--month", "5"}, "2:22", true},
      // a filled SMO list never enables printing in TFOMS mode
      {"TFOMS", smo, {"--year", "2014"}, "", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"list"};
    args.insert(args.end(), c.period.begin(), c.period.end());
    // The trace names the run mode and command, so a failing row of the table can be identified.
    std::string trace = std::string(c.runMode);
    for (const auto& a : args) trace += " " + a;
    SCOPED_TRACE(trace);
    // A fresh directory for each case keeps the rows of one case out of the next.
    TestProgramDir home(c.runMode);
    home.RunSql(c.rows);
    // `--home` is put in front only after the trace is built, so the trace shows just the command
    // and its period.
    args.insert(args.begin(), {"--home", home.Path()});
    const auto result = RunCli(args);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(Summary(result.output), c.persons) << result.output;
    // Only one of the two N7/N8 lines is expected, chosen by printMenu.
    EXPECT_NE(result.output.find(c.printMenu ? "N7/N8: enabled" : "N7/N8: disabled"), std::string::npos)
        << result.output;
  }
}

TEST(ListCommand, PrintsPersonAndCaseFields) {
  TestProgramDir home;
  home.RunSql(test::kTfomsPeriodRows);
  const auto result = RunCli({"--home", home.Path(), "list", "--year", "2013", "--month", "2"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("Период: февраль 2013\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("Enter_fss: 1\n"), std::string::npos);
  EXPECT_NE(result.output.find("\nID=2 | SS= | FAM=Петров | IM=Пётр | OT=Петрович | DR= | NAIM="),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("\n    ID=12 | SNPOL= | NAME_LPU= | NAIM= | DATA_NL="), std::string::npos)
      << result.output;
}

// A period missing from the tree is a run error with exit code 1.
TEST(ListCommand, RefusesAPeriodOutsideTheTree) {
  TestProgramDir home;
  home.RunSql(test::kTfomsPeriodRows);
  const auto result = RunCli({"--home", home.Path(), "list", "--year", "2015"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Ошибка: Периода 2015 нет в дереве периодов"), std::string::npos)
      << result.output;
  // No period at all, or a non-numeric year, is wrong usage and gives exit code 2.
  EXPECT_EQ(RunCli({"--home", home.Path(), "list"}).exitCode, 2);
  EXPECT_EQ(RunCli({"--home", home.Path(), "list", "--year", "x"}).exitCode, 2);
}

TEST(ListCommand, StartUpFailuresEndTheCommand) {
  TestProgramDir home;
  // An empty FSSDb path fails at connection with exit code 1, and the error line is the whole
  // output.
  home.WriteIni("[Options]\nFSSDb=\n");
  auto result = RunCli({"--home", home.Path(), "list", "--year", "2013"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Ошибка: Ошибка подключения.Проверьте правильность путей в файле FSS.ini\n");

  // RunMode names insurer code 12, which the register database does not hold.
  home.WriteIni("[Options]\nFSSDb=" + home.RegisterPath() + "\nRunMode=SMO_12\n");
  result = RunCli({"--home", home.Path(), "list", "--year", "2013"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output,
            "Ошибка: Страховая компания с кодом \"12\" не найдена. \n"
            "Проверьте правильность заполнения параметра RunMode в файле Fss.ini\n");

  // Without the settings file even `periods`, which takes no period, ends with exit code 1.
  std::filesystem::remove(home.Path() + "/FSS.ini");
  result = RunCli({"--home", home.Path(), "periods"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Ошибка: Не найден файл настроек FSS.ini. Приложение будет закрыто\n");
}

TEST(PeriodsCommand, PrintsYearNodesWithTheirMonths) {
  TestProgramDir home;
  home.RunSql(test::kTfomsPeriodRows);
  const auto result = RunCli({"--home", home.Path(), "periods"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::string expected;
  const char* months[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                          "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
  // Years are expected newest first, each followed by all twelve month names indented by two
  // spaces, and the output must match exactly.
  for (const char* year : {"2014", "2013"}) {
    expected += std::string(year) + " год\n";
    for (const char* m : months) expected += std::string("  ") + m + "\n";
  }
  EXPECT_EQ(result.output, expected);
}

}  // namespace
}  // namespace fssreg
