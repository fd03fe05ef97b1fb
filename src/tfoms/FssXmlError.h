#pragma once
#include <stdexcept>

namespace fssreg {

// FSS file #1 or its mapping file fss.xtr cannot be read. The text is the
// message shown to the user; it names the file and, for a parser error, the line.
struct FssXmlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace fssreg
