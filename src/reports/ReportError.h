#pragma once
#include <stdexcept>
#include <string>

namespace fssreg::reports {

// A report could not be made: a template that is not a workbook, a part that
// is not well-formed XML, a workbook that cannot be written. what() is a
// Russian text for the user that names the file concerned.
struct ReportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace fssreg::reports
