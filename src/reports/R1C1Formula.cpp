/*
 * Converts R1C1 formulas to A1 in one left-to-right scan. R1C1ToA1 copies quoted parts unchanged,
 * tries ReadReference at every other character and otherwise copies that character. ReadReference
 * reads the row and column parts through ReadPart, resolves relative offsets against the formula's
 * own cell and writes column letters and a row number.
 */
#include "reports/R1C1Formula.h"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "reports/CellAddress.h"

namespace fssreg::reports {

namespace {

// An R next to one of these characters is part of a word (the R in "MATRIX" follows a T), not a
// reference.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
}

// One part of a reference after its letter: "[-3]" (relative), "5" (absolute) or nothing (this row/column).
struct RefPart {
  bool absolute = false;
  int value = 0;
};

// Returns relative -3 for "[-3]", absolute 5 for "5", and relative 0 for anything else without
// moving i. A sign without digits or a missing ']' fails. Stopping once the value passes kMaxRow
// also keeps the int from overflowing.
std::optional<RefPart> ReadPart(std::string_view s, size_t& i) {
  RefPart part;
  if (i < s.size() && s[i] == '[') {
    size_t j = i + 1;
    bool negative = false;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) negative = s[j++] == '-';
    const size_t digits = j;
    for (; j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])); ++j) {
      part.value = part.value * 10 + (s[j] - '0');
      if (part.value > kMaxRow) return std::nullopt;
    }
    if (j == digits || j >= s.size() || s[j] != ']') return std::nullopt;
    if (negative) part.value = -part.value;
    i = j + 1;
  } else if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    part.absolute = true;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      part.value = part.value * 10 + (s[i] - '0');
      if (part.value > kMaxRow) return std::nullopt;
    }
  }
  return part;
}

// Reads "R…C…" at `i`; on success appends the A1 form and moves `i` past it.
bool ReadReference(std::string_view s, size_t& i, int row, int col, std::string& out) {
  if (s[i] != 'R' || (i > 0 && IsNameChar(s[i - 1]))) return false;
  size_t j = i + 1;
  const auto r = ReadPart(s, j);
  if (!r || j >= s.size() || s[j] != 'C') return false;
  ++j;
  const auto c = ReadPart(s, j);
  // A name character or '(' right after the column part means a longer name or a function call, so
  // the text is copied as it is.
  if (!c || (j < s.size() && (IsNameChar(s[j]) || s[j] == '('))) return false;
  // At I8 (row 8, column 9), "R[-3]C" resolves to row 5, column 9, giving "I5", and "R5C3" gives
  // "$C$5".
  const int targetRow = r->absolute ? r->value : row + r->value;
  const int targetCol = c->absolute ? c->value : col + c->value;
  if (targetRow < 1 || targetRow > kMaxRow || targetCol < 1 || targetCol > kMaxColumn)
    throw std::invalid_argument("the formula " + std::string(s) + " at " + CellName(row, col) +
                                " refers outside the worksheet");
  // The '$' goes before whichever part was absolute: "R5C[1]" at I8 gives "J$5".
  if (c->absolute) out += '$';
  out += ColumnName(targetCol);
  if (r->absolute) out += '$';
  out += std::to_string(targetRow);
  i = j;
  return true;
}

}  // namespace

std::string R1C1ToA1(std::string_view formula, int row, int col) {
  std::string out;
  out.reserve(formula.size() + 8);
  for (size_t i = 0; i < formula.size();) {
    const char ch = formula[i];
    if (ch == '"' || ch == '\'') {  // a text or a quoted sheet name, doubled quotes inside
      // A doubled quote inside is copied as two back-to-back pieces, which gives the same text; an
      // unclosed quote copies everything to the end.
      const size_t end = formula.find(ch, i + 1);
      const size_t stop = end == std::string_view::npos ? formula.size() : end + 1;
      out.append(formula.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (ReadReference(formula, i, row, col, out)) continue;
    out += ch;
    ++i;
  }
  return out;
}

}  // namespace fssreg::reports
