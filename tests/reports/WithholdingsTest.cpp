/*
 * Checks the three withholdings reports (by provider, by person and refusals) on a worked register
 * built once for the suite. Input selects the insurer, asks for the input of a kind, year and
 * month range, then redirects the output into the test's folder and clears open. Tests check the
 * chosen insurer and file names, the cells of each report kind, the narrowing by months, the
 * information message when nothing is found and the error messages for a missing template or an
 * unwritable folder.
 */
#include "reports/Withholdings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/TDM.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/LibreOfficeCsv.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"
#include "fixtures/WorkbookExpect.h"
#include "fixtures/WorkbookReader.h"
#include "fixtures/WorkedRegisterSuite.h"

namespace fssreg::reports {
namespace {

using test::ReadWithOpenpyxl;

using test::ExpectCells;
using test::Merged;

// The worked register is made once for the suite: the reports only read it.
class WithholdingsTest : public test::WorkedRegisterSuite {
 protected:
  // The months default to the whole year, 1 to 12. EXPECT is used here because ASSERT cannot end a
  // function that returns a value.
  WithholdingsInput Input(WithholdingsKind kind, const std::string& smo, int year, int from = 1,
                          int to = 12) {
    EXPECT_TRUE(SelectInsurer(dm(), smo)) << smo;
    auto input = AskWithholdings(dm(), kind, year, from, to);
    EXPECT_TRUE(input);
    input->outPath = out_.File("report.xlsx");
    input->open = false;
    return *input;
  }

  test::ScriptedUi ui_;
  test::TempDir out_;
};

// An unknown insurer code returns false and leaves the list on the insurer selected before, so Ask
// still reads 2779's OGRN and name; months 3 and 5 give their names.
TEST_F(WithholdingsTest, AskTakesTheInsurerTheListStandsOnAndTheMonthNames) {
  EXPECT_FALSE(SelectInsurer(dm(), "9999"));
  ASSERT_TRUE(SelectInsurer(dm(), "2779"));
  EXPECT_FALSE(SelectInsurer(dm(), "0000"));  // the list stays on 2779
  const auto input = AskWithholdings(dm(), WithholdingsKind::Refusals, 2013, 3, 5);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->smoOgrn, "1037800000002");
  EXPECT_EQ(input->smoName, "Медстрах");
  EXPECT_EQ(input->fromName, "март");
  EXPECT_EQ(input->toName, "май");
  EXPECT_EQ(std::filesystem::path(input->templatePath).filename(), "t3_1.xltx");
  EXPECT_EQ(std::filesystem::path(input->outPath).filename().string().rfind("refusals_2013_", 0), 0u);
  EXPECT_TRUE(input->open);
  // The by-provider kind uses t5.xltx, the refusals kind t3_1.xltx.
  EXPECT_EQ(std::filesystem::path(AskWithholdings(dm(), WithholdingsKind::ByLpu, 2013, 1, 1)->templatePath)
                .filename(),
            "t5.xltx");
}

// Zero amounts are left empty rather than printed as 0, and H adds the row: 30000 + 11000 = 41000
// for ГКБ №1, 1500 for ГП №2. The total row holds SUM formulas over the provider rows only.
TEST_F(WithholdingsTest, ByProviderOneRowPerProviderZeroAmountsEmptyThenTheTotal) {
  const auto input = Input(WithholdingsKind::ByLpu, "2778", 2013);
  const std::string templateBytes = test::ReadBytes(input.templatePath);

  const auto result = RunWithholdings(dm(), ui_, input);

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_FALSE(result.message);
  EXPECT_EQ(result.records, 2);
  EXPECT_EQ(test::ReadBytes(input.templatePath), templateBytes);
  const auto book = ReadWithOpenpyxl(input.outPath);
  // ГКБ №1: a stay withheld in April and a day hospital in June; ГП №2: an outpatient visit; the
  // refusal of ЦРБ and the answers of 2026 are no withholdings of 2013.
  ExpectCells(book, {{"B2", "январь - декабрь 2013г."},
                     {"B3", "СК Здоровье"},
                     {"A7", "ГКБ №1"},
                     {"E7", ""},
                     {"F7", "30000"},
                     {"G7", "11000"},
                     {"H7", "41000"},
                     {"A8", "ГП №2"},
                     {"E8", "1500"},
                     {"F8", ""},
                     {"G8", ""},
                     {"H8", "1500"},
                     {"A9", "ИТОГО"},
                     {"E9", "=SUM(E7:E8)"},
                     {"F9", "=SUM(F7:F8)"},
                     {"G9", "=SUM(G7:G8)"},
                     {"H9", "=SUM(H7:H8)"},
                     {"A10", ""}});
  // Each provider name and the total label spans columns A to D.
  for (const char* range : {"A7:D7", "A8:D8", "A9:D9"}) EXPECT_TRUE(Merged(book, range)) << range;
  for (const char* cell : {"A9", "E9", "H9"}) EXPECT_TRUE(book.At(cell).bold) << cell;
  EXPECT_FALSE(book.At("H8").bold);
  EXPECT_EQ(book.At("F7").format, "0.00");
  EXPECT_EQ(book.At("H9").format, "0.00");
  for (const char* cell : {"A7", "E7", "H7", "A9", "H9"}) EXPECT_EQ(book.At(cell).edges, "LRTB") << cell;
  for (const char* cell : {"A10", "I7", "H10"}) EXPECT_EQ(book.At(cell).edges, "") << cell;

  if (test::LibreOfficeProgram().empty()) GTEST_SKIP() << "LibreOffice is not installed";
  const auto csv = test::ConvertWithLibreOffice(input.outPath);
  ASSERT_TRUE(csv);
  // CSV row 8 is sheet row 9, and fields 4 to 7 are columns E to H; H9 recomputes to 41000 + 1500
  // = 42500.
  const auto& total = csv->at(8);
  EXPECT_EQ(std::stod(total.at(4)), 1500);
  EXPECT_EQ(std::stod(total.at(5)), 30000);
  EXPECT_EQ(std::stod(total.at(6)), 11000);
  EXPECT_EQ(std::stod(total.at(7)), 42500);
}

// Limited to April, the June day hospital of ГКБ №1 drops out, so G7 is empty and H7 is 30000;
// both providers still have a row.
TEST_F(WithholdingsTest, TheMonthsNarrowTheWithholdingsToTheirInvoices) {
  const auto input = Input(WithholdingsKind::ByLpu, "2778", 2013, 4, 4);
  EXPECT_EQ(RunWithholdings(dm(), ui_, input).records, 2);
  ExpectCells(ReadWithOpenpyxl(input.outPath), {{"B2", "апрель - апрель 2013г."},
                                                {"A7", "ГКБ №1"},
                                                {"F7", "30000"},
                                                {"G7", ""},
                                                {"H7", "30000"},
                                                {"A8", "ГП №2"},
                                                {"E8", "1500"},
                                                {"A9", "ИТОГО"}});
}

TEST_F(WithholdingsTest, ByPersonOneNumberedRowPerCaseWithBothCosts) {
  const auto input = Input(WithholdingsKind::ByPerson, "2778", 2013);
  const auto result = RunWithholdings(dm(), ui_, input);
  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 3);
  const auto book = ReadWithOpenpyxl(input.outPath);
  ExpectCells(book, {{"A1", "Удержания: СК Здоровье"},
                     {"A2", "за период: январь - декабрь 2013г."},
                     {"D4", "Месяц удержания"},
                     {"A5", "1"},
                     {"B5", "СК Здоровье"},
                     {"C5", "ИВАНОВ И.И."},
                     {"D5", "апрель"},
                     {"E5", "ГКБ №1"},
                     {"F5", "КС"},
                     {"G5", "10.03.2013 - 20.03.2013"},
                     {"H5", "S72.0"},
                     {"I5", "30000"},
                     {"J5", "30000"},
                     {"A6", "2"},
                     {"E6", "ГП №2"},
                     {"F6", "АПП"},
                     {"G6", "02.04.2013 - 05.04.2013"},
                     {"A7", "3"},
                     {"C7", "ПЕТРОВ П.П."},
                     {"D7", "июнь"},
                     {"F7", "ДСП"},
                     {"I7", "11000"},
                     {"J7", "12000"},
                     {"A8", ""}});
  EXPECT_TRUE(book.At("D4").bold);  // the template's heading format
  for (const char* cell : {"A5", "J5", "J7"}) EXPECT_EQ(book.At(cell).edges, "LRTB") << cell;
  for (const char* cell : {"K5", "A8"}) EXPECT_EQ(book.At(cell).edges, "") << cell;
}

// A refusal carries no fund cost, so J5 is empty and the table's border stops at column I.
TEST_F(WithholdingsTest, RefusalsListTheProvidersRefusalsWithoutTheFundsCost) {
  const auto input = Input(WithholdingsKind::Refusals, "2778", 2013);
  EXPECT_EQ(RunWithholdings(dm(), ui_, input).records, 1);
  const auto book = ReadWithOpenpyxl(input.outPath);
  ExpectCells(book, {{"A1", "Отказы по удержаниям: СК Здоровье"},
                     {"A5", "1"},
                     {"C5", "ПЕТРОВ П.П."},
                     {"D5", "июль"},
                     {"E5", "ЦРБ"},
                     {"I5", "20000"},
                     {"J5", ""},
                     {"A6", ""}});
  EXPECT_EQ(book.At("I5").edges, "LRTB");
  EXPECT_EQ(book.At("J5").edges, "");
}

// When nothing is found the run still ends Done, with an information message and no workbook. The
// template path points at a file that doesn't exist to show the template is not read in that case.
TEST_F(WithholdingsTest, NothingToReportIsSaidAndNoWorkbookMade) {
  const struct {
    WithholdingsKind kind;
    const char* smo;
    int year;
    const char* message;
  } cases[] = {
      {WithholdingsKind::ByLpu, "2989", 2013, "За выбранный период не найдено ни одного удержания"},
      {WithholdingsKind::ByPerson, "2778", 2014, "За выбранный период не найдено ни одного удержания"},
      {WithholdingsKind::Refusals, "2779", 2013,
       "За выбранный период не найдено ни одного отказа от удержания"},
  };
  for (const auto& c : cases) {
    auto input = Input(c.kind, c.smo, c.year);
    // Refusals get a message of their own; both withholdings kinds share the other one.
    input.templatePath = out_.File("missing.xltx");  // not needed when there is nothing to report
    const auto result = RunWithholdings(dm(), ui_, input);
    EXPECT_EQ(result.outcome, Outcome::Done);
    ASSERT_TRUE(result.message);
    EXPECT_EQ(result.message->title, kTitleInformation);
    EXPECT_EQ(result.message->text, c.message);
    EXPECT_FALSE(std::filesystem::exists(input.outPath));
  }
}

// An empty templatePath in a case keeps the template Ask chose, so the second case fails only on
// saving into a folder that is really a file.
TEST_F(WithholdingsTest, AMissingTemplateOrAnUnwritableFolderEndsWithAMessageAndNoWorkbook) {
  std::ofstream(out_.File("file")) << "a file where a folder should be";
  const struct {
    std::string templatePath;
    std::string outPath;
    std::string message;
  } cases[] = {
      {out_.File("t5.xltx"), out_.File("a.xlsx"),
       "Не найден файл-шаблон t5.xltx. Печать в Excel не возможна"},
      {"", out_.File("file/b.xlsx"), "Не удалось сохранить отчёт в файл " + out_.File("file/b.xlsx")},
  };
  for (const auto& c : cases) {
    auto input = Input(WithholdingsKind::ByLpu, "2778", 2013);
    if (!c.templatePath.empty()) input.templatePath = c.templatePath;
    input.outPath = c.outPath;
    const auto result = RunWithholdings(dm(), ui_, input);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    ASSERT_TRUE(result.message);
    EXPECT_EQ(result.message->text.rfind(c.message, 0), 0u) << result.message->text;
    EXPECT_FALSE(std::filesystem::exists(c.outPath));
  }
}

}  // namespace
}  // namespace fssreg::reports
