/*
 * Builds text values within the length limit, reads each kind back through accessors that throw on
 * a kind mismatch, and orders two values of one kind as -1, 0 or 1.
 */
#include "dbf/XbaseValue.h"

#include "dbf/DbfError.h"

namespace fssreg {

void ThrowCannotEvaluate() { throw DbfError("Expression cannot be evaluated"); }

XbaseValue XbaseValue::Text(std::string bytes) {
  // A text of exactly kMaxTextLength bytes is accepted; one byte more throws.
  if (bytes.size() > kMaxTextLength) ThrowCannotEvaluate();
  return XbaseValue(Variant(std::move(bytes)));
}

const std::string& XbaseValue::AsText() const {
  if (const auto* t = std::get_if<std::string>(&v_)) return *t;
  ThrowCannotEvaluate();
}

double XbaseValue::AsNumber() const {
  if (const auto* n = std::get_if<double>(&v_)) return *n;
  ThrowCannotEvaluate();
}

const Date& XbaseValue::AsDate() const {
  if (const auto* d = std::get_if<Date>(&v_)) return *d;
  ThrowCannotEvaluate();
}

bool XbaseValue::AsLogical() const {
  if (const auto* b = std::get_if<bool>(&v_)) return *b;
  ThrowCannotEvaluate();
}

int CompareXbaseValues(const XbaseValue& a, const XbaseValue& b) {
  if (a.GetKind() != b.GetKind()) throw DbfError("Variant types mismatch for compare");
  switch (a.GetKind()) {
    case XbaseValue::Kind::Character: {
      const int c = a.AsText().compare(b.AsText());  // char_traits<char> compares as unsigned char
      // compare may return any negative or positive number, so it is folded to -1 or 1: "AB"
      // against "ABC" gives -1.
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case XbaseValue::Kind::Numeric:
      return a.AsNumber() < b.AsNumber() ? -1 : a.AsNumber() > b.AsNumber() ? 1 : 0;
    case XbaseValue::Kind::Date:
      return a.AsDate() < b.AsDate() ? -1 : b.AsDate() < a.AsDate() ? 1 : 0;
    case XbaseValue::Kind::Logical:
      // false counts as 0 and true as 1, so false against true gives -1.
      return static_cast<int>(a.AsLogical()) - static_cast<int>(b.AsLogical());
  }
  return 0;
}

}  // namespace fssreg
