#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ConsoleUi.h"
#include "core/TDM.h"
#include "core/WorkflowResult.h"

namespace fssreg::cli {

// What a command gets: the program directory (--home, FSSREG_HOME or the
// executable's folder), the console Ui and its own arguments.
struct CliContext {
  std::string homeDir;
  ConsoleUi& ui;
  std::vector<std::string> args;
};

// Wrong usage of a command: the program prints the message and the command's usage and exits 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A command's result: 0 when it ended with its success message, 1 on a refusal or an error.
using CliHandler = std::function<int(CliContext&)>;

struct CliCommand {
  std::string name;
  std::string usage;  // arguments after the name, for the help text
  std::string summary;
  CliHandler run;
};

std::vector<CliCommand>& CliCommands();

// The end of every workflow command: shows the result on the console (the
// error list, then the message) and returns its exit status (0 done, 1 refused,
// cancelled or failed).
int Report(CliContext& ctx, const WorkflowResult& result);

// The kind of copy a command belongs to, as the window shows its button only
// on that copy's page: the fund's (RunMode=TFOMS) or an insurer's (any other).
enum class Copy { Fund, Insurer };

// Starts the data module as the window does (StartUp) and refuses a register
// of the other kind of copy with the error message, so that a fund's file is
// never stored in an insurer's register or the other way round. False when the
// command must end (exit status 1).
bool StartUpOn(Copy copy, TDM& dm, CliContext& ctx);

// Registers a command at program start. Each command lives in its own
// src/cli/*Command.cpp and registers itself with a static CliRegistration.
struct CliRegistration {
  explicit CliRegistration(CliCommand command) { CliCommands().push_back(std::move(command)); }
};

// Argument helpers for commands: "--name VALUE" options and positional arguments.
class CliArgs {
 public:
  explicit CliArgs(const std::vector<std::string>& args) : args_(args) {}
  // The value of "--name VALUE" (removed from the list), or nullopt. Throws UsageError when the value is
  // missing.
  std::optional<std::string> Option(const std::string& name);
  std::vector<std::string> Options(const std::string& name);  // every occurrence
  bool Flag(const std::string& name);                         // "--name" present (removed)
  int IntOption(const std::string& name, int def);            // UsageError when not a number
  // What remains after options were taken; UsageError when an unknown "--x" is left.
  std::vector<std::string> Positional() const;

 private:
  std::vector<std::string> args_;
};

}  // namespace fssreg::cli
