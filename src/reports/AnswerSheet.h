#pragma once
#include <string>

#include "reports/Worksheet.h"
#include "util/Date.h"
#include "util/Value.h"

namespace fssreg::reports {

// One case of the insurer's answer printout, as the printout's statement returns it.
struct AnswerCase {
  Value fio;     // surname and initials
  Value name;    // provider
  Value fnaim;   // full name of the kind of care
  Value dataNl;  // treatment from
  Value dataOl;  // treatment to
  Value nSt;     // invoice number
  Value dSt;     // invoice date
  Value sumS;    // the insurer's amount
};

// Fills the insurer's answer printout (template t1): the insurer's full name
// in A2, the month before `today` in A3, one row per case from row 5 on
// (columns A to G), the total row, grid lines, the date line and the two
// signature lines in column B below the table.
class AnswerSheet {
 public:
  static constexpr int kFirstRow = 5;
  static constexpr int kLastColumn = 7;  // G

  AnswerSheet(Worksheet& sheet, const Date& today) : sheet_(sheet), today_(today) {}
  void SetInsurer(const Value& fname);
  void AddCase(const AnswerCase& c);
  // The total row, the grid lines, the date and the signatures of the
  // insurer's manager `head` and chief accountant `buh`; call once, after the last case.
  void Finish(const Value& head, const Value& buh);
  int Cases() const { return row_ - kFirstRow; }

  // "за декабрь 2010г." for any day of January 2011: the month before `today`'s.
  static std::string MonthHeading(const Date& today);
  // "Дата 05.03.2011г.".
  static std::string DateLine(const Date& today);

 private:
  Worksheet& sheet_;
  Date today_;
  int row_ = kFirstRow;
};

}  // namespace fssreg::reports
