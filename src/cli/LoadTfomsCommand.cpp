// fssreg-cli load-tfoms FILE: loads SMO file #1 (fss_mmyy.dbf) or SMO file #2
// (medp_XXXX_fss_mmyy.dbf) from the fund into the insurer's register, as the
// SMO page's button does with the file chosen in its open dialog.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "smo/LoadTfoms.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("load-tfoms needs the fund's file to load");
  TDM dm;
  if (!StartUpOn(Copy::Insurer, dm, ctx)) return 1;
  return Report(ctx, RunLoadTfoms(dm, ctx.ui, {positional[0]}));
}

CliRegistration registration(
    {"load-tfoms", "FILE",
     "loads a file from the fund into the insurer's register: SMO file #1 (fss_mmyy.dbf, the persons) or "
     "SMO file #2 (medp_XXXX_fss_mmyy.dbf, the cases)",
     Run});

}  // namespace
}  // namespace fssreg::cli
