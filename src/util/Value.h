#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "util/Date.h"
#include "util/Decimal.h"

namespace fssreg {

// A typed field or parameter value: null, integer, floating point, fixed-point,
// date, text (UTF-8) or boolean. Database fields and DBF fields are read as
// Values typed as their source delivers them.
class Value {
 public:
  using Variant = std::variant<std::monostate, int64_t, double, Decimal, Date, std::string, bool>;

  Value() = default;
  Value(int v) : v_(static_cast<int64_t>(v)) {}
  Value(int64_t v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(Decimal v) : v_(v) {}
  Value(Date v);  // a null Date gives a null Value
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(bool v) : v_(v) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  bool IsDate() const { return std::holds_alternative<Date>(v_); }
  bool IsNumber() const;
  const Variant& Raw() const { return v_; }

  // Conversions. Null gives "" / 0 / null date / false. Text is parsed where
  // it makes sense; an impossible conversion throws std::invalid_argument.
  std::string AsText() const;  // dates as DD.MM.YYYY, decimals with '.'
  int64_t AsInt() const;       // rounds half away from zero
  double AsDouble() const;
  Decimal AsDecimal(int scale) const;
  Date AsDate() const;  // text in DD.MM.YYYY or YYYYMMDD
  bool AsBool() const;

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  Variant v_;
};

}  // namespace fssreg
