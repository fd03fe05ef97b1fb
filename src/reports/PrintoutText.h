#pragma once
#include <ctime>
#include <string>

#include "util/Value.h"

namespace fssreg::reports {

// A treatment period as the printouts show it: "05.03.2010-10.03.2010", the
// dates in the short date format joined by `dash` ("-" without blanks unless
// another is given); an absent date leaves its side empty.
std::string TreatmentPeriod(const Value& from, const Value& to, const char* dash = "-");

// The months of a year as the withholding reports head them: "январь - декабрь 2010г.".
std::string MonthsOfYear(const std::string& fromMonth, const std::string& toMonth, int year);

// `moment` (local time) in the short date and long time formats: "05.03.2011 14:07:09".
std::string DateTimeText(std::time_t moment);

}  // namespace fssreg::reports
