/*
 * Plain helpers on byte strings: trimming, splitting, case-blind comparison, replacement and digit
 * parsing.
 */
#include "util/Text.h"

#include "util/CodePage.h"

namespace fssreg {

std::string TrimLeft(std::string_view s) {
  // Bytes are compared unsigned, so cp1251 or UTF-8 letters above 0x7F are never taken for blanks.
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

// Every separator ends a part: "" gives one empty part, and "a,,b" gives "a", "" and "b".
std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, p - start));
    start = p + 1;
  }
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  size_t p = 0;
  while ((p = s.find(from, p)) != std::string::npos) {
    s.replace(p, from.size(), to);
    // Searching resumes after the inserted text, so ReplaceAll("aa", "a", "aa") ends with "aaaa"
    // instead of looping on its own output.
    p += to.size();
  }
  return s;
}

std::optional<int> ParseDigits(std::string_view text) {
  // Nine digits at most keep 999999999 within an int.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace fssreg
