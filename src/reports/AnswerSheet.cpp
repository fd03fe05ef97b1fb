/*
 * Writes the insurer's answer printout into a worksheet. SetInsurer fills the two heading cells.
 * AddCase writes one row per case and advances row_. Finish appends the total row and the date and
 * signature lines below the last case. row_ is always the next free row, so Cases() is the number
 * of rows written and Finish must come after the last AddCase.
 */
#include "reports/AnswerSheet.h"

#include "reports/PrintoutText.h"

namespace fssreg::reports {

namespace {

// The columns run from A (1) to G (7), so kSum is the same column as AnswerSheet::kLastColumn.
enum Column { kNumber = 1, kFio, kName, kFnaim, kPeriod, kInvoice, kSum };

constexpr const char* kMonthNames[] = {"январь", "февраль", "март",     "апрель",  "май",    "июнь",
                                       "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
constexpr const char* kHeadLine = "Директор по ОМС____________________";
constexpr const char* kBuhLine = "Главный бухгалтер_____________________";

}  // namespace

std::string AnswerSheet::MonthHeading(const Date& today) {
  const bool january = today.Month() == 1;
  // A date in March 2011 gives month 2, and so kMonthNames[1], "февраль", with year 2011; only
  // January moves back to the previous year.
  const int month = january ? 12 : today.Month() - 1;
  const int year = january ? today.Year() - 1 : today.Year();
  return std::string("за ") + kMonthNames[month - 1] + " " + std::to_string(year) + "г.";
}

std::string AnswerSheet::DateLine(const Date& today) { return "Дата " + today.ToDmy() + "г."; }

void AnswerSheet::SetInsurer(const Value& fname) {
  sheet_.SetValue(2, 1, fname);
  sheet_.SetText(3, 1, MonthHeading(today_));
}

void AnswerSheet::AddCase(const AnswerCase& c) {
  // The serial number is taken before row_ advances: the first case goes in row 5 as number 1.
  sheet_.SetNumber(row_, kNumber, Cases() + 1);
  sheet_.SetValue(row_, kFio, c.fio);
  sheet_.SetValue(row_, kName, c.name);
  sheet_.SetValue(row_, kFnaim, c.fnaim);
  sheet_.SetText(row_, kPeriod, TreatmentPeriod(c.dataNl, c.dataOl));
  sheet_.SetText(row_, kInvoice, "№" + c.nSt.AsText() + " от " + c.dSt.AsText());
  sheet_.SetMoney(row_, kSum, c.sumS);
  sheet_.FitRowHeight(row_);
  ++row_;
}

void AnswerSheet::Finish(const Value& head, const Value& buh) {
  // The total row is the first row after the cases; with no cases it is row 5 itself.
  const int total = row_;
  // The "ИТОГО:" label spans columns A and B, merged, right-aligned and bold.
  const CellRange label{total, kNumber, total, kFio};
  sheet_.Merge(label);
  sheet_.SetHorizontal(label, HorizontalAlignment::Right);
  sheet_.SetBold(label);
  sheet_.SetText(total, kNumber, "ИТОГО:");
  sheet_.ColumnTotal(total, kSum, Cases());
  sheet_.SetNumberFormat({total, kSum, total, kSum}, NumberFormat::Money);
  // The grid lines cover the case rows and the total row, across columns A to G.
  sheet_.OutlineRange(kFirstRow, kNumber, total, kLastColumn);
  sheet_.SetText(total + 2, kFio, DateLine(today_));
  // Wrapping is turned off so a long signature line runs across the cells to its right rather than
  // growing the row's height.
  sheet_.SetWrap({total + 4, kFio, total + 4, kFio}, false);
  sheet_.SetText(total + 4, kFio, kHeadLine + head.AsText());
  sheet_.SetWrap({total + 6, kFio, total + 6, kFio}, false);
  sheet_.SetText(total + 6, kFio, kBuhLine + buh.AsText());
}

}  // namespace fssreg::reports
