// fssreg-cli engine-root: prints the engine root the programs run the embedded
// engine from (made at the first use), so that another Firebird tool opens a
// register file in the same shared mode:
//   FIREBIRD=$(fssreg-cli engine-root) isql-fb /path/to/fss.fdb
// A tool in the engine's default mode beside the programs, or after one of
// them was killed, can damage the file.
#include <iostream>

#include "cli/CliCommand.h"
#include "fb/EngineRoot.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  if (!args.Positional().empty()) throw UsageError("engine-root takes no arguments");
  const std::string root = fb::UseSharedEngineRoot();
  if (root.empty()) {
    std::cerr << "the shared engine root cannot be made; the engine holds each register for one program\n";
    return 1;
  }
  std::cout << root << "\n";
  return 0;
}

CliRegistration registration({"engine-root", "",
                              "prints the engine root that Firebird tools need (in FIREBIRD) to open a "
                              "register beside the programs",
                              Run});

}  // namespace
}  // namespace fssreg::cli
