#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "reports/Worksheet.h"
#include "util/Value.h"

namespace fssreg::reports {

// The figures of one provider in a statistics block: one cell for the blocks
// of all cases and of refusals (year 0), one per year for the block by year.
struct StatCell {
  int year = 0;
  Value cnt;
  Value amount;
};
struct StatProvider {
  Value name;
  std::vector<StatCell> cells;
};
// An insurer's providers in a block, in the order of the provider numbers.
struct StatGroup {
  std::string insurer;  // trimmed name
  std::vector<StatProvider> providers;
};

// Fills the statistics of the cases FSS confirmed (template t4_1). Each block
// holds one group per insurer: a heading row (the insurer, merged over the
// block's columns, bold and centred), its providers, a bold total row, grid
// lines round the group, and one empty row before the next group.
//  - all cases from row 7 in A to C: provider, number, amount; the total row
//    holds the sums as values;
//  - withholdings by year from row 7 in E on: provider, the formulas adding
//    up the row's years in F (numbers) and G (amounts), then a column pair
//    per year, the years in ascending order, each headed by the program with
//    a copy of the heading F4:G6 titled "YYYY год"; the total row adds up each
//    column from F on;
//  - providers' refusals in E to G, below the block by year under a copy of
//    the heading A4:C6 titled "Отказы ЛПУ", like the block of all cases.
class StatisticsSheet {
 public:
  static constexpr int kFirstRow = 7;

  explicit StatisticsSheet(Worksheet& sheet) : sheet_(sheet) {}
  // "По состоянию на " and the moment, in A2.
  void SetMoment(std::time_t moment);
  void FillAllCases(const std::vector<StatGroup>& groups);
  // `years`: every year of the groups' cells, ascending.
  void FillByYear(const std::vector<StatGroup>& groups, const std::vector<int>& years);
  // Call after FillByYear.
  void FillRefusals(const std::vector<StatGroup>& groups);

  // The column of the number of `year`'s cases in the block by year (the amount is the next one).
  static int YearColumn(const std::vector<int>& years, int year);

 private:
  // A block of one cell per provider at `firstCol`..`firstCol` + 2; returns the row after it.
  int FillCountBlock(int row, int firstCol, const std::vector<StatGroup>& groups);
  void GroupHeading(int row, int firstCol, int lastCol, const std::string& insurer);

  Worksheet& sheet_;
  int nextRow_ = kFirstRow;  // the row after the block by year, where a next group would start
};

}  // namespace fssreg::reports
