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
  const std::string& path = positional[0];
  const std::filesystem::path scripts =
      std::filesystem::path(ExecutablePath("")).parent_path() / "db" / "register";
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    ctx.ui.Message(MessageIcon::Error, kTitleError,
                   "Файл \"" + path + "\" уже существует: реестр создаётся только в новом файле");
    return 1;
  }
  const auto applied = CreateRegister(path, scripts.string());
  for (const auto& name : applied) std::cout << "applied " << name << "\n";
  std::cout << "Register database created: " << path << "\n";
  return 0;
}

CliRegistration registration({"create-register", "PATH",
                              "creates a new register database file from the bundled register scripts", Run});

}  // namespace
}  // namespace fssreg::cli
