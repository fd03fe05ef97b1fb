#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fssreg::fb {

// The error code of an open refused because another process's engine holds the
// database file in a mode that excludes others ("Database already opened with
// engine instance, incompatible with current").
inline constexpr int64_t kDatabaseHeldElsewhere = 335545107;

// The error codes of a write that meets another connection's uncommitted or
// newer change: the write transaction does not wait, so it fails at once
// ("lock conflict on no wait transaction", "update conflicts with concurrent
// update", "deadlock", "object ... is in use").
inline constexpr int64_t kLockConflictCodes[] = {335544345, 335544451, 335544336, 335544453};

// The error codes of a connection the server ended or the network lost
// ("connection shutdown", "database shutdown", "Error reading data from the
// connection", "Error writing data to the connection", "Connection lost to database").
inline constexpr int64_t kConnectionLostCodes[] = {335544856, 335544528, 335544726,
                                                   335544727, 335544741, 335544648};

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
  // Another connection holds what this one tried to change (see kLockConflictCodes).
  bool IsLockConflict() const { return HasAnyOf(kLockConflictCodes); }
  // The connection to the database is gone (see kConnectionLostCodes).
  bool IsConnectionLost() const { return HasAnyOf(kConnectionLostCodes); }

 private:
  template <size_t N>
  bool HasAnyOf(const int64_t (&codes)[N]) const {
    return std::any_of(std::begin(codes), std::end(codes), [this](int64_t c) { return HasCode(c); });
  }

  std::vector<int64_t> codes_;
};

}  // namespace fssreg::fb
