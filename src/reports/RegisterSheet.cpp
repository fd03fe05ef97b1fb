/*
 * Writes the register printout's case rows and its total. AddCase writes at row_ and advances it,
 * so Cases() is both the count and the next case's number less one. Finish puts the total in the
 * row right after the last case.
 */
#include "reports/RegisterSheet.h"

#include "reports/PrintoutText.h"

namespace fssreg::reports {

namespace {

// Columns of the register printout.
enum Column {
  kNumber = 1,
  kFio,
  kDr,
  kDataNs,
  kLpuName,
  kTypeh,
  kPeriod,
  kKodD,
  kSum,
  kFssUpload,
  kSmoUpload
};

}  // namespace

void RegisterSheet::AddCase(const RegisterCase& c) {
  sheet_.SetNumber(row_, kNumber, Cases() + 1);
  sheet_.SetValue(row_, kFio, c.fio);
  sheet_.SetValue(row_, kDr, c.dr);
  sheet_.SetValue(row_, kDataNs, c.dataNs);
  sheet_.SetValue(row_, kLpuName, c.lpuName);
  sheet_.SetValue(row_, kTypeh, c.typehName);
  sheet_.SetText(row_, kPeriod, TreatmentPeriod(c.dataNl, c.dataOl));
  sheet_.SetValue(row_, kKodD, c.kodD);
  sheet_.SetMoney(row_, kSum, c.sumL);
  sheet_.SetValue(row_, kFssUpload, c.fssUpload);
  sheet_.SetValue(row_, kSmoUpload, c.smoUpload);
  sheet_.FitRowHeight(row_);
  ++row_;
}

void RegisterSheet::Finish() {
  const int total = row_;
  // The label spans A to H, the columns before the sum in I; the bold covers both the label and
  // the sum.
  sheet_.Merge({total, kNumber, total, kKodD});
  sheet_.SetBold({total, kNumber, total, kSum});
  sheet_.SetText(total, kNumber, "ИТОГО:");
  // Adds the Cases() rows above: cases on rows 5 to 7 give a total in I8 over three rows.
  sheet_.ColumnTotal(total, kSum, Cases());
  sheet_.SetNumberFormat({total, kSum, total, kSum}, NumberFormat::Money);
  sheet_.OutlineRange(kFirstRow, kNumber, total, kLastColumn);
}

}  // namespace fssreg::reports
