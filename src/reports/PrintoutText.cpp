/*
 * Formats text for the printouts: a treatment period and a months-of-year heading by plain
 * concatenation, and a local date and time with strftime.
 */
#include "reports/PrintoutText.h"

namespace fssreg::reports {

std::string TreatmentPeriod(const Value& from, const Value& to, const char* dash) {
  return from.AsText() + dash + to.AsText();
}

std::string MonthsOfYear(const std::string& fromMonth, const std::string& toMonth, int year) {
  return fromMonth + " - " + toMonth + " " + std::to_string(year) + "г.";
}

std::string DateTimeText(std::time_t moment) {
  std::tm local{};
  // localtime_r fills the local std::tm, so no static buffer is shared; the 19-character result
  // fits in text.
  localtime_r(&moment, &local);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}

}  // namespace fssreg::reports
