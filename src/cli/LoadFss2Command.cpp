// fssreg-cli load-fss2 FILE: loads FSS file #2 (FSS's answer on the claimed
// cases) into the register, all or nothing, as the TFOMS page's button
// "Загрузить из файла №2 от ФСС" does with the file chosen in its open dialog.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "tfoms/LoadFss2.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("load-fss2 needs the FSS file #2 to load");
  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  return Report(ctx, RunLoadFss2(dm, ctx.ui, {positional[0]}));
}

CliRegistration registration({"load-fss2", "FILE",
                              "loads FSS file #2 (PR99000*.dbf): FSS's confirmations of the claimed cases, "
                              "all or nothing",
                              Run});

}  // namespace
}  // namespace fssreg::cli
