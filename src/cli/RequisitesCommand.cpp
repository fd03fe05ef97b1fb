// fssreg-cli requisites [--fname TEXT] [--head TEXT] [--buh TEXT]: the
// insurer's requisites of an SMO installation (its row of table smo) as the
// reference-book window's page shows them; each option given changes that
// requisite, and the changes are stored together.
#include <iostream>

#include "admin/Requisites.h"
#include "cli/CliCommand.h"
#include "cli/DatasetText.h"
#include "core/StartUp.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  RequisitesInput input;
  input.fname = args.Option("--fname");
  input.head = args.Option("--head");
  input.buh = args.Option("--buh");
  if (!args.Positional().empty()) throw UsageError("requisites takes only its options");

  TDM dm;
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return 1;
  const WorkflowResult result = RunRequisites(dm, input);
  if (dm.RecSMO.IsOpen() && !dm.RecSMO.IsEmpty()) std::cout << DatasetRowText(dm.RecSMO, 0) << "\n";
  return Report(ctx, result);
}

CliRegistration registration({"requisites", "[--fname TEXT] [--head TEXT] [--buh TEXT]",
                              "shows and changes the insurer's requisites (SMO mode)", Run});

}  // namespace
}  // namespace fssreg::cli
