// fssreg-cli export-fss --dir DIR: writes the FSS upload file of today
// (RS99000YYMMDD.dbf) into DIR from the register of FSS.ini and marks its cases
// as sent, as the button "Выгрузить файл для ФСС" does with the dialog's directory.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "tfoms/ExportFss.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto dir = args.Option("--dir");
  if (!args.Positional().empty()) throw UsageError("export-fss takes no arguments besides --dir");
  if (!dir) throw UsageError("--dir is needed");

  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  return Report(ctx, RunExportFss(dm, ctx.ui, {*dir}));
}

CliRegistration registration({"export-fss", "--dir DIR",
                              "writes the FSS upload file (RS99000YYMMDD.dbf) of the cases not sent to FSS "
                              "into DIR and marks them as sent",
                              Run});

}  // namespace
}  // namespace fssreg::cli
