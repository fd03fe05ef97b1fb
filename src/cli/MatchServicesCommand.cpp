// fssreg-cli match-services --case ID: the services of an insurer's case (medp.id) as the list
// under the case shows them when its panel opens: the case is matched first with the insurer's
// treatment databases of the years it touches. SMO mode only.
#include <iostream>

#include "cli/CliCommand.h"
#include "cli/DatasetText.h"
#include "cli/SmoCaseStart.h"
#include "core/TDM.h"
#include "fb/DbError.h"
#include "search/ServiceMatching.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int caseId = args.IntOption("--case", 0);
  if (!args.Positional().empty() || caseId <= 0) throw UsageError("match-services needs --case ID");

  TDM dm;
  if (!StartOnSmoCase(ctx, dm, caseId)) return 1;
  ServiceMatching matching(dm, ctx.ui);
  try {
    matching.DetailShown();
  } catch (const fb::DbError& error) {
    return Report(ctx, WorkflowResult::Failed(error.what()));
  }
  fb::Query& services = dm.findedusl1;
  const int count = services.RecordCount();
  std::cout << "findedusl1: " << count << "\n";
  for (int r = 0; r < count; ++r) std::cout << DatasetRowText(services, r) << "\n";
  return 0;
}

CliRegistration registration(
    {"match-services", "--case ID",
     "matches an insurer's case with its treatment databases and prints the services "
     "found for it (SMO mode)",
     Run});

}  // namespace
}  // namespace fssreg::cli
