// fssreg-cli print-answer --ids ID,ID,... --out FILE.xlsx: the insurer's answer
// printout of the cases (medp.id) into FILE, as the answer export prints the
// cases it sent. SMO mode only.
#include "cli/CliCommand.h"
#include "cli/PrintoutCommands.h"
#include "core/StartUp.h"
#include "core/TDM.h"
#include "reports/PrintAnswer.h"

namespace fssreg::cli {
namespace {

constexpr const char* kSmoOnly = "Реестр счетов печатает страховая медицинская организация (режим SMO_)";

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto ids = args.Option("--ids");
  const auto out = args.Option("--out");
  if (!args.Positional().empty()) throw UsageError("print-answer takes no arguments besides its options");
  if (!ids) throw UsageError("--ids is needed");
  if (!out) throw UsageError("--out is needed");
  auto idList = ParseIdList(*ids, "--ids");

  TDM dm;
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return 1;
  if (dm.GetRunMode().IsTfoms()) return Report(ctx, WorkflowResult::Refused(kSmoOnly));
  auto input = reports::AskPrintAnswer(dm, std::move(idList));
  input.outPath = *out;
  input.open = false;
  return ReportPrintout(ctx, reports::RunPrintAnswer(dm, ctx.ui, input), *out);
}

CliRegistration registration({"print-answer", "--ids ID,ID,... --out FILE.xlsx",
                              "the insurer's answer printout of the cases (medp.id) as a workbook (SMO mode)",
                              Run});

}  // namespace
}  // namespace fssreg::cli
