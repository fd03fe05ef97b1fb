// fssreg-cli update-db SCRIPT: applies an update script to the register of
// FSS.ini, as the main menu's database update does, and ends.
#include <filesystem>

#include "admin/UpdateDb.h"
#include "cli/CliCommand.h"
#include "core/StartUp.h"

namespace fssreg::cli {
namespace {

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("update-db needs the path of one update script");
  std::error_code ec;
  const std::filesystem::path script = std::filesystem::absolute(positional[0], ec);
  // The open-file dialog only lets an existing file be chosen.
  if (ec || !std::filesystem::is_regular_file(script, ec)) {
    ctx.ui.Message(MessageIcon::Error, kTitleError, "Файл \"" + positional[0] + "\" не найден");
    return 1;
  }
  TDM dm;
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return 1;
  return Report(ctx, RunUpdateDb(dm, ctx.ui, {script.string()}));
}

CliRegistration registration({"update-db", "SCRIPT",
                              "applies an update script (update_YYYYMMDD.sql) to the register of FSS.ini",
                              Run});

}  // namespace
}  // namespace fssreg::cli
