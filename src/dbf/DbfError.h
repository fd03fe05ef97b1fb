#pragma once
#include <stdexcept>

namespace fssreg {

// Every failure of the DBF and NTX layer, with its message text.
class DbfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fssreg
