#include "fb/FbClient.h"

#include "fb/DbError.h"
#include "util/CodePage.h"

namespace fssreg::fb {

Firebird::IMaster* Master() {
  static Firebird::IMaster* master = Firebird::fb_get_master_interface();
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
