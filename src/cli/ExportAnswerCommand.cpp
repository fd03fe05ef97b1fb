// fssreg-cli export-answer --dir DIR [--print FILE.xlsx]: writes the insurer's answer pair
// (opl_XXXX_MMYY.dbf and OplUsl_XXXX_MMYY.dbf) into DIR and stamps the cases written, as the
// button "Выгрузить файл для ТФОМС" does with the dialog's directory; with --print the answer
// printout of the cases goes to FILE. An existing file is replaced with --yes only. SMO mode only.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "smo/ExportAnswer.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto dir = args.Option("--dir");
  const auto print = args.Option("--print");
  if (!args.Positional().empty()) throw UsageError("export-answer takes no arguments besides its options");
  if (!dir) throw UsageError("--dir is needed");

  TDM dm;
  if (!StartUpOn(Copy::Insurer, dm, ctx)) return 1;
  const ExportAnswerInput input{*dir, print.has_value(), print.value_or("")};
  const ExportAnswerResult exported = RunExportAnswer(dm, ctx.ui, input);
  const int status = Report(ctx, exported);
  if (auto printed = PrintExportedAnswer(dm, ctx.ui, input, exported)) return Report(ctx, *printed);
  return status;
}

CliRegistration registration(
    {"export-answer", "--dir DIR [--print FILE.xlsx]",
     "writes the insurer's answer pair for the fund into DIR and stamps its cases as "
     "sent; --print also makes the answer printout (SMO mode)",
     Run});

}  // namespace
}  // namespace fssreg::cli
