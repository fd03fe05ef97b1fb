#pragma once
#include <ctime>
#include <string>

#include "reports/Worksheet.h"
#include "util/Date.h"
#include "util/Value.h"

namespace fssreg::reports {

// One case the record control found, as the check procedure returns it.
struct InconsistentRecord {
  Value errType;  // "1" the costs differ, "2" no answer from the insurer
  Value smoName;
  Value fio;
  Value lpuName;
  Value typeH;  // short name of the kind of care
  Value dataNl, dataOl;
  Value kodD;
  Value summ;
};

// Fills the list of inconsistent records (template t3): the title in A1, the
// moment of the check in A2, the range checked in A3; from row 5 on, before the
// first case of each kind of error a heading row merged over A to H naming it
// ("Разница между суммой в ТФОМС и представленной СМО" for "1", "Отсутствует
// ответ от СМО" for "2", empty for another), and one row per case numbered from
// 1 across the kinds; grid lines over all these rows.
class InconsistentRecordsSheet {
 public:
  static constexpr int kFirstRow = 5;
  static constexpr int kLastColumn = 8;  // H

  explicit InconsistentRecordsSheet(Worksheet& sheet) : sheet_(sheet) {}
  void SetHeading(std::time_t moment, const Date& from, const Date& to);
  // Call in the order of the kinds of error, the cases of a kind together.
  void AddRecord(const InconsistentRecord& r);
  // Writes the grid lines; call once, after the last case.
  void Finish();
  int Records() const { return number_; }

 private:
  Worksheet& sheet_;
  int row_ = kFirstRow;
  int number_ = 0;
  std::string lastType_;
};

}  // namespace fssreg::reports
