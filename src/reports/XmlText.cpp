/*
 * Escapes text for the XML that the report writer builds. AppendCellText walks its input once and
 * copies runs of plain printable ASCII in single appends. It stops only at bytes that need care:
 * markup characters, underscores, control bytes and anything from 0x80 up, which is decoded as
 * UTF-8 to check it. AppendXmlEscaped is a simpler byte-by-byte escape for values the program
 * makes itself.
 */
#include "reports/XmlText.h"

#include <cstdint>

namespace fssreg::reports {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Writes four upper-case hex digits, high nibble first: a carriage return, 0x0D, gives "_x000D_".
// Only the low 16 bits are written, which covers every code passed here ('_', control bytes,
// U+FFFE, U+FFFF).
void AppendEscape(std::string& out, uint32_t code) {
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
  out += '_';
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_xHHHH_" starts at `i`: a reader would take it for an escape.
bool LooksLikeEscape(std::string_view s, size_t i) {
  // Needs seven bytes from `i`, and hex digits of either case count, so "_x00ab_" also makes its
  // underscore escaped.
  return i + 7 <= s.size() && s[i + 1] == 'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) &&
         IsHex(s[i + 5]) && s[i + 6] == '_';
}

// The length of the well-formed UTF-8 sequence at `i` (0 when malformed) and its code point.
size_t Utf8Sequence(std::string_view s, size_t i, uint32_t& code) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  uint32_t min;
  // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above would go
  // past U+10FFFF, so those fall to the malformed case.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, min = 0x800, code = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, code = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below the 0x800 minimum), values past U+10FFFF
  // and UTF-16 surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void AppendCellText(std::string& out, std::string_view text) {
  size_t plain = 0;  // start of the run of bytes copied as they are
  auto flush = [&](size_t i) { out.append(text.data() + plain, i - plain); };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Printable ASCII other than the three markup characters and '_' stays in the current plain
    // run; quotes need no entity in element text.
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '_') {
      ++i;
      continue;
    }
    // Copies the plain run up to this byte; plain is moved past the handled sequence below so the
    // next run starts after it.
    flush(i);
    size_t len = 1;
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '_') {
      // Only an underscore that begins "_xHHHH_" is escaped, as "_x005F_", so a reader turns it
      // back into '_' and leaves the rest literal; any other underscore is copied.
      if (LooksLikeEscape(text, i))
        AppendEscape(out, '_');
      else
        out += '_';
    } else if (c == '\t' || c == '\n') {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // Here c is a control byte other than tab and line feed, carriage return included: 0x0D
      // becomes "_x000D_".
      AppendEscape(out, c);
    } else {
      uint32_t code = 0;
      len = Utf8Sequence(text, i, code);
      // Each bad byte is replaced on its own: the loop moves one byte and retries decoding from
      // the next.
      if (len == 0) {
        out += '?';
        len = 1;
      } else if (code == 0xFFFE || code == 0xFFFF) {
        AppendEscape(out, code);
      } else {
        out.append(text.data() + i, len);
      }
    }
    i += len;
    plain = i;
  }
  // Copies the plain run left at the end, which is the whole text when nothing needed escaping.
  flush(text.size());
}

// Both quote kinds are escaped, so the result is valid inside an attribute delimited by either.
void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace fssreg::reports
