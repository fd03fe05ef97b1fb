/*
 * Copies the pattern character by character, putting the next argument in place of each "%s" or
 * "%d" while arguments remain.
 */
#include "util/MessageFormat.h"

namespace fssreg {

std::string FormatMessage(const char* pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && arg != args.end()) {
      out += *arg++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace fssreg
