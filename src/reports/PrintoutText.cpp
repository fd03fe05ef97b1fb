#include "reports/PrintoutText.h"

namespace fssreg::reports {

std::string TreatmentPeriod(const Value& from, const Value& to) { return from.AsText() + "-" + to.AsText(); }

}  // namespace fssreg::reports
