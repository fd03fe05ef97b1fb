/*
 * Turns expression text into tokens, one call to Next at a time, keeping only a view of the text
 * and a read position, so the text must outlive the lexer. Next skips separators and then decides
 * by the first byte. Identifiers are upper-cased, digits or a point followed by a digit go to
 * NumberToken, other points go to DottedWord, quotes start a literal, and anything else is matched
 * as a one- or two-byte operator. At the end of the text Next returns an End token, and it does so
 * again on every later call.
 */
#include "dbf/XbaseLexer.h"

#include <cctype>
#include <cstdlib>

#include "dbf/DbfError.h"

namespace fssreg {
namespace {

// Identifiers start with a letter or underscore, and digits may follow.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

void XbaseLexer::SyntaxError() const {
  throw DbfError("Syntax Error in expression \"" + std::string(text_) + "\"");
}

XbaseToken XbaseLexer::Next() {
  using K = XbaseToken::Kind;
  while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= ' ') ++pos_;
  XbaseToken t;
  t.position = pos_;
  if (pos_ >= text_.size()) return t;
  const size_t start = pos_;
  const char c = text_[pos_];
  const char next = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  auto op = [&](K kind, size_t length) {
    pos_ += length;
    t.kind = kind;
    return t;
  };
  if (IsLetter(c)) {
    while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
    t.kind = K::Identifier;
    t.text = Upper(text_.substr(start, pos_ - start));
    return t;
  }
  // ".5" is a number; a point not followed by a digit must open a dotted word.
  if (IsDigit(c) || (c == '.' && IsDigit(next))) return NumberToken(start);
  if (c == '.') return DottedWord(start);
  if (c == '"' || c == '\'') {
    // A literal ends at the next quote of the same kind, so 'a"b' holds a double quote, and there
    // is no escape.
    const size_t close = text_.find(c, pos_ + 1);
    if (close == std::string_view::npos) throw DbfError(std::string("Missing closing") + c + " on literal");
    t.kind = K::Text;
    t.text = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    return t;
  }
  switch (c) {
    case '+':
      return op(K::Plus, 1);
    case '-':
      // "->" is the alias arrow, not a minus followed by a greater-than.
      return next == '>' ? op(K::Arrow, 2) : op(K::Minus, 1);
    case '*':
      return next == '*' ? op(K::Power, 2) : op(K::Star, 1);
    case '/':
      return op(K::Slash, 1);
    case '%':
      return op(K::Percent, 1);
    case '^':
      return op(K::Power, 1);
    case '=':
      // "==" is the exact comparison and "=" the plain one.
      return next == '=' ? op(K::ExactEqual, 2) : op(K::Equal, 1);
    case '#':
      return op(K::NotEqual, 1);
    case '!':
      return next == '=' ? op(K::NotEqual, 2) : op(K::Not, 1);
    case '<':
      // "<>" is one more form of not-equal, alongside "#" and "!=".
      if (next == '>') return op(K::NotEqual, 2);
      return next == '=' ? op(K::LessEqual, 2) : op(K::Less, 1);
    case '>':
      return next == '=' ? op(K::GreaterEqual, 2) : op(K::Greater, 1);
    case '$':
      return op(K::Contained, 1);
    case '(':
      return op(K::LeftParen, 1);
    case ')':
      return op(K::RightParen, 1);
    case ',':
      return op(K::Comma, 1);
    default:
      // SyntaxError never returns, so no return is needed after the switch.
      SyntaxError();
  }
}

// Reads digits and at most one point that a digit follows, so "1.2.3" stops after "1.2" and "5."
// takes only "5", leaving the point to be read next.
XbaseToken XbaseLexer::NumberToken(size_t start) {
  while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])) {
    ++pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
  }
  XbaseToken t;
  t.kind = XbaseToken::Kind::Number;
  t.position = start;
  t.number = std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
  return t;
}

// .AND. .OR. .NOT. and the logical literals .T. .F. (.Y. .N. as their synonyms).
XbaseToken XbaseLexer::DottedWord(size_t start) {
  using K = XbaseToken::Kind;
  // Reads the letters after the point and needs a closing point, e.g. ".and." gives AND. A missing
  // closing point or an unknown word such as ".X." raises "Expecting .T. or .F.", even where an
  // operator was meant.
  size_t end = start + 1;
  while (end < text_.size() && IsLetter(text_[end])) ++end;
  const std::string word = Upper(text_.substr(start + 1, end - start - 1));
  const bool closed = end < text_.size() && text_[end] == '.';
  XbaseToken t;
  t.position = start;
  if (closed && (word == "AND" || word == "OR" || word == "NOT")) {
    t.kind = word == "AND" ? K::And : word == "OR" ? K::Or : K::Not;
  } else if (closed && (word == "T" || word == "F" || word == "Y" || word == "N")) {
    t.kind = K::Logical;
    t.logical = word == "T" || word == "Y";
  } else {
    throw DbfError("Expecting .T. or .F.");
  }
  // Moves past the closing point.
  pos_ = end + 1;
  return t;
}

}  // namespace fssreg
