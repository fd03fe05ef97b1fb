#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbf/XbaseValue.h"

namespace fssreg {

// A field of the table an expression is compiled against: its name, type
// letter (C, N, F, D, L), offset in the raw record, width and decimals.
struct XbaseField {
  std::string name;
  char type = 'C';
  size_t offset = 0;
  size_t width = 0;
  int decimals = 0;
};

// An operand of an expression that only joins texts with "+": a field as
// stored, DTOS() of a field, or a text literal.
struct XbaseJoinPart {
  enum class Kind { Field, DateText, Literal };
  Kind kind = Kind::Field;
  size_t field = 0;  // Field, DateText: index in the field list
  std::string text;  // Literal: its bytes
};

// The record an expression is evaluated over: the value of the field at an
// index of the field list the expression was compiled against.
class XbaseRecord {
 public:
  virtual ~XbaseRecord() = default;
  virtual XbaseValue FieldValue(size_t fieldIndex) const = 0;
};

// An expression of the xBase (dBase/Clipper) language compiled against a
// table's fields: field names without regard to case (an alias before "->"
// is ignored), text literals in ' or ", numbers, .T./.F., the operators and
// the built-in functions. Compiling raises DbfError with the language's
// messages: "Field/variable %s is unknown", "Syntax Error in expression
// \"...\"" (also for an unknown function), "Missing closing parentheses",
// "Missing closing' on literal", "Expecting .T. or .F.". Evaluating raises
// "Expression cannot be evaluated" or "Variant types mismatch for compare".
class XbaseExpression {
 public:
  XbaseExpression(std::string text, const std::vector<XbaseField>& fields);
  ~XbaseExpression();
  XbaseExpression(XbaseExpression&&) noexcept;
  XbaseExpression& operator=(XbaseExpression&&) noexcept;

  XbaseValue Evaluate(const XbaseRecord& record) const;
  const std::string& Text() const { return text_; }
  // Indexes of the fields the expression names, in order of first appearance.
  const std::vector<size_t>& FieldReferences() const { return fieldReferences_; }
  // The operands, left to right, when the expression is a single operand of
  // that kind or joins such operands with "+" alone; nullopt otherwise. Field
  // types are not checked here: "+" joins only texts when every operand is one.
  std::optional<std::vector<XbaseJoinPart>> JoinedParts() const;

  struct Node;

 private:
  std::string text_;
  std::unique_ptr<Node> root_;
  std::vector<size_t> fieldReferences_;
};

}  // namespace fssreg
