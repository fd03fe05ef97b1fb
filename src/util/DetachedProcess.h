#pragma once
#include <string>
#include <system_error>
#include <vector>

namespace fssreg {

// Starts the program file `path` with the arguments `args` and does not wait
// for it: it runs on in a session of its own, also after this program ends,
// and leaves no zombie behind. It inherits no open file of this program but
// standard input, output and error. Returns the system's error when the
// program could not be started (a file that is no program, no right to run it),
// an empty error code when it runs.
std::error_code StartDetached(const std::string& path, const std::vector<std::string>& args);

}  // namespace fssreg
