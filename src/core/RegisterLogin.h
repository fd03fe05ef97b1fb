#pragma once

namespace fssreg {

// The login of the register and of the treatment databases: fixed parameters
// of the program, not configuration keys. A server that keeps the register must
// know this user with this password (scripts/server sets it).
inline constexpr const char* kRegisterUser = "SYSDBA";
inline constexpr const char* kRegisterPassword = "qopnutvex";

}  // namespace fssreg
