#pragma once
#include <string>

#include "reports/Worksheet.h"
#include "util/Value.h"

namespace fssreg::reports {

// One treatment case of the register printout, as the register's statement returns it.
struct RegisterCase {
  Value fio;        // surname, name and patronymic
  Value dr;         // birth date
  Value dataNs;     // date of the accident
  Value lpuName;    // provider and insurer
  Value typehName;  // kind of care as "КС", "ДСП", "СД", "СПС", "АПП"; null for other kinds
  Value dataNl;     // treatment from
  Value dataOl;     // treatment to
  Value kodD;       // diagnosis
  Value sumL;       // amount
  Value fssUpload;  // sent to FSS, null when not sent
  Value smoUpload;  // sent to the insurer, null when not sent
};

// Fills the register printout's sheet (template t2): one row per case from
// row 5 on, columns A to K, numbered from 1; then the total row "ИТОГО:" with
// the sum of the amounts in I, and grid lines over the cases and the total.
class RegisterSheet {
 public:
  static constexpr int kFirstRow = 5;
  static constexpr int kLastColumn = 11;  // K

  explicit RegisterSheet(Worksheet& sheet) : sheet_(sheet) {}
  void AddCase(const RegisterCase& c);
  // Writes the total row and the grid lines; call once, after the last case.
  void Finish();
  int Cases() const { return row_ - kFirstRow; }

 private:
  Worksheet& sheet_;
  int row_ = kFirstRow;
};

}  // namespace fssreg::reports
