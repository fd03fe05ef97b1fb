#pragma once
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fssreg::fb {

// The error code of an open refused because another process's engine holds the
// database file in a mode that excludes others ("Database already opened with
// engine instance, incompatible with current").
inline constexpr int64_t kDatabaseHeldElsewhere = 335545107;

// A failure reported by the database (or by the access layer on the database's
// behalf). what() is the server's own message text in UTF-8, the text a
// command shows as the error's own text; `Code()` is the first error code of
// the status vector (0 when the layer raised it itself).
class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& message, int64_t code = 0)
      : std::runtime_error(message), codes_(code ? std::vector<int64_t>{code} : std::vector<int64_t>{}) {}
  // `codes`: every error code of the status vector, in order.
  DbError(const std::string& message, std::vector<int64_t> codes)
      : std::runtime_error(message), codes_(std::move(codes)) {}
  int64_t Code() const { return codes_.empty() ? 0 : codes_.front(); }
  // Whether `code` is one of the status vector's error codes.
  bool HasCode(int64_t code) const { return std::find(codes_.begin(), codes_.end(), code) != codes_.end(); }

 private:
  std::vector<int64_t> codes_;
};

}  // namespace fssreg::fb
