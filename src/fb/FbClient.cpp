#include "fb/FbClient.h"

#include <clocale>
#include <cstring>

#include "fb/DbError.h"
#include "util/CodePage.h"

namespace fssreg::fb {

namespace {

// The layer hands database file names to the client as UTF-8 (the program's
// text); the client turns them into the system's file-name encoding through the
// process's LC_CTYPE, which it reads once. A process still in the plain "C"
// locale would refuse every non-ASCII path, so the environment's locale is
// taken first, and a UTF-8 one when the environment names none.
void UseSystemFileNameEncoding() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0) return;
  const char* fromEnvironment = std::setlocale(LC_CTYPE, "");
  if (fromEnvironment && std::strcmp(fromEnvironment, "C") != 0 && std::strcmp(fromEnvironment, "POSIX") != 0)
    return;
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

Firebird::IMaster* Master() {
  static Firebird::IMaster* master = [] {
    UseSystemFileNameEncoding();
    return Firebird::fb_get_master_interface();
  }();
  return master;
}

Firebird::IUtil* Util() {
  static Firebird::IUtil* util = Master()->getUtilInterface();
  return util;
}

Firebird::IProvider* Provider() {
  static Firebird::IProvider* provider = Master()->getDispatcher();
  return provider;
}

void ThrowDbError(const Firebird::FbException& e) {
  char buf[2048];
  const unsigned n = Util()->formatStatus(buf, sizeof buf, e.getStatus());
  const intptr_t* errors = e.getStatus()->getErrors();
  const int64_t code = errors && errors[0] == isc_arg_gds ? errors[1] : 0;
  throw DbError(Cp1251ToUtf8(std::string_view(buf, n)), code);
}

}  // namespace fssreg::fb
