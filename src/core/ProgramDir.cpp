/*
 * Finds the program directory from an explicit home, then the environment, then the executable's
 * own location.
 */
#include "core/ProgramDir.h"

#include <cstdlib>
#include <filesystem>

namespace fssreg {

std::string ExecutablePath(const std::string& argv0) {
  std::error_code ec;
  // Where this link cannot be read, argv0 is made absolute against the current directory instead;
  // an error there yields an empty path.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
  return std::filesystem::absolute(argv0, ec).string();
}

std::string ProgramDir(const std::string& home, const std::string& argv0) {
  if (!home.empty()) return std::filesystem::absolute(home).string();
  if (const char* env = std::getenv("FSSREG_HOME"); env && *env)
    return std::filesystem::absolute(env).string();
  return std::filesystem::path(ExecutablePath(argv0)).parent_path().string();
}

}  // namespace fssreg
