/*
 * Covers the records check of the register. AskCheckRecords turns the scripted period dialog into
 * an input holding the parsed dates and the template and output paths. RunCheckRecords lists the
 * cases whose last day of treatment lies in the period into a workbook made from the template, and
 * returns the record count and any message. All tests share one worked register that
 * WorkedRegisterSuite builds once. Each test sets the period in ui_ and calls Input, then reads
 * the workbook back through ReadWithOpenpyxl to check values, merges, number formats and borders.
 */
#include "tfoms/CheckRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/TDM.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"
#include "fixtures/WorkbookReader.h"
#include "fixtures/WorkedRegisterSuite.h"
#include "reports/PrintoutText.h"

namespace fssreg {
namespace {

using test::ReadWithOpenpyxl;

// The information text expected whenever the chosen period yields no records to list.
constexpr const char* kClean = "Некорректных записей в реестре не обнаружено";
// A fixed moment put into every input, so the header line A2 can be compared with
// reports::DateTimeText of the same value.
constexpr std::time_t kMoment = 1781000000;

// The worked register is made once for the suite: the check only reads it.
class CheckRecordsTest : public test::WorkedRegisterSuite {
 protected:
  // Asks through the scripted dialog, then pins the moment, sends the workbook into the test's
  // temporary folder and keeps it from being opened; it returns a copy, so a test may change paths
  // without touching ui_.
  CheckRecordsInput Input(const std::string& from, const std::string& to) {
    ui_.period = {from, to};
    auto input = AskCheckRecords(dm(), ui_);
    EXPECT_TRUE(input);
    input->moment = kMoment;
    // The same file name on every call, which is why the range test removes the workbook after
    // each run.
    input->outPath = out_.File("check.xlsx");
    input->open = false;
    return *input;
  }

  // Scripted answers read by AskCheckRecords: the period strings and whether the dialog was
  // confirmed.
  test::ScriptedUi ui_;
  test::TempDir out_;
};

TEST_F(CheckRecordsTest, TheDialogsDatesAreTakenHoweverItWasClosed) {
  for (const bool ok : {true, false}) {
    ui_.periodOk = ok;  // false: the close box
    const auto input = Input("01.02.2013", "31.03.2013");
    EXPECT_EQ(input.from, Date::FromYmd(2013, 2, 1)) << ok;
    EXPECT_EQ(input.to, Date::FromYmd(2013, 3, 31)) << ok;
    EXPECT_EQ(std::filesystem::path(input.templatePath).filename(), "t3.xltx");
    EXPECT_EQ(std::filesystem::path(AskCheckRecords(dm(), ui_)->outPath).parent_path(),
              worked_->dir().Path() + "/reports");
  }
  ui_.period.reset();  // no dates handed back at all
  EXPECT_FALSE(AskCheckRecords(dm(), ui_));
}

// A period covering every case gives five records in two headed sections, numbered 1 to 5 straight
// through both sections, starting at row 5.
TEST_F(CheckRecordsTest, DifferingCostsThenMissingAnswersEachUnderItsHeadingNumberedThrough) {
  const auto input = Input("01.01.2013", "31.12.2026");
  const std::string templateBytes = test::ReadBytes(input.templatePath);

  const auto result = RunCheckRecords(dm(), ui_, input);

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_FALSE(result.message);
  EXPECT_EQ(result.records, 5);
  // The template's bytes before and after the run are equal, so the report is written only to the
  // output path.
  EXPECT_EQ(test::ReadBytes(input.templatePath), templateBytes);
  const auto book = ReadWithOpenpyxl(input.outPath);
  // Kind 1 ordered by insurer (Медстрах before СК Здоровье), person, year, month and last day;
  // then kind 2 likewise. The sum is the fund's cost less the insurer's, or the fund's cost.
  const std::vector<std::vector<std::string>> rows = {
      {"Разница между суммой в ТФОМС и представленной СМО", "", "", "", "", "", "", ""},
      {"1", "Медстрах", "СИДОРОВА АННА СЕРГЕЕВНА", "ЦРБ", "КС", "01.04.2013 - 12.04.2013", "S72.0", "1000"},
      {"2", "Медстрах", "СИДОРОВА АННА СЕРГЕЕВНА", "ГП №2", "АПП", "20.04.2013 - 21.04.2013", "S72.0",
       "-100"},
      {"3", "СК Здоровье", "ПЕТРОВ ПАВЕЛ ПЕТРОВИЧ", "ГКБ №1", "ДСП", "05.05.2013 - 15.05.2013", "S72.0",
       "1000"},
      {"Отсутствует ответ от СМО", "", "", "", "", "", "", ""},
      {"4", "Медстрах", "КУЗНЕЦОВ ОЛЕГ ИЛЬИЧ", "ГКБ №1", "СД", "10.01.2026 - 20.01.2026", "S72.0", "9000"},
      {"5", "СК Здоровье", "ПЕТРОВ ПАВЕЛ ПЕТРОВИЧ", "ГП №2", "АПП", "01.03.2026 - 03.03.2026", "S72.0",
       "2000"},
  };
  // Row r of the table sits on sheet row 5 + r in columns A to H; for example r = 4 is the second
  // heading at A9.
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 8; ++c) {
      // Builds the cell name, e.g. c = 2 and r = 2 give "C7".
      const std::string cell = std::string(1, static_cast<char>('A' + c)) + std::to_string(5 + r);
      EXPECT_EQ(book.At(cell).value, rows[r][c]) << cell;
    }
  EXPECT_EQ(book.At("A1").value, "Обнаружены некорректные записи");
  EXPECT_EQ(book.At("A2").value, "по состоянию базы на " + reports::DateTimeText(kMoment));
  EXPECT_EQ(book.At("A3").value, "за период с 01.01.2013 по 31.12.2026");
  // Each heading is merged across all eight columns, on rows 5 and 9.
  for (const char* range : {"A5:H5", "A9:H9"})
    EXPECT_NE(std::find(book.merges.begin(), book.merges.end(), range), book.merges.end()) << range;
  EXPECT_EQ(book.At("H6").format, "0.00");
  // Headings and data cells carry all four borders, while the row after the last record (A12) and
  // the column past H (I6) carry none, so the bordered block ends exactly at the table.
  for (const char* cell : {"A5", "H6", "A9", "H11"}) EXPECT_EQ(book.At(cell).edges, "LRTB") << cell;
  for (const char* cell : {"A12", "I6"}) EXPECT_EQ(book.At(cell).edges, "") << cell;
}

// A case counts for a period only when its last day of treatment lies within it; a reversed period
// is passed through unchanged and simply matches nothing.
TEST_F(CheckRecordsTest, TheRangeTakesTheCasesByTheirLastDayOfTreatment) {
  const struct {
    const char* from;
    const char* to;
    std::int64_t records;  // 0: clean
  } ranges[] = {
      {"01.01.2013", "31.12.2013", 3},  // the three of kind 1
      {"01.01.2026", "31.12.2026", 2},  // the two of kind 2
      {"13.04.2013", "21.04.2013", 1},  // Сидорова's visit ends in it, her stay the day before it
      {"01.01.2014", "31.12.2025", 0},
      {"31.12.2026", "01.01.2013", 0},  // a start after the end, passed on as it is
  };
  for (const auto& range : ranges) {
    auto input = Input(range.from, range.to);
    const auto result = RunCheckRecords(dm(), ui_, input);
    EXPECT_EQ(result.outcome, Outcome::Done) << range.from;
    EXPECT_EQ(result.records, range.records) << range.from;
    // With nothing found, the run still succeeds, shows the information message and writes no
    // workbook.
    if (range.records == 0) {
      ASSERT_TRUE(result.message) << range.from;
      EXPECT_EQ(result.message->title, kTitleInformation);
      EXPECT_EQ(result.message->text, kClean);
      EXPECT_FALSE(std::filesystem::exists(input.outPath));
    } else {
      // With only one kind present there is a single heading, so the rows are heading 5, records 6
      // to 5 + n, and row 5 + n + 1 must be empty; e.g. three records leave A9 blank.
      EXPECT_EQ(ReadWithOpenpyxl(input.outPath).At("A" + std::to_string(5 + range.records + 1)).value, "")
          << range.from;
    }
    // Removes the output so the next range's "no file" check starts from nothing.
    std::filesystem::remove(input.outPath);
  }
}

// The template path points at a file that does not exist: a clean period still reports "clean",
// because the template is opened only when there is something to print. A listing period fails
// with the template's name in the message and leaves no output.
TEST_F(CheckRecordsTest, AMissingTemplateMattersOnlyWhenThereIsSomethingToList) {
  auto input = Input("01.01.2014", "31.12.2025");
  input.templatePath = out_.File("t3.xltx");
  EXPECT_EQ(RunCheckRecords(dm(), ui_, input).message->text, kClean);
  input = Input("01.01.2013", "31.12.2013");
  input.templatePath = out_.File("t3.xltx");
  const auto result = RunCheckRecords(dm(), ui_, input);
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_EQ(result.message->text, "Не найден файл-шаблон t3.xltx. Печать в Excel не возможна");
  EXPECT_FALSE(std::filesystem::exists(input.outPath));
}

}  // namespace
}  // namespace fssreg
