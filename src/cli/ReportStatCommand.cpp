// fssreg-cli report-stat --out FILE.xlsx: the statistics of the cases FSS
// confirmed, by insurer and provider, into FILE, as the menu item "Статистика
// ФСС" makes it.
#include "cli/CliCommand.h"
#include "cli/PrintoutCommands.h"
#include "core/TDM.h"
#include "reports/StatisticsReport.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto out = args.Option("--out");
  if (!args.Positional().empty()) throw UsageError("report-stat takes no arguments besides --out");
  if (!out) throw UsageError("--out is needed");
  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  reports::StatisticsInput input = reports::AskStatistics(dm);
  input.outPath = *out;
  input.open = false;
  return ReportPrintout(ctx, reports::RunStatistics(dm, ctx.ui, input), *out);
}

CliRegistration registration({"report-stat", "--out FILE.xlsx",
                              "the statistics of the cases FSS confirmed, by insurer and provider: all "
                              "cases, the withholdings by year, the providers' refusals",
                              Run});

}  // namespace
}  // namespace fssreg::cli
