/*
 * Writes the withholdings or the refusals by person. refusals_ is fixed at construction and
 * chooses the title, whether the fund's cost in J is filled and how far the grid lines reach.
 * AddCase writes at row_ and advances it, so Cases() is both the count so far and, plus one, the
 * number of the next row.
 */
#include "reports/PersonWithholdingsSheet.h"

#include "reports/PrintoutText.h"
#include "util/Decimal.h"

namespace fssreg::reports {

namespace {

enum Column { kNumber = 1, kSmo, kFio, kMonth, kLpu, kTypeH, kPeriod, kKodD, kSumS, kSumL };

}  // namespace

void PersonWithholdingsSheet::SetHeading(const Value& smoName, const std::string& period) {
  sheet_.SetText(1, 1, (refusals_ ? "Отказы по удержаниям: " : "Удержания: ") + smoName.AsText());
  sheet_.SetText(2, 1, "за период: " + period);
  sheet_.SetText(4, kMonth, "Месяц удержания");
}

void PersonWithholdingsSheet::AddCase(const PersonWithholding& c) {
  sheet_.SetNumber(row_, kNumber, Cases() + 1);
  sheet_.SetValue(row_, kSmo, c.smoName);
  sheet_.SetValue(row_, kFio, c.fio);
  sheet_.SetValue(row_, kMonth, c.monthName);
  sheet_.SetValue(row_, kLpu, c.lpuName);
  sheet_.SetValue(row_, kTypeH, c.typeH);
  sheet_.SetText(row_, kPeriod, TreatmentPeriod(c.dataNl, c.dataOl, " - "));
  sheet_.SetValue(row_, kKodD, c.kodD);
  sheet_.SetMoney(row_, kSumS, c.sumS);
  // The fund's cost is written only for withholdings, and only when it is above zero at two
  // decimals; otherwise J stays empty.
  if (!refusals_ && !c.sumL.IsNull() && c.sumL.AsDecimal(2) > Decimal(0, 2))
    sheet_.SetMoney(row_, kSumL, c.sumL);
  sheet_.FitRowHeight(row_);
  ++row_;
}

void PersonWithholdingsSheet::Finish() {
  // Refusals never fill J, so their grid stops at I (kSumS).
  sheet_.OutlineRange(kFirstRow, kNumber, row_ - 1, refusals_ ? kSumS : kSumL);
}

}  // namespace fssreg::reports
