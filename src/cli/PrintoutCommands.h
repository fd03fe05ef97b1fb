#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "core/WorkflowResult.h"

namespace fssreg::cli {

// What the printout commands share.

// The numbers of an option value "12,5,40" in their order. UsageError naming
// `option` when the list is empty or holds anything but positive whole numbers.
std::vector<std::int64_t> ParseIdList(const std::string& text, const std::string& option);

// Ends a printout command: a printout saved without a message of its own says
// where it went and how many cases it holds; then as Report.
int ReportPrintout(CliContext& ctx, WorkflowResult result, const std::string& outPath);

}  // namespace fssreg::cli
