#pragma once
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace fssreg {

// Every failure of the DBF layer: open, read, write, create and index errors.
// The message is the layer's fixed text with its arguments filled in; the
// calling workflow decides what the user sees.
class DbfError : public std::runtime_error {
 public:
  explicit DbfError(const std::string& message) : std::runtime_error(message) {}
  // `pattern` holds one "%s" or "%d" per argument, filled in order.
  DbfError(const char* pattern, std::initializer_list<std::string> args);
};

}  // namespace fssreg
