/*
 * Parses an xBase expression against a table's fields into a tree of nodes and evaluates that tree
 * over a record. The constructor runs the recursive-descent Parser once and records which fields
 * the text names. Evaluate walks the tree, with short-circuit .AND./.OR. and a lazy IIF.
 * JoinedParts tells whether the tree is only a '+' chain of fields, text literals and DTOS(field),
 * which lets key builders copy bytes instead.
 */
#include "dbf/XbaseExpression.h"

#include <algorithm>
#include <cmath>

#include "dbf/DbfError.h"
#include "dbf/XbaseFunctions.h"
#include "dbf/XbaseLexer.h"

namespace fssreg {

using TokenKind = XbaseToken::Kind;
using Kind = XbaseValue::Kind;

// A node uses literal for Literal, field (an index into the field list) for Field, op for Unary
// and Binary, and function for Call and Iif. args holds the children, left to right.
struct XbaseExpression::Node {
  enum class Type { Literal, Field, Unary, Binary, Call, Iif };
  Type type = Type::Literal;
  XbaseValue literal;
  size_t field = 0;
  TokenKind op = TokenKind::End;
  const XbaseFunction* function = nullptr;
  std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = XbaseExpression::Node;
using NodePtr = std::unique_ptr<Node>;

NodePtr MakeNode(Node::Type type) {
  auto n = std::make_unique<Node>();
  n->type = type;
  return n;
}

// Recursive-descent parser; precedence from loosest to tightest: .OR., .AND.,
// .NOT., relations, + -, * / %, ** ^, unary signs.
class Parser {
 public:
  // Advance reads the first token so every parse level starts with token_ holding the next unread
  // token.
  Parser(const std::string& text, const std::vector<XbaseField>& fields, std::vector<size_t>& references)
      : text_(text), fields_(fields), references_(references), lexer_(text) {
    Advance();
  }

  NodePtr ParseAll() {
    // An empty expression is a syntax error, and so is text left over after a complete expression.
    if (token_.kind == TokenKind::End) SyntaxError();
    NodePtr root = Or();
    if (token_.kind != TokenKind::End) SyntaxError();
    return root;
  }

 private:
  void Advance() { token_ = lexer_.Next(); }
  [[noreturn]] void SyntaxError() const { throw DbfError("Syntax Error in expression \"" + text_ + "\""); }

  // One level of nesting (a parenthesis, a call, a unary operator) for as long as the parser is
  // inside it. An index's key expression holds at most 256 characters, so it never nests deeper
  // than 256; deeper text is refused as a syntax error before it can exhaust the stack.
  class Nesting {
   public:
    explicit Nesting(Parser& parser) : parser_(parser) {
      // Only parentheses, calls and unary operators recurse without consuming a binary operator,
      // so counting them bounds the stack. The destructor undoes the count even while an error
      // unwinds.
      if (++parser_.depth_ > kMaxNesting) parser_.SyntaxError();
    }
    ~Nesting() { --parser_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& parser_;
  };
  static constexpr int kMaxNesting = 256;

  NodePtr Binary(TokenKind op, NodePtr left, NodePtr right) {
    auto n = MakeNode(Node::Type::Binary);
    n->op = op;
    n->args.push_back(std::move(left));
    n->args.push_back(std::move(right));
    return n;
  }

  // Each binary level loops rather than recursing, so operators of a level associate to the left:
  // a .OR. b .OR. c is Or(Or(a, b), c).
  NodePtr Or() {
    NodePtr left = And();
    while (token_.kind == TokenKind::Or) {
      Advance();
      left = Binary(TokenKind::Or, std::move(left), And());
    }
    return left;
  }

  NodePtr And() {
    NodePtr left = Not();
    while (token_.kind == TokenKind::And) {
      Advance();
      left = Binary(TokenKind::And, std::move(left), Not());
    }
    return left;
  }

  NodePtr Not() {
    if (token_.kind != TokenKind::Not) return Relation();
    const Nesting nesting(*this);
    Advance();
    auto n = MakeNode(Node::Type::Unary);
    n->op = TokenKind::Not;
    n->args.push_back(Not());
    return n;
  }

  static bool IsRelation(TokenKind k) {
    return k == TokenKind::Equal || k == TokenKind::ExactEqual || k == TokenKind::NotEqual ||
           k == TokenKind::Less || k == TokenKind::LessEqual || k == TokenKind::Greater ||
           k == TokenKind::GreaterEqual || k == TokenKind::Contained;
  }

  // Relations chain the same way: a < b < c parses as (a < b) < c.
  NodePtr Relation() {
    NodePtr left = Sum();
    while (IsRelation(token_.kind)) {
      const TokenKind op = token_.kind;
      Advance();
      left = Binary(op, std::move(left), Sum());
    }
    return left;
  }

  NodePtr Sum() {
    NodePtr left = Product();
    while (token_.kind == TokenKind::Plus || token_.kind == TokenKind::Minus) {
      const TokenKind op = token_.kind;
      Advance();
      left = Binary(op, std::move(left), Product());
    }
    return left;
  }

  NodePtr Product() {
    NodePtr left = Power();
    while (token_.kind == TokenKind::Star || token_.kind == TokenKind::Slash ||
           token_.kind == TokenKind::Percent) {
      const TokenKind op = token_.kind;
      Advance();
      left = Binary(op, std::move(left), Power());
    }
    return left;
  }

  // Power is also left-associative, so 2^3^2 gives 64. Its operands are Signed, so -2^2 is (-2)^2,
  // which gives 4.
  NodePtr Power() {
    NodePtr left = Signed();
    while (token_.kind == TokenKind::Power) {
      Advance();
      left = Binary(TokenKind::Power, std::move(left), Signed());
    }
    return left;
  }

  NodePtr Signed() {
    if (token_.kind != TokenKind::Minus && token_.kind != TokenKind::Plus) return Primary();
    const Nesting nesting(*this);
    const TokenKind op = token_.kind;
    Advance();
    auto n = MakeNode(Node::Type::Unary);
    n->op = op;
    n->args.push_back(Signed());
    return n;
  }

  // End of text gets its own message; any other wrong token is a syntax error.
  void ExpectClosingParen() {
    if (token_.kind != TokenKind::RightParen) {
      if (token_.kind == TokenKind::End) throw DbfError("Missing closing parentheses");
      SyntaxError();
    }
    Advance();
  }

  NodePtr Primary() {
    NodePtr n;
    switch (token_.kind) {
      case TokenKind::Number:
        n = MakeNode(Node::Type::Literal);
        n->literal = XbaseValue::Number(token_.number);
        Advance();
        return n;
      case TokenKind::Text:
        n = MakeNode(Node::Type::Literal);
        n->literal = XbaseValue::Text(token_.text);
        Advance();
        return n;
      case TokenKind::Logical:
        n = MakeNode(Node::Type::Literal);
        n->literal = XbaseValue::Logical(token_.logical);
        Advance();
        return n;
      case TokenKind::LeftParen: {
        const Nesting nesting(*this);
        Advance();
        n = Or();
        ExpectClosingParen();
        return n;
      }
      case TokenKind::Identifier:
        return Name();
      default:
        SyntaxError();
    }
  }

  // An identifier followed by '(' is a call. In alias->field any alias is accepted and dropped.
  NodePtr Name() {
    std::string name = token_.text;
    Advance();
    if (token_.kind == TokenKind::LeftParen) return Call(name);
    if (token_.kind == TokenKind::Arrow) {  // alias->field: the alias is the table itself
      Advance();
      if (token_.kind != TokenKind::Identifier) SyntaxError();
      name = token_.text;
      Advance();
    }
    return FieldNode(name);
  }

  NodePtr FieldNode(const std::string& name) {
    // Field names match without regard to letter case; when names repeat, the first field wins.
    const auto it = std::find_if(fields_.begin(), fields_.end(), [&](const XbaseField& f) {
      return f.name.size() == name.size() &&
             std::equal(name.begin(), name.end(), f.name.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
             });
    });
    if (it == fields_.end()) throw DbfError("Field/variable " + name + " is unknown");
    auto n = MakeNode(Node::Type::Field);
    n->field = static_cast<size_t>(it - fields_.begin());
    // references_ gets each field index once, in order of first use.
    if (std::find(references_.begin(), references_.end(), n->field) == references_.end())
      references_.push_back(n->field);
    return n;
  }

  // An unknown function name is a syntax error. IIF gets its own node type so that only the chosen
  // branch is evaluated.
  NodePtr Call(const std::string& name) {
    const XbaseFunction* function = FindXbaseFunction(name);
    if (!function) SyntaxError();
    const Nesting nesting(*this);
    Advance();  // '('
    auto n = MakeNode(function->name == "IIF" ? Node::Type::Iif : Node::Type::Call);
    n->function = function;
    if (token_.kind != TokenKind::RightParen) {
      for (;;) {
        // End of text inside the argument list ends the parse with "Missing closing parentheses".
        if (token_.kind == TokenKind::End) throw DbfError("Missing closing parentheses");
        n->args.push_back(Or());
        if (token_.kind != TokenKind::Comma) break;
        Advance();
      }
    }
    ExpectClosingParen();
    const int count = static_cast<int>(n->args.size());
    // The argument count is checked only after the closing parenthesis, against the function's
    // bounds.
    if (count < function->minArgs || count > function->maxArgs) SyntaxError();
    return n;
  }

  const std::string& text_;
  const std::vector<XbaseField>& fields_;
  std::vector<size_t>& references_;
  XbaseLexer lexer_;
  XbaseToken token_;
  int depth_ = 0;
};

XbaseValue Evaluate(const Node& n, const XbaseRecord& record);

// A date moved by a number of days; a day outside the years 1 to 9999, as
// xBase dates are, cannot be evaluated.
Date AddDays(const Date& d, double days) {
  // An empty date stays empty whatever the number of days.
  if (d.IsNull()) return d;
  static const double first = Date::FromYmd(1, 1, 1).Days();
  static const double last = Date::FromYmd(9999, 12, 31).Days();
  // Days are rounded half away from zero: 1.5 moves two days, -1.5 moves two days back.
  const double moved = d.Days() + std::round(days);
  // Written as a negated range test so that a NaN count also fails.
  if (!(moved >= first && moved <= last)) ThrowCannotEvaluate();
  return Date::FromDays(static_cast<int32_t>(moved));
}

// Text joins keep every blank. Pairs not listed cannot be evaluated.
XbaseValue Plus(const XbaseValue& a, const XbaseValue& b) {
  if (a.Is(Kind::Numeric) && b.Is(Kind::Numeric)) return XbaseValue::Number(a.AsNumber() + b.AsNumber());
  if (a.Is(Kind::Character) && b.Is(Kind::Character)) return XbaseValue::Text(a.AsText() + b.AsText());
  if (a.Is(Kind::Date) && b.Is(Kind::Numeric)) return XbaseValue::OfDate(AddDays(a.AsDate(), b.AsNumber()));
  if (a.Is(Kind::Numeric) && b.Is(Kind::Date)) return XbaseValue::OfDate(AddDays(b.AsDate(), a.AsNumber()));
  ThrowCannotEvaluate();
}

XbaseValue Minus(const XbaseValue& a, const XbaseValue& b) {
  if (a.Is(Kind::Numeric) && b.Is(Kind::Numeric)) return XbaseValue::Number(a.AsNumber() - b.AsNumber());
  if (a.Is(Kind::Character) && b.Is(Kind::Character)) {
    // Trailing blanks of the left text move to the end of the result.
    std::string left = a.AsText();
    // For "AB  " - "CD" kept is 2 and blanks is 2, giving "ABCD  ". For all-blank or empty text
    // npos + 1 wraps to 0, so kept is 0.
    const size_t kept = left.find_last_not_of(' ') + 1;
    const size_t blanks = left.size() - kept;
    left.resize(kept);
    return XbaseValue::Text(left + b.AsText() + std::string(blanks, ' '));
  }
  if (a.Is(Kind::Date) && b.Is(Kind::Date)) {
    // The difference of two dates is 0 when either is empty.
    if (a.AsDate().IsNull() || b.AsDate().IsNull()) return XbaseValue::Number(0);
    return XbaseValue::Number(a.AsDate().Days() - b.AsDate().Days());
  }
  if (a.Is(Kind::Date) && b.Is(Kind::Numeric)) return XbaseValue::OfDate(AddDays(a.AsDate(), -b.AsNumber()));
  ThrowCannotEvaluate();
}

// Relations between texts compare over the length of the right-hand text, as
// xBase does with exact comparison off; "==" compares whole texts.
int Relate(const XbaseValue& a, const XbaseValue& b) {
  // Only the left text is cut: "ABC" = "AB" compares "AB" with "AB" and holds, while "AB" = "ABC"
  // compares whole texts and fails.
  if (a.Is(Kind::Character) && b.Is(Kind::Character) && a.AsText().size() > b.AsText().size())
    return CompareXbaseValues(XbaseValue::Text(a.AsText().substr(0, b.AsText().size())), b);
  return CompareXbaseValues(a, b);
}

XbaseValue Arithmetic(TokenKind op, const XbaseValue& a, const XbaseValue& b) {
  switch (op) {
    case TokenKind::Plus:
      return Plus(a, b);
    case TokenKind::Minus:
      return Minus(a, b);
    case TokenKind::Star:
      return XbaseValue::Number(a.AsNumber() * b.AsNumber());
    case TokenKind::Slash:
      // Division by zero raises instead of giving an infinity.
      if (b.AsNumber() == 0) ThrowCannotEvaluate();
      return XbaseValue::Number(a.AsNumber() / b.AsNumber());
    case TokenKind::Percent: {
      const double d = b.AsNumber();
      if (d == 0) ThrowCannotEvaluate();
      double r = std::fmod(a.AsNumber(), d);
      // The remainder takes the divisor's sign: -7 % 3 has fmod -1, plus 3 gives 2; 7 % -3 has
      // fmod 1, minus 3 gives -2.
      if (r != 0 && (r < 0) != (d < 0)) r += d;
      return XbaseValue::Number(r);
    }
    case TokenKind::Power: {
      const double r = std::pow(a.AsNumber(), b.AsNumber());
      // Overflow and results such as (-8)^0.5, which is NaN, cannot be evaluated.
      if (!std::isfinite(r)) ThrowCannotEvaluate();
      return XbaseValue::Number(r);
    }
    case TokenKind::Equal:
      return XbaseValue::Logical(Relate(a, b) == 0);
    case TokenKind::ExactEqual:
      return XbaseValue::Logical(CompareXbaseValues(a, b) == 0);
    case TokenKind::NotEqual:
      return XbaseValue::Logical(Relate(a, b) != 0);
    case TokenKind::Less:
      return XbaseValue::Logical(Relate(a, b) < 0);
    case TokenKind::LessEqual:
      return XbaseValue::Logical(Relate(a, b) <= 0);
    case TokenKind::Greater:
      return XbaseValue::Logical(Relate(a, b) > 0);
    case TokenKind::GreaterEqual:
      return XbaseValue::Logical(Relate(a, b) >= 0);
    case TokenKind::Contained:
      // An empty left text is never contained; "B" $ "ABC" holds.
      return XbaseValue::Logical(!a.AsText().empty() && b.AsText().find(a.AsText()) != std::string::npos);
    default:
      ThrowCannotEvaluate();
  }
}

XbaseValue EvaluateBinary(const Node& n, const XbaseRecord& record) {
  const XbaseValue left = Evaluate(*n.args[0], record);
  if (n.op == TokenKind::And) {
    // A false left operand is returned as it is, and the right operand is not evaluated. Only a
    // right result is turned into a Logical.
    if (!left.AsLogical()) return left;
    return XbaseValue::Logical(Evaluate(*n.args[1], record).AsLogical());
  }
  if (n.op == TokenKind::Or) {
    if (left.AsLogical()) return left;
    return XbaseValue::Logical(Evaluate(*n.args[1], record).AsLogical());
  }
  // The left operand is evaluated before the right one.
  return Arithmetic(n.op, left, Evaluate(*n.args[1], record));
}

XbaseValue Evaluate(const Node& n, const XbaseRecord& record) {
  switch (n.type) {
    case Node::Type::Literal:
      return n.literal;
    case Node::Type::Field:
      return record.FieldValue(n.field);
    case Node::Type::Unary: {
      const XbaseValue v = Evaluate(*n.args[0], record);
      // Unary plus still goes through AsNumber, so +x yields a Numeric value.
      if (n.op == TokenKind::Not) return XbaseValue::Logical(!v.AsLogical());
      return XbaseValue::Number(n.op == TokenKind::Minus ? -v.AsNumber() : v.AsNumber());
    }
    case Node::Type::Binary:
      return EvaluateBinary(n, record);
    case Node::Type::Iif:
      return Evaluate(*n.args[Evaluate(*n.args[0], record).AsLogical() ? 1 : 2], record);
    case Node::Type::Call: {
      XbaseArgs args;
      args.reserve(n.args.size());
      // Unlike IIF, every argument is evaluated first, in order, before the function runs.
      for (const auto& a : n.args) args.push_back(Evaluate(*a, record));
      return n.function->call(args);
    }
  }
  ThrowCannotEvaluate();
}

}  // namespace

// The parser lives only for this call; it fills fieldReferences_ as it meets field names.
XbaseExpression::XbaseExpression(std::string text, const std::vector<XbaseField>& fields)
    : text_(std::move(text)) {
  root_ = Parser(text_, fields, fieldReferences_).ParseAll();
}

// Defined here, where Node is complete, since destroying or moving the owned tree needs Node's
// full type.
XbaseExpression::~XbaseExpression() = default;
XbaseExpression::XbaseExpression(XbaseExpression&&) noexcept = default;
XbaseExpression& XbaseExpression::operator=(XbaseExpression&&) noexcept = default;

namespace {

// Flattens a tree of '+' into its parts from left to right. Parentheses add no nodes, so (A + B) +
// C still flattens. Any other operator, a non-text literal, or a call other than DTOS of a bare
// field gives false, and the partly filled parts are dropped. Field parts are taken whatever their
// type; the key builder checks that.
bool CollectJoinedParts(const Node& n, std::vector<XbaseJoinPart>& parts) {
  switch (n.type) {
    case Node::Type::Binary:
      return n.op == TokenKind::Plus && CollectJoinedParts(*n.args[0], parts) &&
             CollectJoinedParts(*n.args[1], parts);
    case Node::Type::Field:
      parts.push_back({XbaseJoinPart::Kind::Field, n.field, {}});
      return true;
    case Node::Type::Literal:
      if (!n.literal.Is(Kind::Character)) return false;
      parts.push_back({XbaseJoinPart::Kind::Literal, 0, n.literal.AsText()});
      return true;
    case Node::Type::Call:
      if (n.function->name != "DTOS" || n.args[0]->type != Node::Type::Field) return false;
      parts.push_back({XbaseJoinPart::Kind::DateText, n.args[0]->field, {}});
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::vector<XbaseJoinPart>> XbaseExpression::JoinedParts() const {
  std::vector<XbaseJoinPart> parts;
  if (!CollectJoinedParts(*root_, parts)) return std::nullopt;
  return parts;
}

XbaseValue XbaseExpression::Evaluate(const XbaseRecord& record) const {
  // Qualified so that the free function over the tree is called rather than this member.
  return fssreg::Evaluate(*root_, record);
}

}  // namespace fssreg
