// fssreg-cli export-smo1 --dir DIR --month M --year Y: writes SMO file #1 of
// the period into DIR from the register of FSS.ini and marks its persons as
// sent, as the button "Выгрузить файл №1 для СМО" does with the dialog's values.
#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "tfoms/ExportSmo1.h"

namespace fssreg::cli {
namespace {

// The ranges the export parameters dialog allows.
constexpr int kFirstYear = 2010;
constexpr int kLastYear = 3010;

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto dir = args.Option("--dir");
  const int month = args.IntOption("--month", 0);
  const int year = args.IntOption("--year", 0);
  if (!args.Positional().empty()) throw UsageError("export-smo1 takes no arguments besides its options");
  if (!dir) throw UsageError("--dir is needed");
  if (month < 1 || month > 12) throw UsageError("--month must be 1 to 12");
  if (year < kFirstYear || year > kLastYear) throw UsageError("--year must be 2010 to 3010");

  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  return Report(ctx, RunExportSmo1(dm, ctx.ui, {*dir, month, year}));
}

CliRegistration registration(
    {"export-smo1", "--dir DIR --month M --year Y",
     "writes SMO file #1 (fss_mmyy.dbf) of the period into DIR and marks its persons as sent", Run});

}  // namespace
}  // namespace fssreg::cli
