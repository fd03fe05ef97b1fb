// fssreg-cli [--home DIR] [--yes|--no] COMMAND ...
// Runs one workflow with the configuration of the program directory and exits:
// 0 when it ended with its success message, 1 on a refusal or an error, 2 on wrong usage.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/CliCommand.h"
#include "core/DbErrorText.h"
#include "core/ProgramDir.h"
#include "core/StopRequest.h"
#include "fb/EngineShutdown.h"

using namespace fssreg;
using namespace fssreg::cli;

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: fssreg-cli [--home DIR] [--yes|--no] COMMAND ...\n\ncommands:\n";
  auto commands = CliCommands();
  std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.name < b.name; });
  for (const auto& c : commands) out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // SIGTERM, SIGINT and SIGHUP unwind the command at its next cancellation point.
  InstallStopSignals();
  // Destroyed last: the engine is shut down here, after the command's data module is gone.
  const fb::EngineShutdown engine;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string home;
  bool yes = false;
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args[0] == "--home" && args.size() > 1) {
      home = args[1];
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0] == "--yes" || args[0] == "--no") {
      yes = args[0] == "--yes";
      args.erase(args.begin());
    } else if (args[0] == "--help") {
      PrintUsage(std::cout);
      return 0;
    } else {
      std::cerr << "unknown option " << args[0] << "\n";
      PrintUsage(std::cerr);
      return 2;
    }
  }
  if (args.empty()) {
    PrintUsage(std::cerr);
    return 2;
  }
  const auto& commands = CliCommands();
  auto it = std::find_if(commands.begin(), commands.end(), [&](auto& c) { return c.name == args[0]; });
  if (it == commands.end()) {
    std::cerr << "unknown command " << args[0] << "\n";
    PrintUsage(std::cerr);
    return 2;
  }
  ConsoleUi ui;
  ui.answerYes = yes;
  CliContext ctx{ProgramDir(home, argv[0]), ui, std::vector<std::string>(args.begin() + 1, args.end())};
  try {
    const int rc = it->run(ctx);
    return rc;
  } catch (const Interrupted& e) {
    // The command's open write unit was rolled back as it unwound.
    ui.Message(MessageIcon::Error, kTitleError, e.what());
    return 1;
  } catch (const UsageError& e) {
    std::cerr << e.what() << "\nusage: fssreg-cli " << it->name << " " << it->usage << "\n";
    return 2;
  } catch (const std::exception& e) {
    // An error the command does not handle: shown with its own text, as the application's error box does.
    ui.Message(MessageIcon::Error, kTitleError, DbErrorText(e));
    return 1;
  }
}
