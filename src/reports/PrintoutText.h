#pragma once
#include <string>

#include "util/Value.h"

namespace fssreg::reports {

// A treatment period as the printouts show it: "05.03.2010-10.03.2010", the
// dates in the short date format, no blanks around the dash; an absent date
// leaves its side empty.
std::string TreatmentPeriod(const Value& from, const Value& to);

}  // namespace fssreg::reports
