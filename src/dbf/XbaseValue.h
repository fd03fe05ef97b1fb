#pragma once
#include <string>
#include <variant>

#include "util/Date.h"

namespace fssreg {

// A value of the xBase expression language: character (raw bytes in the
// table's code page, padded as stored), numeric, date (possibly empty) or
// logical.
class XbaseValue {
 public:
  enum class Kind { Character, Numeric, Date, Logical };

  // The longest text the language holds, as long as the widest character
  // field: as in xBase, a longer string is an error.
  static constexpr size_t kMaxTextLength = 65535;

  XbaseValue() : v_(std::string()) {}
  // Raises DbfError "Expression cannot be evaluated" for a text longer than kMaxTextLength.
  static XbaseValue Text(std::string bytes);
  static XbaseValue Number(double n) { return XbaseValue(Variant(n)); }
  static XbaseValue OfDate(Date d) { return XbaseValue(Variant(d)); }
  static XbaseValue Logical(bool b) { return XbaseValue(Variant(b)); }

  Kind GetKind() const { return static_cast<Kind>(v_.index()); }
  bool Is(Kind k) const { return GetKind() == k; }
  // The accessors raise DbfError "Expression cannot be evaluated" for a value of another kind.
  const std::string& AsText() const;
  double AsNumber() const;
  const Date& AsDate() const;
  bool AsLogical() const;

 private:
  using Variant = std::variant<std::string, double, Date, bool>;
  explicit XbaseValue(Variant v) : v_(std::move(v)) {}
  Variant v_;
};

[[noreturn]] void ThrowCannotEvaluate();

// Orders two values of one kind: texts byte by byte as unsigned values (a
// prefix first), numbers and dates by value (an empty date first), false
// before true. Values of different kinds raise DbfError
// "Variant types mismatch for compare".
int CompareXbaseValues(const XbaseValue& a, const XbaseValue& b);

}  // namespace fssreg
