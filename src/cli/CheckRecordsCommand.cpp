// fssreg-cli check-records --from DD.MM.YYYY --to DD.MM.YYYY [--out FILE.xlsx]:
// the record control of the cases sent to the insurers, as the TFOMS page's
// button "Контроль записей" runs it with the dates of its period dialog. Clean:
// the message and exit 0; otherwise the list of inconsistent records goes to
// FILE (by default a new workbook in the reports folder).
#include "cli/CliCommand.h"
#include "cli/PrintoutCommands.h"
#include "core/TDM.h"
#include "reports/ReportFile.h"
#include "tfoms/CheckRecords.h"

namespace fssreg::cli {
namespace {

Date DateOption(CliArgs& args, const std::string& option) {
  const auto text = args.Option(option);
  if (!text) throw UsageError(option + " is needed: a date DD.MM.YYYY");
  const auto date = Date::ParseDmy(*text);
  if (!date) throw UsageError(option + " must be a date DD.MM.YYYY, not \"" + *text + "\"");
  return *date;
}

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  CheckRecordsInput input;
  input.from = DateOption(args, "--from");
  input.to = DateOption(args, "--to");
  const auto out = args.Option("--out");
  if (!args.Positional().empty()) throw UsageError("check-records takes no arguments besides its options");

  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  input.templatePath = reports::TemplatePath(dm.GetConfig().ProgramDir(), kInconsistentRecordsTemplate);
  input.outPath =
      out ? *out : reports::NewReportPath(dm.GetConfig().ReportsDir(), "check_records", input.moment);
  return ReportPrintout(ctx, RunCheckRecords(dm, ctx.ui, input), input.outPath);
}

CliRegistration registration({"check-records", "--from DD.MM.YYYY --to DD.MM.YYYY [--out FILE.xlsx]",
                              "the record control: the cases sent to the insurers whose costs differ or "
                              "that have no answer, by last day of treatment in the range",
                              Run});

}  // namespace
}  // namespace fssreg::cli
