// fssreg-cli load-answer FILE: takes an insurer's answer (opl_XXXX_MMYY.dbf and
// its service file OplUsl_XXXX_MMYY.dbf beside it) into the fund's register,
// all or nothing, as the TFOMS page's button "Загрузить из файла от СМО" does
// with the file chosen in its open dialog. TFOMS mode only.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "tfoms/LoadAnswer.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("load-answer needs the insurer's answer file to load");
  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  return Report(ctx, RunLoadAnswer(dm, ctx.ui, {positional[0]}));
}

CliRegistration registration(
    {"load-answer", "FILE",
     "takes in an insurer's answer (opl_XXXX_MMYY.dbf and its OplUsl_ service file): "
     "every service found again in the treatment databases, all or nothing (TFOMS mode)",
     Run});

}  // namespace
}  // namespace fssreg::cli
