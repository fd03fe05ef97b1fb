/*
 * Writes the inconsistent-records list into a Worksheet row by row. SetHeading fills rows 1 to 3,
 * AddRecord adds a heading row whenever the error kind changes and then one case row, and Finish
 * draws grid lines from row 5 down to the last row written. The cursor row_, the running number_
 * and lastType_ carry state between calls, so the records must arrive grouped by kind.
 */
#include "reports/InconsistentRecordsSheet.h"

#include "reports/PrintoutText.h"

namespace fssreg::reports {

namespace {

enum Column { kNumber = 1, kSmo, kFio, kLpu, kTypeH, kPeriod, kKodD, kSumm };

// Any kind other than "1" or "2" gets an empty text, but AddRecord still adds its merged heading
// row.
const char* KindHeading(const std::string& type) {
  if (type == "1") return "Разница между суммой в ТФОМС и представленной СМО";
  if (type == "2") return "Отсутствует ответ от СМО";
  return "";
}

}  // namespace

void InconsistentRecordsSheet::SetHeading(std::time_t moment, const Date& from, const Date& to) {
  sheet_.SetText(1, 1, "Обнаружены некорректные записи");
  sheet_.SetText(2, 1, "по состоянию базы на " + DateTimeText(moment));
  sheet_.SetText(3, 1, "за период с " + from.ToDmy() + " по " + to.ToDmy());
}

void InconsistentRecordsSheet::AddRecord(const InconsistentRecord& r) {
  const std::string type = r.errType.AsText();
  // A kind seen again after a different kind gets a second heading row.
  if (type != lastType_) {
    sheet_.Merge({row_, kNumber, row_, kSumm});
    sheet_.SetText(row_, kNumber, KindHeading(type));
    lastType_ = type;
    ++row_;
  }
  // number_ counts cases only, so numbering runs on across kinds: two cases of "1" and then one of
  // "2" get 1, 2 and 3 on rows 6, 7 and 9, with the headings on rows 5 and 8.
  sheet_.SetNumber(row_, kNumber, ++number_);
  sheet_.SetValue(row_, kSmo, r.smoName);
  sheet_.SetValue(row_, kFio, r.fio);
  sheet_.SetValue(row_, kLpu, r.lpuName);
  sheet_.SetValue(row_, kTypeH, r.typeH);
  sheet_.SetText(row_, kPeriod, TreatmentPeriod(r.dataNl, r.dataOl, " - "));
  sheet_.SetValue(row_, kKodD, r.kodD);
  sheet_.SetMoney(row_, kSumm, r.summ);
  sheet_.FitRowHeight(row_);
  ++row_;
}

// row_ - 1 is the last heading or case row written.
void InconsistentRecordsSheet::Finish() { sheet_.OutlineRange(kFirstRow, kNumber, row_ - 1, kLastColumn); }

}  // namespace fssreg::reports
