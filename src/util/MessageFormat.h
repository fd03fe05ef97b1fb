#pragma once
#include <initializer_list>
#include <string>

namespace fssreg {

// Fills the system's message patterns: each "%s" or "%d" of `pattern` takes the
// next argument's text, in order. A placeholder without an argument stays as
// it is; arguments beyond the placeholders are dropped.
std::string FormatMessage(const char* pattern, std::initializer_list<std::string> args);

}  // namespace fssreg
