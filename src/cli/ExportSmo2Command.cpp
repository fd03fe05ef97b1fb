// fssreg-cli export-smo2 --dir DIR: writes SMO file #2 of the insurers 2778 and
// 2779 into DIR from the register of FSS.ini and marks their cases as sent, as
// the button "Выгрузить файл №2 для СМО" does with the dialog's directory.
// An existing file is replaced with --yes only.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "tfoms/ExportSmo2.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto dir = args.Option("--dir");
  if (!args.Positional().empty()) throw UsageError("export-smo2 takes no arguments besides --dir");
  if (!dir) throw UsageError("--dir is needed");

  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  return Report(ctx, RunExportSmo2(dm, ctx.ui, {*dir}));
}

CliRegistration registration(
    {"export-smo2", "--dir DIR",
     "writes SMO file #2 (medp_XXXX_fss_mmyy.dbf) of the insurers 2778 and 2779 into DIR and marks their "
     "cases as sent",
     Run});

}  // namespace
}  // namespace fssreg::cli
