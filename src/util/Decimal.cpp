/*
 * Fixed-point decimals held as an int64 count of units scaled by 10^-scale, with scale between 0
 * and 18. Parse, FromDouble and the constructor create values. Rescaled converts between scales,
 * rounding half away from zero when digits are dropped. Addition, subtraction and comparison first
 * bring both operands to the larger scale, so 1.5 and 1.50 compare equal.
 */
#include "util/Decimal.h"

#include <cmath>
#include <stdexcept>

namespace fssreg {
namespace {

int64_t Pow10(int n) {
  int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

}  // namespace

Decimal::Decimal(int64_t units, int scale) : units_(units), scale_(scale) {
  // 10^18 is the largest power of ten that fits in int64, which bounds Pow10.
  if (scale < 0 || scale > 18) throw std::invalid_argument("decimal scale out of range");
}

Decimal Decimal::FromDouble(double value, int scale) {
  // llround rounds to the nearest unit, so 2.675 at scale 2 gives whatever the double nearest to
  // 267.5 rounds to.
  const double scaled = value * static_cast<double>(Pow10(scale));
  return Decimal(static_cast<int64_t>(std::llround(scaled)), scale);
}

std::optional<Decimal> Decimal::Parse(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t end = text.size();
  while (end > i && text[end - 1] == ' ') --end;
  bool negative = false;
  // Surrounding spaces are trimmed and a sign is optional. "  -12,50 " gives units -1250 at scale
  // 2, and either '.' or ',' is accepted as the point.
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t units = 0;
  int scale = 0;
  bool digits = false, point = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Rejects any value that could pass INT64_MAX after the next digit, before it is added.
      if (units > (INT64_MAX - 9) / 10) return std::nullopt;
      units = units * 10 + (c - '0');
      digits = true;
      if (point) ++scale;
      if (scale > 18) return std::nullopt;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return Decimal(negative ? -units : units, scale);
}

double Decimal::ToDouble() const { return static_cast<double>(units_) / static_cast<double>(Pow10(scale_)); }

Decimal Decimal::Rescaled(int scale) const {
  if (scale == scale_) return *this;
  if (scale > scale_) return Decimal(units_ * Pow10(scale - scale_), scale);
  const int64_t div = Pow10(scale_ - scale);
  int64_t q = units_ / div;
  const int64_t r = units_ % div;
  // Rounds half away from zero: 125 at scale 2 becomes 13 at scale 1, and -125 becomes -13.
  if (2 * (r < 0 ? -r : r) >= div) q += units_ < 0 ? -1 : 1;
  return Decimal(q, scale);
}

std::string Decimal::ToString(char separator) const {
  const int64_t p = Pow10(scale_);
  // The magnitude is formed without negating INT64_MIN directly, which would overflow int64.
  const uint64_t abs = units_ < 0 ? static_cast<uint64_t>(-(units_ + 1)) + 1 : static_cast<uint64_t>(units_);
  std::string s = std::to_string(abs / static_cast<uint64_t>(p));
  if (scale_ > 0) {
    std::string frac = std::to_string(abs % static_cast<uint64_t>(p));
    s += separator;
    // Pads the fraction with leading zeros: -5 at scale 2 gives "0", then "05", so the result is
    // "-0.05".
    s += std::string(scale_ - frac.size(), '0') + frac;
  }
  return units_ < 0 ? "-" + s : s;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  const int s = std::max(a.scale_, b.scale_);
  return Decimal(a.Rescaled(s).units_ + b.Rescaled(s).units_, s);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  const int s = std::max(a.scale_, b.scale_);
  return Decimal(a.Rescaled(s).units_ - b.Rescaled(s).units_, s);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == std::strong_ordering::equal; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  const int s = std::max(a.scale_, b.scale_);
  return a.Rescaled(s).units_ <=> b.Rescaled(s).units_;
}

}  // namespace fssreg
