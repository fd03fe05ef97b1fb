#pragma once
#include <filesystem>
#include <string>

namespace fssreg::fb {

// The embedded engine's root directory for the register programs.
//
// In its default mode the embedded engine holds a database file for one
// process: a second process that opens it gets "Database already opened with
// engine instance, incompatible with current". The engine reads firebird.conf
// from its root directory, which the FIREBIRD environment variable names
// before the client library is first used; a root whose firebird.conf sets
// ServerMode = SuperClassic lets several processes work on one file. Every
// process on a file must use the same mode.
//
// The root made here holds that firebird.conf (the mode first, then the
// engine's own settings included), links to the rest of the engine's own root
// (firebird.msg, plugins.conf, ...) and a copy of its character-set folder:
// the engine refuses a character-set library it reaches through a symbolic link.

// Makes (or finds) the shared root built from the engine's root `base` inside
// `cacheDir` and returns it. Several processes may do this at the same time:
// a root is complete before it gets its name. Throws std::filesystem::filesystem_error
// when the folder cannot be written.
std::filesystem::path MakeSharedEngineRoot(const std::filesystem::path& base,
                                           const std::filesystem::path& cacheDir);

// Whether `root` is a root made by MakeSharedEngineRoot.
bool IsSharedEngineRoot(const std::filesystem::path& root);

// Names a shared root in FIREBIRD for this process and the processes it starts,
// unless FIREBIRD already names one. The base is the root FIREBIRD named, or
// else the engine's root of the installed client library; the root lives in
// the user's cache folder. When no root can be made the environment stays as it
// was: the engine then holds each file for one process. Call before the client
// library is first used. Returns the root named in FIREBIRD, empty when none.
std::string UseSharedEngineRoot();

}  // namespace fssreg::fb
