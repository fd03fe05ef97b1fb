// fssreg-cli lpu-dict [--set NAME=ID ...]: the organisation dictionary
// LPU_dictionary.dbf of the program directory as the reference-book window's
// page shows it: each organisation name of the FSS files, the ID assigned to
// it and the register organisation that ID names. Each --set assigns an ID
// (an empty ID clears it) before the list is printed; NAME is matched as the
// load matches it, trimmed and ignoring case.
#include <iostream>

#include "admin/LpuDictionary.h"
#include "cli/CliCommand.h"

namespace fssreg::cli {
namespace {

// What the organisation column says of an entry.
std::string Organisation(const LpuDictEntry& entry) {
  if (entry.id.empty()) return "(код не заполнен)";
  if (!entry.lpuId) return "(нет в регистре)";
  return entry.lpuName;
}

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  std::vector<std::pair<std::string, std::string>> sets;
  for (const std::string& set : args.Options("--set")) {
    const size_t eq = set.rfind('=');
    if (eq == std::string::npos) throw UsageError("--set needs NAME=ID, not '" + set + "'");
    sets.emplace_back(set.substr(0, eq), set.substr(eq + 1));
  }
  if (!args.Positional().empty()) throw UsageError("lpu-dict takes no file");

  TDM dm;
  if (!StartUpOn(Copy::Fund, dm, ctx)) return 1;
  LpuDictionary dictionary(dm);
  for (const auto& [name, id] : sets) {
    const WorkflowResult result = dictionary.SetId(name, id);
    if (result.outcome != Outcome::Done) return Report(ctx, result);
  }
  const WorkflowResult read = dictionary.Read();
  if (read.outcome != Outcome::Done) return Report(ctx, read);
  std::cout << "Словарь организаций: " << dictionary.FilePath() << "\n";
  for (const LpuDictEntry& entry : dictionary.Entries())
    std::cout << "NAME=" << entry.name << " | ID=" << entry.id << " | LPU=" << Organisation(entry) << "\n";
  return Report(ctx, read);
}

CliRegistration registration({"lpu-dict", "[--set NAME=ID ...]",
                              "lists the organisation dictionary LPU_dictionary.dbf and fills in its IDs",
                              Run});

}  // namespace
}  // namespace fssreg::cli
