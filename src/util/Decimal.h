#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace fssreg {

// A fixed-point number: an integer count of units of 10^-scale. Money in the
// register is a Decimal with scale 2, never a double.
class Decimal {
 public:
  Decimal() = default;
  Decimal(int64_t units, int scale);
  static Decimal FromInt(int64_t value) { return Decimal(value, 0); }
  // Rounds half away from zero to the given scale.
  static Decimal FromDouble(double value, int scale);
  // Parses "-123.45", "123,45", " 7"; nullopt for anything else.
  static std::optional<Decimal> Parse(const std::string& text);

  int64_t Units() const { return units_; }
  int Scale() const { return scale_; }
  double ToDouble() const;
  // Rounded half away from zero to a new scale.
  Decimal Rescaled(int scale) const;
  // Text with exactly `scale` decimals and the given separator ("1234.50").
  std::string ToString(char separator = '.') const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  int64_t units_ = 0;
  int scale_ = 0;
};

}  // namespace fssreg
