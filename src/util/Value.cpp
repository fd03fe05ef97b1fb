/*
 * Each conversion checks the variant's alternatives in turn and parses text with Decimal::Parse or
 * the Date parsers; AsInt and AsDecimal fall back to AsDouble for the rest.
 */
#include "util/Value.h"

#include <cmath>
#include <stdexcept>

namespace fssreg {

Value::Value(Date v) {
  // A null Date leaves the variant as monostate, so IsNull holds for it.
  if (!v.IsNull()) v_ = v;
}

bool Value::IsNumber() const {
  return std::holds_alternative<int64_t>(v_) || std::holds_alternative<double>(v_) ||
         std::holds_alternative<Decimal>(v_);
}

std::string Value::AsText() const {
  struct {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const {
      char buf[64];
      // Fifteen significant digits, so 0.1 prints as "0.1" without binary noise.
      std::snprintf(buf, sizeof buf, "%.15g", v);
      return buf;
    }
    std::string operator()(const Decimal& v) const { return v.ToString(); }
    std::string operator()(const Date& v) const { return v.ToDmy(); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(bool v) const { return v ? "1" : "0"; }
  } visit;
  return std::visit(visit, v_);
}

double Value::AsDouble() const {
  if (auto p = std::get_if<int64_t>(&v_)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<Decimal>(&v_)) return p->ToDouble();
  if (auto p = std::get_if<bool>(&v_)) return *p ? 1 : 0;
  // Text goes through Decimal::Parse, so "123,45" reads as 123.45.
  if (auto p = std::get_if<std::string>(&v_)) {
    auto d = Decimal::Parse(*p);
    if (!d) throw std::invalid_argument("'" + *p + "' is not a valid number");
    return d->ToDouble();
  }
  // Null reads as 0; a date is the only alternative left, and it throws.
  if (IsNull()) return 0;
  throw std::invalid_argument("a date is not a number");
}

int64_t Value::AsInt() const {
  if (auto p = std::get_if<int64_t>(&v_)) return *p;
  // Rescaling to scale 0 rounds half away from zero: 2.50 gives 3, -2.50 gives -3.
  if (auto p = std::get_if<Decimal>(&v_)) return p->Rescaled(0).Units();
  if (auto p = std::get_if<std::string>(&v_)) {
    auto d = Decimal::Parse(*p);
    if (!d) throw std::invalid_argument("'" + *p + "' is not a valid integer value");
    return d->Rescaled(0).Units();
  }
  // Only double, bool, null and date get here; llround also rounds halves away from zero, and a
  // date throws inside AsDouble.
  return static_cast<int64_t>(std::llround(AsDouble()));
}

Decimal Value::AsDecimal(int scale) const {
  if (auto p = std::get_if<int64_t>(&v_)) return Decimal(*p, 0).Rescaled(scale);
  if (auto p = std::get_if<Decimal>(&v_)) return p->Rescaled(scale);
  if (auto p = std::get_if<std::string>(&v_)) {
    auto d = Decimal::Parse(*p);
    if (!d) throw std::invalid_argument("'" + *p + "' is not a valid number");
    return d->Rescaled(scale);
  }
  // Double, bool and null go through FromDouble; a date throws inside AsDouble.
  return Decimal::FromDouble(AsDouble(), scale);
}

Date Value::AsDate() const {
  if (auto p = std::get_if<Date>(&v_)) return *p;
  if (IsNull()) return Date();
  if (auto p = std::get_if<std::string>(&v_)) {
    // Empty text is a null date, not an error; DD.MM.YYYY is tried before YYYYMMDD.
    if (p->empty()) return Date();
    if (auto d = Date::ParseDmy(*p)) return *d;
    if (auto d = Date::ParseYmd(*p)) return *d;
    throw std::invalid_argument("'" + *p + "' is not a valid date");
  }
  throw std::invalid_argument("the value is not a date");
}

bool Value::AsBool() const {
  if (auto p = std::get_if<bool>(&v_)) return *p;
  if (IsNull()) return false;
  // Text is true unless empty or exactly "0"; it is not parsed as a number here.
  if (auto p = std::get_if<std::string>(&v_)) return !p->empty() && *p != "0";
  return AsDouble() != 0;
}

}  // namespace fssreg
