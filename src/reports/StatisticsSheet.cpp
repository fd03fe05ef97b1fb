/*
 * Writes the three blocks of the statistics sheet through a Worksheet: one row per provider, with
 * each insurer's group headed, totalled and outlined. FillAllCases and FillRefusals share
 * FillCountBlock, which adds up the totals in code and stores them as values. FillByYear lays out
 * a column pair per year and uses formulas for the row sums and column totals. FillByYear records
 * in nextRow_ where it ended, and FillRefusals places its heading below that, so it must run after
 * FillByYear.
 */
#include "reports/StatisticsSheet.h"

#include <algorithm>

#include "reports/PrintoutText.h"
#include "util/Decimal.h"

namespace fssreg::reports {

namespace {

constexpr int kColA = 1;
constexpr int kColE = 5;
constexpr int kColF = 6;
constexpr int kColG = 7;
constexpr int kColH = 8;
// The headings that the program copies: that of a block of one cell per provider, and that of the
// column pair of all years in the block by year, which each year's pair repeats.
constexpr CellRange kCountHeading{4, kColA, 6, 3};
// Rows 4 to 6 of F:G are copied to each year's pair, at the same top row.
constexpr CellRange kYearHeading{4, kColF, 6, kColG};

// "=RC[2]+RC[4]+…": the sum of the row's `years` columns two apart, starting two to the right.
std::string YearsFormula(int years) {
  std::string formula = "=";
  for (int i = 1; i <= years; ++i) formula += (i > 1 ? "+RC[" : "RC[") + std::to_string(2 * i) + "]";
  return formula;
}

}  // namespace

void StatisticsSheet::SetMoment(std::time_t moment) {
  sheet_.SetText(2, kColA, "По состоянию на " + DateTimeText(moment));
}

int StatisticsSheet::YearColumn(const std::vector<int>& years, int year) {
  // The years are sorted, so lower_bound gives the year's position: the first year maps to H (8),
  // the second to J (10). The year must be one of `years`.
  const auto at = std::lower_bound(years.begin(), years.end(), year);
  return kColH + 2 * static_cast<int>(at - years.begin());
}

void StatisticsSheet::GroupHeading(int row, int firstCol, int lastCol, const std::string& insurer) {
  const CellRange heading{row, firstCol, row, lastCol};
  sheet_.Merge(heading);
  sheet_.SetBold(heading);
  sheet_.SetHorizontal(heading, HorizontalAlignment::Center);
  sheet_.SetText(row, firstCol, insurer);
}

int StatisticsSheet::FillCountBlock(int row, int firstCol, const std::vector<StatGroup>& groups) {
  for (const StatGroup& group : groups) {
    const int heading = row;
    GroupHeading(heading, firstCol, firstCol + 2, group.insurer);
    std::int64_t cnt = 0;
    // Totals are kept as a two-place Decimal, so adding money does not collect binary rounding
    // errors. A null amount is skipped, but its count still adds.
    Decimal amount(0, 2);
    for (const StatProvider& provider : group.providers) {
      ++row;
      const StatCell& cell = provider.cells.front();
      sheet_.SetValue(row, firstCol, provider.name);
      sheet_.SetValue(row, firstCol + 1, cell.cnt);
      sheet_.SetMoney(row, firstCol + 2, cell.amount);
      sheet_.FitRowHeight(row);
      cnt += cell.cnt.AsInt();
      if (!cell.amount.IsNull()) amount = amount + cell.amount.AsDecimal(2);
    }
    // The total row follows the last provider directly; adding two more rows leaves the one empty
    // row before the next group.
    const int total = ++row;
    sheet_.SetNumber(total, firstCol + 1, static_cast<double>(cnt));
    sheet_.SetNumber(total, firstCol + 2, amount.ToDouble());
    sheet_.SetBold({total, firstCol, total, firstCol + 2});
    sheet_.OutlineRange(heading, firstCol, total, firstCol + 2);
    row += 2;
  }
  return row;
}

void StatisticsSheet::FillAllCases(const std::vector<StatGroup>& groups) {
  FillCountBlock(kFirstRow, kColA, groups);
}

void StatisticsSheet::FillByYear(const std::vector<StatGroup>& groups, const std::vector<int>& years) {
  // The last amount column: with two years, G + 4 = K.
  const int lastCol = kColG + 2 * static_cast<int>(years.size());
  for (const int year : years) {
    const int col = YearColumn(years, year);
    sheet_.CopyRange(kYearHeading, kYearHeading.top, col);
    sheet_.SetText(kYearHeading.top, col, std::to_string(year) + " год");
  }
  const std::string sum = YearsFormula(static_cast<int>(years.size()));
  int row = kFirstRow;
  for (const StatGroup& group : groups) {
    const int heading = row;
    GroupHeading(heading, kColE, lastCol, group.insurer);
    for (const StatProvider& provider : group.providers) {
      ++row;
      sheet_.SetValue(row, kColE, provider.name);
      sheet_.SetFormulaR1C1(row, kColF, sum);
      sheet_.SetFormulaR1C1(row, kColG, sum);
      for (const StatCell& cell : provider.cells) {
        const int col = YearColumn(years, cell.year);
        sheet_.SetValue(row, col, cell.cnt);
        sheet_.SetMoney(row, col + 1, cell.amount);
      }
      sheet_.FitRowHeight(row);
    }
    const int total = ++row;
    const int providers = static_cast<int>(group.providers.size());
    // Every column from F on gets a total over the group's provider rows. Only G and every second
    // column after it, the amounts, get the money format.
    for (int col = kColF; col <= lastCol; ++col) sheet_.ColumnTotal(total, col, providers);
    for (int col = kColG; col <= lastCol; col += 2)
      sheet_.SetNumberFormat({total, col, total, col}, NumberFormat::Money);
    sheet_.SetBold({total, kColE, total, lastCol});
    sheet_.OutlineRange(heading, kColE, total, lastCol);
    row += 2;
  }
  nextRow_ = row;
}

void StatisticsSheet::FillRefusals(const std::vector<StatGroup>& groups) {
  // The heading copy is three rows high, like rows 4 to 6 above kFirstRow, so the groups start
  // three rows below the heading.
  const int heading = nextRow_ + 1;
  sheet_.CopyRange(kCountHeading, heading, kColE);
  sheet_.SetText(heading, kColE, "Отказы ЛПУ");
  FillCountBlock(heading + 3, kColE, groups);
}

}  // namespace fssreg::reports
