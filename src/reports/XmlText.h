#pragma once
#include <string>
#include <string_view>

namespace fssreg::reports {

// Appends `text` (UTF-8) to `out` as the text of a workbook's string item:
// "&", "<" and ">" as entities; a character XML does not allow (control
// characters other than tab and line feed, U+FFFE, U+FFFF) as the workbook
// escape "_xHHHH_" that spreadsheet programs turn back into the character, a
// carriage return too (a parser would fold it into a line feed), and an "_"
// that would start such an escape as "_x005F_"; a byte that is not UTF-8 as "?".
void AppendCellText(std::string& out, std::string_view text);

// Appends `text` to `out` as XML character data or an attribute value, with the
// five entities; for names and values of our own making (no control characters).
void AppendXmlEscaped(std::string& out, std::string_view text);

}  // namespace fssreg::reports
