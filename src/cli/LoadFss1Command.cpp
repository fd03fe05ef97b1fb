// fssreg-cli load-fss1 FILE: loads FSS file #1 into the register, as the TFOMS
// page's button does with the file chosen in its open dialog.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "tfoms/LoadFss1.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("load-fss1 needs the FSS file to load");
  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  return Report(ctx, RunLoadFss1(dm, ctx.ui, {positional[0]}));
}

CliRegistration registration({"load-fss1", "FILE",
                              "loads FSS file #1 (9900_YYYYMMxx.xml): the injured persons and their cases",
                              Run});

}  // namespace
}  // namespace fssreg::cli
