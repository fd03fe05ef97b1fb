#pragma once
#include <string_view>

namespace fssreg::reports {

// How many lines `text` (UTF-8) takes when a cell `columnWidth` wide wraps it
// at blanks, as a spreadsheet program would show it in the usual proportional
// font. The column width is in the spreadsheet's unit, the width of the digit 0;
// character widths are estimated from their kind (digits, small and capital
// letters, blanks and punctuation), so the count may be a line off for
// unusual texts. A word longer than a line is broken; an empty text takes one line.
int WrappedLineCount(std::string_view text, double columnWidth);

}  // namespace fssreg::reports
