#pragma once
#include <string>

namespace fssreg {

// The program directory: where FSS.ini, fss.xtr, templates/ and the LPU lookup
// tables live. `home` (from --home) wins, then the environment variable
// FSSREG_HOME, then the directory of the running executable (`argv0` is a
// fallback when /proc/self/exe cannot be read).
std::string ProgramDir(const std::string& home, const std::string& argv0);
// The full path of the running executable.
std::string ExecutablePath(const std::string& argv0);

}  // namespace fssreg
