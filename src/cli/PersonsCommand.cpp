// fssreg-cli persons [--find TEXT]: the injured persons of the register with
// their cases, as the reference-book window's person page lists them (Enter,
// each person followed by the rows of Medp3 and the sum of their costs).
// --find keeps the persons whose short name holds TEXT, ignoring case.
#include <iostream>

#include "cli/CliCommand.h"
#include "cli/DatasetText.h"
#include "core/StartUp.h"
#include "util/CodePage.h"
#include "util/Decimal.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const std::optional<std::string> find = args.Option("--find");
  if (!args.Positional().empty()) throw UsageError("persons takes only --find");

  TDM dm;
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return 1;
  dm.OpenEnter();
  const std::string wanted = find ? UpperCase(*find) : std::string();
  const int count = dm.Enter.RecordCount();
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    if (find &&
        UpperCase(dm.Enter.Cell(i, dm.Enter.FieldIndex("FIO")).AsText()).find(wanted) == std::string::npos)
      continue;
    ++shown;
    dm.Enter.MoveTo(i);  // Medp3 follows
    std::cout << DatasetRowText(dm.Enter, i) << "\n";
    Decimal sum(0, 2);
    const int sumField = dm.Medp3.FieldIndex("SUM_L");
    for (int c = 0; c < dm.Medp3.RecordCount(); ++c) {
      std::cout << "    " << DatasetRowText(dm.Medp3, c) << "\n";
      if (const Value& v = dm.Medp3.Cell(c, sumField); !v.IsNull()) sum = sum + v.AsDecimal(2);
    }
    std::cout << "    Итого SUM_L=" << sum.ToString() << "\n";
  }
  std::cout << "Лиц: " << shown << "\n";
  return 0;
}

CliRegistration registration({"persons", "[--find TEXT]",
                              "prints the injured persons with their cases as the reference book lists them",
                              Run});

}  // namespace
}  // namespace fssreg::cli
