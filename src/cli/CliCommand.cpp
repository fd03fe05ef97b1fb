/*
 * Holds the command registry and the start-up and argument helpers that every command uses.
 * CliArgs works on its own copy of the arguments: Option, Options and Flag erase what they match.
 * Positional must therefore come last, after every option was taken, so that it returns only what
 * is left and catches unknown options.
 */
#include "cli/CliCommand.h"

#include <algorithm>

#include "core/StartUp.h"

namespace fssreg::cli {

// A function-local static is built on first use, so CliRegistration objects in other files find it
// constructed whatever their initialization order.
std::vector<CliCommand>& CliCommands() {
  static std::vector<CliCommand> commands;
  return commands;
}

bool StartUpOn(Copy copy, TDM& dm, CliContext& ctx) {
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return false;
  // Fund needs IsTfoms true and Insurer needs it false; comparing the two booleans covers both
  // cases.
  if (dm.GetRunMode().IsTfoms() == (copy == Copy::Fund)) return true;
  ctx.ui.Message(MessageIcon::Error, kTitleError,
                 copy == Copy::Fund
                     ? "Команда выполняется только в копии ТФОМС (RunMode=TFOMS в файле FSS.ini)"
                     : "Команда выполняется только в копии СМО (RunMode=SMO_XXXX в файле FSS.ini)");
  return false;
}

int Report(CliContext& ctx, const WorkflowResult& result) {
  ShowResult(ctx.ui, result);
  return ExitStatus(result.outcome);
}

std::optional<std::string> CliArgs::Option(const std::string& name) {
  auto it = std::find(args_.begin(), args_.end(), name);
  if (it == args_.end()) return std::nullopt;
  // An option given last, with no value after it, is a usage error rather than absent.
  if (it + 1 == args_.end()) throw UsageError(name + " needs a value");
  std::string value = *(it + 1);
  // The name and its value are both erased, so Options finds the next occurrence and Positional
  // never sees them.
  args_.erase(it, it + 2);
  return value;
}

std::vector<std::string> CliArgs::Options(const std::string& name) {
  std::vector<std::string> values;
  while (auto v = Option(name)) values.push_back(*v);
  return values;
}

bool CliArgs::Flag(const std::string& name) {
  auto it = std::find(args_.begin(), args_.end(), name);
  if (it == args_.end()) return false;
  args_.erase(it);
  return true;
}

int CliArgs::IntOption(const std::string& name, int def) {
  auto v = Option(name);
  if (!v) return def;
  try {
    size_t used = 0;
    const int n = std::stoi(*v, &used);
    // stoi stops at the first non-digit: "12x" gives 12 with used 2, so it is rejected;
    // out-of-range numbers throw too and become the same UsageError.
    if (used != v->size()) throw std::invalid_argument(*v);
    return n;
  } catch (const std::exception&) {
    throw UsageError(name + " needs a number, not '" + *v + "'");
  }
}

std::vector<std::string> CliArgs::Positional() const {
  for (const auto& a : args_)
    if (a.size() > 2 && a.rfind("--", 0) == 0) throw UsageError("unknown option " + a);
  return args_;
}

}  // namespace fssreg::cli
