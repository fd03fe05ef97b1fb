// fssreg-cli create-register PATH: a new, empty register database made from the
// bundled register scripts (db/register beside the executable).
#include <filesystem>
#include <iostream>

#include "admin/CreateRegister.h"
#include "cli/CliCommand.h"
#include "core/ProgramDir.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("create-register needs the path of the new database file");
  const std::filesystem::path scripts =
      std::filesystem::path(ExecutablePath("")).parent_path() / "db" / "register";
  const WorkflowResult result = RunCreateRegister({positional[0], scripts.string()});
  if (result.outcome != Outcome::Done) return Report(ctx, result);
  for (const auto& name : result.files) std::cout << "applied " << name << "\n";
  std::cout << result.message->text << "\n";
  return 0;
}

CliRegistration registration({"create-register", "PATH",
                              "creates a new register database file from the bundled register scripts", Run});

}  // namespace
}  // namespace fssreg::cli
