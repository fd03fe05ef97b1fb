// fssreg-cli print-register --year Y [--month M] [--persons ID,ID,...] --out FILE.xlsx:
// the register printout of the period (a year, or one of its months) into FILE,
// as "Печать всех" prints it; --persons prints those persons, in that order,
// as "Печать отмеченных" does.
#include "cli/CliCommand.h"
#include "cli/PrintoutCommands.h"
#include "core/StartUp.h"
#include "core/TDM.h"
#include "reports/PrintRegister.h"
#include "reports/ReportFile.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int year = args.IntOption("--year", 0);
  const int month = args.IntOption("--month", 0);
  const auto persons = args.Option("--persons");
  const auto out = args.Option("--out");
  if (!args.Positional().empty()) throw UsageError("print-register takes no arguments besides its options");
  if (!out) throw UsageError("--out is needed");
  if (year < 1900 || year > 9999) throw UsageError("--year must be a year");
  if (month < 0 || month > 12) throw UsageError("--month must be 1 to 12");
  const std::optional<int> node = month ? std::optional<int>(month) : std::nullopt;
  std::vector<std::int64_t> ids;
  if (persons) ids = ParseIdList(*persons, "--persons");

  TDM dm;
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return 1;
  reports::PrintRegisterInput input;
  if (!persons && dm.SelectPeriod(year, node)) {
    if (auto all = reports::AskPrintRegister(dm)) input = std::move(*all);
  }
  input.templatePath = reports::TemplatePath(dm.GetConfig().ProgramDir(), reports::kRegisterTemplate);
  if (persons) input.persons = ids;
  input.year = year;
  input.month = node;
  input.outPath = *out;
  input.open = false;
  return ReportPrintout(ctx, reports::RunPrintRegister(dm, ctx.ui, input), *out);
}

CliRegistration registration(
    {"print-register", "--year Y [--month M] [--persons ID,ID,...] --out FILE.xlsx",
     "the register printout of the period's cases (all persons of the period's list, "
     "or the persons given) as a workbook",
     Run});

}  // namespace
}  // namespace fssreg::cli
