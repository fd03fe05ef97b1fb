#pragma once
#include <string>
#include <string_view>

namespace fssreg::reports {

// The largest row and column a worksheet may address (XFD1048576).
inline constexpr int kMaxRow = 1048576;
inline constexpr int kMaxColumn = 16384;

// A rectangle of cells, 1-based and inclusive: rows top..bottom, columns left..right.
struct CellRange {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;

  bool Contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

// "A" for 1, "Z" for 26, "AA" for 27. std::out_of_range outside 1..kMaxColumn.
std::string ColumnName(int col);
// "B5" for row 5, column 2.
std::string CellName(int row, int col);
// "A5:K8"; a one-cell range is "G9:G9", as the reports address it.
std::string RangeName(const CellRange& range);

// Parses "B5" (a leading "$" on either part allowed). std::invalid_argument when malformed or out of bounds.
void ParseCellName(std::string_view text, int& row, int& col);
// Parses "A5:K8" or a single cell "B5" (a range of one cell). std::invalid_argument when malformed or
// when the corners are not top-left then bottom-right.
CellRange ParseRange(std::string_view text);

}  // namespace fssreg::reports
