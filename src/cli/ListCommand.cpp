// fssreg-cli list --year Y [--month M]: the person list of a period exactly as
// the main window's person grid holds it (Enter_fss in TFOMS mode, Enter_smo
// otherwise, after the period filter), each person followed by its case list
// (MedP or Medp2) indented, then the state of the print menu.
#include <iostream>
#include <optional>

#include "cli/CliCommand.h"
#include "cli/DatasetText.h"
#include "core/StartUp.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int year = args.IntOption("--year", 0);
  const int monthValue = args.IntOption("--month", 0);
  if (!args.Positional().empty() || year == 0) throw UsageError("list needs --year");
  const std::optional<int> month = monthValue == 0 ? std::nullopt : std::optional<int>(monthValue);

  TDM dm;
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return 1;
  if (!dm.SelectPeriod(year, month)) {
    ctx.ui.Message(MessageIcon::Error, kTitleError,
                   "Периода " + (month ? std::to_string(*month) + "." : std::string()) +
                       std::to_string(year) + " нет в дереве периодов");
    return 1;
  }
  const bool tfoms = dm.GetRunMode().IsTfoms();
  fb::Query& persons = tfoms ? dm.Enter_fss : dm.Enter_smo;
  fb::Query& cases = tfoms ? dm.MedP : dm.Medp2;
  std::cout << "Период: " << dm.Tree.FieldByName("NAIM").AsText() << (month ? " " + std::to_string(year) : "")
            << "\n";
  const int count = persons.RecordCount();
  std::cout << (tfoms ? "Enter_fss" : "Enter_smo") << ": " << count << "\n";
  for (int i = 0; i < count; ++i) {
    persons.MoveTo(i);  // runs the case detail of the person
    std::cout << DatasetRowText(persons, i) << "\n";
    if (!cases.IsOpen()) continue;
    for (int c = 0; c < cases.RecordCount(); ++c) std::cout << "    " << DatasetRowText(cases, c) << "\n";
  }
  std::cout << "N7/N8: " << (dm.PrintMenuEnabled() ? "enabled" : "disabled") << "\n";
  return 0;
}

CliRegistration registration({"list", "--year Y [--month M]",
                              "prints the persons of a period and their cases as the main window lists them",
                              Run});

}  // namespace
}  // namespace fssreg::cli
