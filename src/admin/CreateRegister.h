#pragma once
#include <string>
#include <vector>

namespace fssreg {

// Creates a new register database file at `path` (SQL dialect 3, default
// character set WIN1251) and applies every update_*.sql script of
// `scriptsDir` in name order, each through the script runner with the
// terminator "@" and committed at its end. Refuses (std::runtime_error) a path
// that exists already; a script the database rejects raises fb::DbError and
// the half-made file is removed. Returns the names of the scripts applied.
std::vector<std::string> CreateRegister(const std::string& path, const std::string& scriptsDir);

}  // namespace fssreg
