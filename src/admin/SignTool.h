#pragma once
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;

// The external electronic-signature program, started in its signing mode by
// the menu item N14 "ЭЦП". It is not part of the system; the program only starts it.
inline constexpr const char* kSignToolFile = "ZEP.exe";
inline constexpr const char* kSignToolArgument = "-sign";

// Where the signing program is taken from: the program directory, then each
// directory of `searchPath` (the program search path, PATH) in order. Never
// the current directory: a search path entry that is empty or relative, which
// names it, is passed over, so a file of that name dropped wherever the program
// was started from is not run. nullopt when no such directory holds an
// executable file of that name.
std::optional<std::string> FindSignTool(const std::string& programDir, const std::string& searchPath);

// Starts ZEP.exe -sign, found as above in the register's program directory and
// the environment's PATH, and does not wait for it. Done, without a message,
// once it runs; Failed with "Не удалось запустить программу ЭЦП ZEP.exe: "
// and the reason when it is not found or cannot be started.
WorkflowResult RunSignTool(TDM& dm);

}  // namespace fssreg
