// fssreg-cli periods: the period tree of the register of FSS.ini, a year node
// ("2013 год") followed by its month nodes, indented, in the tree's order.
#include <iostream>

#include "cli/CliCommand.h"
#include "core/StartUp.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  if (!args.Positional().empty()) throw UsageError("periods takes no arguments");
  TDM dm;
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return 1;
  fb::Query& tree = dm.Tree;
  const int months = tree.FieldIndex("MONTHS");
  const int naim = tree.FieldIndex("NAIM");
  for (int i = 0; i < tree.RecordCount(); ++i)
    std::cout << (tree.Cell(i, months).IsNull() ? "" : "  ") << tree.Cell(i, naim).AsText() << "\n";
  return 0;
}

CliRegistration registration({"periods", "", "prints the period tree of the register", Run});

}  // namespace
}  // namespace fssreg::cli
