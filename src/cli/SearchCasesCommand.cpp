// fssreg-cli search-cases --year Y: records the treatment cases of every
// registered person found in the year's treatment databases named in FSS.ini,
// as the button "Поиск оказанной мед.помощи" does with the year chosen in its
// dialog. The progress goes to standard error, the summary to standard output.
#include <iostream>

#include "cli/CliCommand.h"
#include "core/TDM.h"
#include "search/SearchCases.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int year = args.IntOption("--year", 0);
  if (!args.Positional().empty()) throw UsageError("search-cases takes no arguments besides --year");
  if (year < kFirstSearchYear || year > kLastSearchYear) throw UsageError("--year must be 2009 to 3000");

  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  const SearchCasesResult result = RunSearchCases(dm, ctx.ui, {year});
  if (result.outcome == Outcome::Done)
    std::cout << "persons searched: " << result.persons << ", cases recorded: " << result.records << "\n";
  return Report(ctx, result);
}

CliRegistration registration({"search-cases", "--year Y",
                              "records the cases of every registered person found in the hospital and "
                              "polyclinic databases of the year",
                              Run});

}  // namespace
}  // namespace fssreg::cli
