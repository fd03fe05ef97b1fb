#include "reports/TextWidth.h"

#include <cstdint>

namespace fssreg::reports {

namespace {

// The room a cell leaves for its text: the column less the margins on both sides.
constexpr double kCellMargin = 0.7;

// The width of a character in widths of the digit 0.
double CharWidth(uint32_t code) {
  if (code == ' ' || code == '.' || code == ',' || code == '-' || code == '\'' || code == '(' ||
      code == ')' || code == 'i' || code == 'l' || code == 'I' || code == '!' || code == ':' || code == ';')
    return 0.5;
  if (code >= '0' && code <= '9') return 1.0;
  if (code >= 'A' && code <= 'Z') return 1.2;
  if (code >= 0x0410 && code <= 0x042F) return 1.25;  // Cyrillic capitals
  if (code == 0x0401) return 1.25;                    // Ё
  return 1.0;
}

// The code point at `i` (a malformed byte counts as one character); moves `i` past it.
uint32_t NextCode(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  int more = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
  uint32_t code = more == 3 ? b0 & 0x07 : more == 2 ? b0 & 0x0F : more == 1 ? b0 & 0x1F : b0;
  for (; more > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --more)
    code = (code << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return code;
}

}  // namespace

int WrappedLineCount(std::string_view text, double columnWidth) {
  const double room = columnWidth - kCellMargin > 1 ? columnWidth - kCellMargin : 1;
  int lines = 1;
  double line = 0;  // width used on the current line
  double word = 0;  // width of the word being read
  bool lineHasWord = false;
  auto placeWord = [&] {
    if (word == 0) return;
    if (lineHasWord && line + word > room) {  // the word starts the next line
      ++lines;
      line = 0;
    }
    while (word > room) {  // a word longer than a line is broken
      word -= room;
      ++lines;
    }
    line += word;
    lineHasWord = true;
    word = 0;
  };
  for (size_t i = 0; i < text.size();) {
    const uint32_t code = NextCode(text, i);
    if (code == '\n') {
      placeWord();
      ++lines;
      line = 0;
      lineHasWord = false;
    } else if (code == ' ') {
      placeWord();
      if (lineHasWord) line += CharWidth(code);
    } else {
      word += CharWidth(code);
    }
  }
  placeWord();
  return lines;
}

}  // namespace fssreg::reports
