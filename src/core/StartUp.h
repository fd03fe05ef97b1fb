#pragma once
#include <string>

#include "core/TDM.h"
#include "core/Ui.h"

namespace fssreg {

// The program's start-up without windows: the data module's start
// (configuration, register connection, month list, period tree, insured-persons
// register tables) and then the SMO code check of SMO mode. Every failure is
// shown through `ui` with the system's message. Returns whether the program
// may go on; on false no further start-up step may run and the program ends.
// The desktop program calls the two steps itself, around its main window's creation.
bool StartUp(TDM& dm, const std::string& programDir, Ui& ui);

}  // namespace fssreg
