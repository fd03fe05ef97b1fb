#pragma once
#include <string>

#include "reports/Worksheet.h"
#include "util/Value.h"

namespace fssreg::reports {

// What an insurer withheld from one provider, as the withholdings procedure returns it.
struct LpuWithholding {
  Value lpuName;
  Value app;   // outpatient care
  Value st;    // round-the-clock hospital
  Value dst;   // day hospitals and hospital at home
  Value itog;  // the three together
};

// Fills the withholdings by provider (template t5): the period in B2 and the
// insurer in B3; one row per provider from row 7 on, its name in A:D merged and
// its amounts in E to H, an amount that is not above zero left empty; then the
// bold total row "ИТОГО" adding E to H, and grid lines over the providers and the total.
class LpuWithholdingsSheet {
 public:
  static constexpr int kFirstRow = 7;
  static constexpr int kLastColumn = 8;  // H

  explicit LpuWithholdingsSheet(Worksheet& sheet) : sheet_(sheet) {}
  void SetHeading(const std::string& period, const Value& insurer);
  void AddProvider(const LpuWithholding& w);
  // Writes the total row and the grid lines; call once, after the last provider.
  void Finish();
  int Providers() const { return row_ - kFirstRow; }

 private:
  void SetPositive(int col, const Value& amount);

  Worksheet& sheet_;
  int row_ = kFirstRow;
};

}  // namespace fssreg::reports
