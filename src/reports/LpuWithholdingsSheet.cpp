/*
 * Writes the withholdings-by-provider table. SetHeading fills B2 and B3, each AddProvider writes
 * one row at the cursor row_, and Finish writes the total row just below the last provider. row_
 * is both the next free row and, less kFirstRow, the count of provider rows that the column totals
 * add.
 */
#include "reports/LpuWithholdingsSheet.h"

#include "util/Decimal.h"

namespace fssreg::reports {

namespace {

// kNameEnd takes the value 4 (D), so kApp follows as 5 (E) and kItog is 8 (H).
enum Column { kName = 1, kNameEnd = 4, kApp, kSt, kDst, kItog };

}  // namespace

void LpuWithholdingsSheet::SetHeading(const std::string& period, const Value& insurer) {
  sheet_.SetText(2, 2, period);
  sheet_.SetValue(3, 2, insurer);
}

void LpuWithholdingsSheet::AddProvider(const LpuWithholding& w) {
  sheet_.Merge({row_, kName, row_, kNameEnd});
  sheet_.SetValue(row_, kName, w.lpuName);
  SetPositive(kApp, w.app);
  SetPositive(kSt, w.st);
  SetPositive(kDst, w.dst);
  SetPositive(kItog, w.itog);
  ++row_;
}

void LpuWithholdingsSheet::SetPositive(int col, const Value& amount) {
  // The amount is compared at two decimals, so a null, zero or negative amount leaves the cell
  // empty.
  if (!amount.IsNull() && amount.AsDecimal(2) > Decimal(0, 2)) sheet_.SetMoney(row_, col, amount);
}

void LpuWithholdingsSheet::Finish() {
  const int total = row_;
  sheet_.Merge({total, kName, total, kNameEnd});
  sheet_.SetText(total, kName, "ИТОГО");
  // Each total adds the Providers() rows above the total row: three providers on rows 7 to 9 give
  // totals in row 10.
  for (int col = kApp; col <= kItog; ++col) sheet_.ColumnTotal(total, col, Providers());
  sheet_.SetNumberFormat({total, kApp, total, kItog}, NumberFormat::Money);
  sheet_.SetBold({total, kName, total, kItog});
  sheet_.OutlineRange(kFirstRow, kName, total, kLastColumn);
}

}  // namespace fssreg::reports
