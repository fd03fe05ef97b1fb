#pragma once
#include <string>
#include <string_view>

namespace fssreg {

// One token of an xBase expression.
struct XbaseToken {
  enum class Kind {
    End,
    Identifier,
    Number,
    Text,
    Logical,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Power,
    Equal,
    ExactEqual,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Contained,
    And,
    Or,
    Not,
    LeftParen,
    RightParen,
    Comma,
    Arrow
  };
  Kind kind = Kind::End;
  std::string text;  // identifier upper-cased, or the literal's bytes
  double number = 0;
  bool logical = false;
  size_t position = 0;
};

// Splits an xBase expression into tokens. Malformed literals raise DbfError
// ("Missing closing' on literal", "Expecting .T. or .F.", syntax error).
class XbaseLexer {
 public:
  explicit XbaseLexer(std::string_view text) : text_(text) {}
  XbaseToken Next();

 private:
  XbaseToken DottedWord(size_t start);
  XbaseToken NumberToken(size_t start);
  [[noreturn]] void SyntaxError() const;

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace fssreg
