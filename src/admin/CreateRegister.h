#pragma once
#include <string>
#include <vector>

#include "core/WorkflowResult.h"

namespace fssreg {

// Creates a new register database file at `path` (SQL dialect 3, default
// character set WIN1251) and applies every update_*.sql script of
// `scriptsDir` in name order, each through the script runner with the
// terminator "@" in a unit of its own. Refuses (std::runtime_error) a path
// that exists already; a script the database rejects raises fb::DbError and
// the half-made file is removed. Returns the names of the scripts applied.
std::vector<std::string> CreateRegister(const std::string& path, const std::string& scriptsDir);

// The command `fssreg-cli create-register`.
struct CreateRegisterInput {
  std::string path;        // the new database file
  std::string scriptsDir;  // the register scripts, update_*.sql
};

// Refused, changing nothing, when the file exists already; otherwise
// CreateRegister, Done with the names of the scripts applied in `files`.
// Errors of CreateRegister reach the caller.
WorkflowResult RunCreateRegister(const CreateRegisterInput& input);

}  // namespace fssreg
