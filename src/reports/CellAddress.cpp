/*
 * Converts between 1-based row and column numbers and A1-style cell names. Columns are written in
 * base 26 with no zero digit: the letters A to Z stand for 1 to 26. Parsing accepts an optional
 * "$" before the column and before the row, and accepts only upper-case letters. ParseRange splits
 * the text at a colon and parses each corner with ParseCellName.
 */
#include "reports/CellAddress.h"

#include <stdexcept>

namespace fssreg::reports {

std::string ColumnName(int col) {
  if (col < 1 || col > kMaxColumn) throw std::out_of_range("column " + std::to_string(col) + " out of range");
  std::string name;
  // For 28: (28-1)%26 is 1, giving "B", then col becomes 27/26 = 1, giving "A" in front, so the
  // result is "AB".
  for (; col > 0; col = (col - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (col - 1) % 26));
  return name;
}

std::string CellName(int row, int col) { return ColumnName(col) + std::to_string(row); }

std::string RangeName(const CellRange& range) {
  return CellName(range.top, range.left) + ":" + CellName(range.bottom, range.right);
}

void ParseCellName(std::string_view text, int& row, int& col) {
  const std::string_view original = text;
  auto bad = [&] { return std::invalid_argument("not a cell address: " + std::string(original)); };
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  col = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= 'A' && text[i] <= 'Z'; ++i) {
    // "AB" parses as 1, then 1*26+2 = 28, the inverse of ColumnName.
    col = col * 26 + (text[i] - 'A' + 1);
    // The bound is checked on every letter, so a long run of letters is rejected before the value
    // can overflow int; the row loop below does the same.
    if (col > kMaxColumn) throw bad();
  }
  if (i == 0) throw bad();
  if (i < text.size() && text[i] == '$') ++i;
  row = 0;
  const size_t digits = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    row = row * 10 + (text[i] - '0');
    if (row > kMaxRow) throw bad();
  }
  // The name is rejected when there are no digits, when characters trail the digits, or when the
  // row is 0, as in "A0".
  if (i == digits || i != text.size() || row < 1) throw bad();
}

CellRange ParseRange(std::string_view text) {
  CellRange range;
  const size_t colon = text.find(':');
  // With no colon, substr(0, npos) is the whole text.
  ParseCellName(text.substr(0, colon), range.top, range.left);
  if (colon == std::string_view::npos) {
    range.bottom = range.top;
    range.right = range.left;
  } else {
    ParseCellName(text.substr(colon + 1), range.bottom, range.right);
  }
  // "B5:A1" is rejected here, even though each corner parses.
  if (range.bottom < range.top || range.right < range.left)
    throw std::invalid_argument("range corners out of order: " + std::string(text));
  return range;
}

}  // namespace fssreg::reports
