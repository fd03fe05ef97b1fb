// fssreg-cli tick-service --service ID --on|--off: ticks (or clears) a service in the list under
// its case, saved at once as a click on the list's check box saves it. SMO mode only.
#include <string>

#include "cli/CliCommand.h"
#include "cli/SmoCaseStart.h"
#include "core/TDM.h"
#include "search/ServiceMatching.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int serviceId = args.IntOption("--service", 0);
  const bool on = args.Flag("--on");
  const bool off = args.Flag("--off");
  if (!args.Positional().empty() || serviceId <= 0 || on == off)
    throw UsageError("tick-service needs --service ID and one of --on, --off");

  TDM dm;
  if (!StartOnSmoService(ctx, dm, serviceId)) return 1;
  ServiceMatching matching(dm, ctx.ui);
  dm.findedusl1.SetField("SELECTED", on ? 1 : 0);
  matching.SaveTick();
  return Report(
      ctx, WorkflowResult::Done("Услуга " + std::to_string(serviceId) + (on ? " отмечена" : " не отмечена")));
}

CliRegistration registration({"tick-service", "--service ID --on|--off",
                              "ticks or clears a service found for an insurer's case (SMO mode)", Run});

}  // namespace
}  // namespace fssreg::cli
