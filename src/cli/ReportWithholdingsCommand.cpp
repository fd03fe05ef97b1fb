// fssreg-cli report-withholdings --kind lpu|persons|refusals --year Y --from M
// --to M --smo CODE --out FILE.xlsx: an insurer's withholdings of the months
// from M to M of the year, by provider, by person, or the providers' refusals,
// as the withholdings dialog ("Удержания...") chooses them.
#include <map>

#include "cli/CliCommand.h"
#include "cli/PrintoutCommands.h"
#include "core/TDM.h"
#include "reports/Withholdings.h"
#include "util/MessageFormat.h"

namespace fssreg::cli {
namespace {

// Shown as a refusal when SelectInsurer finds no insurer with the given code; %s takes the code
// exactly as typed after --smo.
constexpr const char* kUnknownSmo =
    "Страховая медицинская организация с кодом %s не найдена в справочнике СМО";
// Added only for a by-provider report that ended Done with no message of its own; %s takes the
// output path and %d the record count, read as the number of providers.
constexpr const char* kSavedProviders = "Отчёт сохранён в файл %s, медицинских организаций: %d";

// Matching is exact and case-sensitive, so "LPU" or " lpu" is rejected as an unknown kind; a
// missing --kind fails before any other option is checked.
reports::WithholdingsKind Kind(const std::optional<std::string>& kind) {
  static const std::map<std::string, reports::WithholdingsKind> kKinds = {
      {"lpu", reports::WithholdingsKind::ByLpu},
      {"persons", reports::WithholdingsKind::ByPerson},
      {"refusals", reports::WithholdingsKind::Refusals}};
  if (!kind) throw UsageError("--kind is needed: lpu, persons or refusals");
  const auto found = kKinds.find(*kind);
  if (found == kKinds.end())
    throw UsageError("--kind must be lpu, persons or refusals, not \"" + *kind + "\"");
  return found->second;
}

// IntOption defaults to 0, so a missing option fails the 1 to 12 check and turns into a UsageError
// just as "13" does.
int Month(CliArgs& args, const std::string& option) {
  const int month = args.IntOption(option, 0);
  if (month < 1 || month > 12) throw UsageError(option + " must be a month, 1 to 12");
  return month;
}

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const reports::WithholdingsKind kind = Kind(args.Option("--kind"));
  // The default of 0 fails the 2010 to 3010 check further down, so --year is in effect required.
  const int year = args.IntOption("--year", 0);
  const int from = Month(args, "--from");
  const int to = Month(args, "--to");
  const auto smo = args.Option("--smo");
  const auto out = args.Option("--out");
  if (!args.Positional().empty())
    throw UsageError("report-withholdings takes no arguments besides its options");
  if (year < 2010 || year > 3010) throw UsageError("--year must be a year from 2010 to 3010");
  // Equal months are allowed and select a single month; --from 5 --to 3 is rejected.
  if (from > to) throw UsageError("--from must not be a month after --to");
  if (!smo) throw UsageError("--smo is needed: the insurer's code");
  if (!out) throw UsageError("--out is needed");

  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  // An unknown insurer code ends the command as a refusal before anything is asked or written.
  if (!reports::SelectInsurer(dm, *smo))
    return Report(ctx, WorkflowResult::Refused(FormatMessage(kUnknownSmo, {*smo})));
  auto input = reports::AskWithholdings(dm, kind, year, from, to);
  input->outPath = *out;
  // The output path replaces whatever the ask step chose, and the file is not opened after it is
  // saved.
  input->open = false;
  WorkflowResult result = reports::RunWithholdings(dm, ctx.ui, *input);
  if (kind == reports::WithholdingsKind::ByLpu && result.outcome == Outcome::Done && !result.message)
    result.message = ResultMessage{MessageIcon::Information, kTitleInformation,
                                   FormatMessage(kSavedProviders, {*out, std::to_string(result.records)})};
  return ReportPrintout(ctx, std::move(result), *out);
}

CliRegistration registration(
    {"report-withholdings", "--kind lpu|persons|refusals --year Y --from M --to M --smo CODE --out FILE.xlsx",
     "an insurer's withholdings of the months from M to M of year Y (by the invoice date): by provider, "
     "by person, or the providers' refusals",
     Run});

}  // namespace
}  // namespace fssreg::cli
