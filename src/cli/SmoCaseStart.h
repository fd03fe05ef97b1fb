#pragma once
#include <cstdint>

#include "cli/CliCommand.h"

namespace fssreg {
class TDM;
}

namespace fssreg::cli {

// The start of the commands that work on one case of an insurer's copy as its case grid
// does: the data module started on an insurer's register and the lists on the case (`caseId`) or on the
// case of a service (`serviceId`). False, with the reason shown, when the command cannot go on.
bool StartOnSmoCase(CliContext& ctx, TDM& dm, std::int64_t caseId);
bool StartOnSmoService(CliContext& ctx, TDM& dm, std::int64_t serviceId);

}  // namespace fssreg::cli
