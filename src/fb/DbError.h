#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fssreg::fb {

// A failure reported by the database (or by the access layer on the database's
// behalf). what() is the server's own message text in UTF-8, the text a
// command shows as the error's own text; `Code()` is the first error code of
// the status vector (0 when the layer raised it itself).
class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& message, int64_t code = 0) : std::runtime_error(message), code_(code) {}
  int64_t Code() const { return code_; }

 private:
  int64_t code_;
};

}  // namespace fssreg::fb
