#pragma once
#include <string>

#include "reports/Worksheet.h"
#include "util/Value.h"

namespace fssreg::reports {

// One withheld (or refused) case, as the statement of the withholdings by person returns it.
struct PersonWithholding {
  Value smoName;
  Value fio;        // surname and initials
  Value monthName;  // the month of the insurer's invoice
  Value lpuName;
  Value typeH;  // short name of the kind of care
  Value dataNl, dataOl;
  Value kodD;
  Value sumS;  // the insurer's cost
  Value sumL;  // the fund's cost
};

// Fills the withholdings by person or the refusals of withholdings (template
// t3_1): the title with the insurer in A1, the period in A2, the heading of the
// month column in D4, one numbered row per case from row 5 on (columns A to I,
// and the fund's cost in J when it is above zero, for withholdings only), and
// grid lines over the cases (A to J, or A to I for refusals). No total row.
class PersonWithholdingsSheet {
 public:
  static constexpr int kFirstRow = 5;

  PersonWithholdingsSheet(Worksheet& sheet, bool refusals) : sheet_(sheet), refusals_(refusals) {}
  // `smoName` is the insurer of the first case; `period` as MonthsOfYear makes it.
  void SetHeading(const Value& smoName, const std::string& period);
  void AddCase(const PersonWithholding& c);
  // Writes the grid lines; call once, after the last case.
  void Finish();
  int Cases() const { return row_ - kFirstRow; }

 private:
  Worksheet& sheet_;
  bool refusals_;
  int row_ = kFirstRow;
};

}  // namespace fssreg::reports
