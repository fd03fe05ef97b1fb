/*
 * Text helpers that walk UTF-8 strings one character at a time, using CharLength to find where
 * each character ends. Counting, trimming and case changes are handed to the util text functions.
 * CapitalizeWord is the shared step for CapitalizeFirst and for each part in CapitalizeParts.
 */
#include "core/TextHelpers.h"

#include <array>

#include "core/Ui.h"
#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// Byte length of the UTF-8 character that starts at `pos`.
size_t CharLength(std::string_view s, size_t pos) {
  // Continuation bytes have the form 10xxxxxx, so the loop steps over them until the next lead
  // byte. A two-byte Cyrillic letter at `pos` therefore gives 2.
  size_t end = pos + 1;
  while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  return end - pos;
}

// First character upper-cased, the rest lower-cased.
std::string CapitalizeWord(std::string_view s) {
  if (s.empty()) return {};
  const size_t first = CharLength(s, 0);
  return UpperCase(s.substr(0, first)) + LowerCase(s.substr(first));
}

// The look-alike pairs, Latin first. The Latin capital A and Y have no pair.
constexpr std::array<std::string_view, 17> kLatinRow = {"a", "B", "c", "C", "e", "E", "H", "K", "M",
                                                        "o", "O", "p", "P", "T", "x", "X", "y"};
constexpr std::array<std::string_view, 17> kCyrillicRow = {"а", "В", "с", "С", "е", "Е", "Н", "К", "М",
                                                           "о", "О", "р", "Р", "Т", "х", "Х", "у"};

}  // namespace

std::string PadRight(std::string_view text, uint16_t width) {
  std::string result(text);
  const size_t count = CharCount(text);
  // The guard keeps `width - count` from wrapping around when the text is already longer than the
  // width.
  if (count < width) result.append(width - count, ' ');
  return result;
}

std::string YmdToDmy(std::string_view text) {
  const std::string t = Trim(text);
  if (CharCount(t) != 8) return {};
  // Eight characters need not be eight bytes: cut by characters.
  const std::string year = CharPrefix(t, 4);
  // The month starts after the year's bytes rather than at byte 4, because the year may hold
  // multi-byte characters.
  const std::string month = CharPrefix(std::string_view(t).substr(year.size()), 2);
  // Whatever is left after year and month is the day: two characters, since the total is eight.
  const std::string day = t.substr(year.size() + month.size());
  return day + "." + month + "." + year;
}

std::string CapitalizeFirst(std::string_view text) { return CapitalizeWord(Trim(text)); }

std::string LowerAfterFirst(std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty()) return t;
  const size_t first = CharLength(t, 0);
  return t.substr(0, first) + LowerCase(std::string_view(t).substr(first));
}

std::string CapitalizeParts(std::string_view text) {
  // A blank text is returned exactly as given, untrimmed.
  if (Trim(text).empty()) return std::string(text);
  std::string result;
  std::string_view rest = text;
  for (;;) {
    const size_t sep = rest.find_first_of(" -");
    if (sep == std::string_view::npos) break;
    // Each piece keeps its trailing separator, so "анна-мария" is cut into "анна-" and "мария" and
    // the hyphen stays in place.
    result += CapitalizeWord(rest.substr(0, sep + 1));
    rest.remove_prefix(sep + 1);
  }
  // A trailing separator leaves `rest` empty, and the pieces built so far are discarded.
  if (rest.empty()) return std::string(text);
  return result + CapitalizeWord(rest);
}

std::string SymbTrans(std::string_view text, std::string_view kind, Ui& ui) {
  // The default direction is Latin to Cyrillic; kToEng only swaps the two tables.
  const auto* from = &kLatinRow;
  const auto* to = &kCyrillicRow;
  if (kind == kToEng) {
    std::swap(from, to);
  } else if (kind != kToRus) {
    ui.Message(MessageIcon::Error, kTitleError, "Function SymbTrans: неизвесный тип трансформации");
    return {};
  }
  std::string result;
  result.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const std::string_view ch = text.substr(pos, CharLength(text, pos));
    pos += ch.size();
    std::string_view out = ch;
    // A linear search over the 17 pairs; a character with no pair is copied unchanged.
    for (size_t i = 0; i < from->size(); ++i) {
      if ((*from)[i] == ch) {
        out = (*to)[i];
        break;
      }
    }
    result += out;
  }
  return result;
}

}  // namespace fssreg
