/*
 * Checks the statistics workbook RunStatistics makes from t4_1.xltx. Input takes the defaults from
 * AskStatistics and then fixes the moment, the output path and open so the results can be
 * compared. The worked register test checks the left block of confirmed cases per insurer and
 * provider, the withholdings block with a column pair per invoice year and the refusals block
 * copied below it, then recomputes the formulas in LibreOffice when it is installed. Separate
 * tests cover a register without confirmed cases and a missing template.
 */
#include "reports/StatisticsReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/TDM.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/LibreOfficeCsv.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TestPaths.h"
#include "fixtures/WorkbookExpect.h"
#include "fixtures/WorkbookReader.h"
#include "fixtures/WorkedRegister.h"
#include "reports/PrintoutText.h"
#include "reports/ReportFile.h"
#include "reports/Withholdings.h"

namespace fssreg::reports {
namespace {

using test::ReadWithOpenpyxl;

using test::ExpectCells;
using test::Merged;

// A fixed moment makes the status line in A2 equal to DateTimeText(kMoment).
constexpr std::time_t kMoment = 1781000000;  // a moment of 2026

// AskStatistics goes first so the template path comes from the data module; only the fields that
// vary between runs are then overwritten.
StatisticsInput Input(TDM& dm, const std::string& outPath) {
  StatisticsInput input = AskStatistics(dm);
  input.moment = kMoment;
  input.outPath = outPath;
  input.open = false;
  return input;
}

// No templates are added here: Ask only builds paths and does not need the template to exist.
TEST(StatisticsReport, AskMakesANewWorkbookInTheReportsFolderOpenedWhenMade) {
  test::TestDataModule module;
  const auto input = AskStatistics(module.dm);
  EXPECT_EQ(std::filesystem::path(input.templatePath).filename(), "t4_1.xltx");
  EXPECT_EQ(std::filesystem::path(input.outPath).parent_path(), module.dir.Path() + "/reports");
  EXPECT_EQ(std::filesystem::path(input.outPath).filename().string().rfind("statistics_", 0), 0u);
  EXPECT_TRUE(input.open);
}

TEST(StatisticsReport, EveryBlockOfTheWorkedRegisterEachYearUnderItsOwnHeading) {
  test::WorkedRegister worked;
  test::ScriptedUi ui;
  test::TempDir out;
  const auto input = Input(worked.dm(), out.File("stat.xlsx"));
  const std::string templateBytes = test::ReadBytes(input.templatePath);
  // The insurer is selected before the run so the check after it shows the run leaves the SMO list
  // where it was.
  ASSERT_TRUE(SelectInsurer(worked.dm(), "2779"));  // chosen in the withholdings dialog before

  const auto result = RunStatistics(worked.dm(), ui, input);

  EXPECT_EQ(worked.dm().SMO.FieldByName("SMO_ID").AsText(), "2779");

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 10);
  // The report calls ProcessEvents while it works.
  EXPECT_GT(ui.processEventsCalls, 0);
  EXPECT_EQ(test::ReadBytes(input.templatePath), templateBytes);
  const auto book = ReadWithOpenpyxl(input.outPath);
  const std::string status = "По состоянию на " + DateTimeText(kMoment);
  EXPECT_EQ(book.At("A2").value, status);
  // Each insurer's part of the left block is a merged heading, one row per provider, an unlabelled
  // total row and a blank row: for СК Здоровье 3 + 2 + 1 = 6 cases and 82000 + 3500 + 20000 =
  // 105500. In the right block F and G add the year columns of their row and the total row sums
  // each column over the provider rows.
  ExpectCells(book, {
                        // all confirmed cases with the fund's cost; the insurer 2989 has none
                        {"A7", "СК Здоровье"},
                        {"A8", "ГКБ №1"},
                        {"B8", "3"},
                        {"C8", "82000"},
                        {"A9", "ГП №2"},
                        {"B9", "2"},
                        {"C9", "3500"},
                        {"A10", "ЦРБ"},
                        {"B10", "1"},
                        {"C10", "20000"},
                        {"A11", ""},
                        {"B11", "6"},
                        {"C11", "105500"},
                        {"A12", ""},
                        {"A13", "Медстрах"},
                        {"A14", "ГКБ №1"},
                        {"B14", "1"},
                        {"C14", "9000"},
                        {"A16", "ЦРБ"},
                        {"B16", "2"},
                        {"C16", "30000"},
                        {"B17", "4"},
                        {"C17", "39800"},
                        {"A18", ""},
                        {"A19", ""},
                        // the withholdings by the year of the invoice: 2013 in H and I, 2026 in J and K
                        {"H4", "2013 год"},
                        {"J4", "2026 год"},
                        {"H6", "Кол-во случаев"},
                        {"I6", "Сумма, руб."},
                        {"K6", "Сумма, руб."},
                        {"L4", ""},
                        {"E7", "СК Здоровье"},
                        {"E8", "ГКБ №1"},
                        {"F8", "=H8+J8"},
                        {"G8", "=I8+K8"},
                        {"H8", "2"},
                        {"I8", "41000"},
                        {"J8", "1"},
                        {"K8", "40000"},
                        {"E9", "ГП №2"},
                        {"H9", "1"},
                        {"I9", "1500"},
                        {"J9", ""},
                        {"E10", ""},
                        {"F10", "=SUM(F8:F9)"},
                        {"K10", "=SUM(K8:K9)"},
                        {"L10", ""},
                        {"E12", "Медстрах"},
                        {"E13", "ГП №2"},
                        {"H13", "1"},
                        {"I13", "900"},
                        {"E14", "ЦРБ"},
                        {"H14", "2"},
                        {"I14", "29000"},
                        {"J14", ""},
                        {"F15", "=SUM(F13:F14)"},
                        // the providers' refusals under the copied heading
                        {"E18", "Отказы ЛПУ"},
                        {"E19", "Медицинская организация"},
                        {"F19", "Кол-во случаев"},
                        {"E21", "СК Здоровье"},
                        {"E22", "ЦРБ"},
                        {"F22", "1"},
                        {"G22", "20000"},
                        {"F23", "1"},
                        {"G23", "20000"},
                        {"E24", ""},
                        {"E25", ""},
                    });
  // Headings of blocks and of year pairs are merged cells.
  for (const char* range :
       {"A7:C7", "A13:C13", "H4:I5", "J4:K5", "E7:K7", "E12:K12", "E18:G18", "E19:E20", "E21:G21"})
    EXPECT_TRUE(Merged(book, range)) << range;
  for (const char* cell : {"A7", "B11", "C11", "E7", "F10", "K10", "E21", "G23", "H4"})
    EXPECT_TRUE(book.At(cell).bold) << cell;
  EXPECT_EQ(book.At("A7").horizontal, "center");
  EXPECT_FALSE(book.At("B10").bold);
  for (const char* cell : {"A7", "C11", "E7", "K10", "E12", "K15", "E21", "G23"})
    EXPECT_EQ(book.At(cell).edges, "LRTB") << cell;
  for (const char* cell : {"A12", "E11", "L8", "E16", "D8"}) EXPECT_EQ(book.At(cell).edges, "") << cell;

  // Everything above is checked without LibreOffice; only the recomputed formulas need it.
  if (test::LibreOfficeProgram().empty()) GTEST_SKIP() << "LibreOffice is not installed";
  const auto csv = test::ConvertWithLibreOffice(input.outPath);
  ASSERT_TRUE(csv);
  // number turns the sheet's 1-based row and column into CSV indices, so (8, 6) reads F8.
  auto number = [&](int row, int col) { return std::stod(csv->at(row - 1).at(col - 1)); };
  // F8 = H8 + J8 = 2 + 1, and G8 = I8 + K8 = 41000 + 40000.
  EXPECT_EQ(number(8, 6), 3);        // F8: both years of ГКБ №1
  EXPECT_EQ(number(8, 7), 81000);    // G8
  EXPECT_EQ(number(10, 6), 4);       // F10: the insurer's withholdings, all years
  EXPECT_EQ(number(10, 7), 82500);   // G10
  EXPECT_EQ(number(10, 9), 42500);   // I10: 2013
  EXPECT_EQ(number(10, 11), 40000);  // K10: 2026
  EXPECT_EQ(number(15, 7), 29900);   // G15: Медстрах
}

// The only case has fss_check 0, so nothing counts as confirmed: records is 0, no insurer heading
// is printed and the refusals heading moves up to row 8. The statements given to RunSql are
// separated by '@'.
TEST(StatisticsReport, NoConfirmedCaseLeavesTheDateLineAndTheRefusalsHeadingOnly) {
  test::TestDataModule module;
  module.dir.AddTemplates();
  module.dir.RunSql(
      "insert into smo (smo_id, name, ogrn) values ('2778', 'СК Здоровье', '1037800000001')@"
      "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '1027800000011')@"
      "insert into medp (n_pp, l_ogrn, s_ogrn, type_h, sum_l, sum_s, d_st, fss_check) values "
      "(1, '1027800000011', '1037800000001', '1', 100, 100, '2013-04-01', 0)@");
  test::TempDir out;
  const auto input = Input(module.dm, out.File("empty.xlsx"));

  const auto result = RunStatistics(module.dm, module.ui, input);

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 0);
  const auto book = ReadWithOpenpyxl(input.outPath);
  ExpectCells(book, {{"A7", ""}, {"E7", ""}, {"H4", ""}, {"E8", "Отказы ЛПУ"}, {"E11", ""}});
  EXPECT_EQ(book.At("A2").value.rfind("По состоянию на ", 0), 0u);
  EXPECT_TRUE(Merged(book, "E8:G8"));
}

// This module has no templates added, so the run fails before writing anything, and the message
// names the template's file name.
TEST(StatisticsReport, AMissingTemplateEndsWithItsMessage) {
  test::TestDataModule module;
  test::TempDir out;
  auto input = Input(module.dm, out.File("stat.xlsx"));
  const auto result = RunStatistics(module.dm, module.ui, input);
  EXPECT_EQ(result.outcome, Outcome::Failed);
  ASSERT_TRUE(result.message);
  EXPECT_EQ(result.message->text, "Не найден файл-шаблон t4_1.xltx. Печать в Excel не возможна");
  EXPECT_FALSE(std::filesystem::exists(input.outPath));
}

}  // namespace
}  // namespace fssreg::reports
