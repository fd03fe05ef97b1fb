/*
 * Keeps SQL text split around "@@name@" slots and rebuilds it with the slots' values; it also
 * rewrites named parameters into '?' markers. SetText cuts the text once into pieces and a list of
 * slot uses, so Expanded only has to interleave the pieces with the slot values. Slot and
 * parameter names are compared in ASCII upper case. ParseParameters steps over quotes and
 * comments, so a ':' or '?' inside them stays plain text.
 */
#include "fb/SqlText.h"

#include <cctype>

#include "fb/DbError.h"

namespace fssreg::fb {
namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace

void SqlText::SetText(std::string text) {
  text_ = std::move(text);
  pieces_.clear();
  slotOfPiece_.clear();
  slots_.clear();
  std::string piece;
  size_t i = 0;
  while (i < text_.size()) {
    if (text_.compare(i, 2, "@@") == 0) {
      size_t j = i + 2;
      while (j < text_.size() && IsNameChar(text_[j])) ++j;
      // "@@" is a slot only with a name of at least one character and a closing '@'; "@@x" at the
      // end of the text, or "@@@", is copied as plain text.
      if (j > i + 2 && j < text_.size() && text_[j] == '@') {
        const std::string name = AsciiUpper(std::string_view(text_).substr(i + 2, j - i - 2));
        size_t index = 0;
        while (index < slots_.size() && slots_[index].name != name) ++index;
        if (index == slots_.size()) slots_.push_back({name, {}});
        // The piece before a slot is stored even when empty, so pieces_ stays exactly one longer
        // than slotOfPiece_.
        pieces_.push_back(std::move(piece));
        piece.clear();
        slotOfPiece_.push_back(index);
        i = j + 1;
        continue;
      }
    }
    piece += text_[i++];
  }
  pieces_.push_back(std::move(piece));
}

bool SqlText::HasSlot(std::string_view name) const {
  const std::string key = AsciiUpper(name);
  for (const auto& s : slots_)
    if (s.name == key) return true;
  return false;
}

bool SqlText::SetSlot(std::string_view name, std::string value) {
  const std::string key = AsciiUpper(name);
  for (auto& s : slots_) {
    if (s.name == key) {
      // An equal value reports no change, which lets callers tell whether the expanded text
      // changed.
      if (s.value == value) return false;
      s.value = std::move(value);
      return true;
    }
  }
  throw DbError("Text slot \"" + std::string(name) + "\" not found in the statement");
}

std::string SqlText::Expanded() const {
  std::string r = pieces_[0];
  // Each slot use i is followed by pieces_[i + 1]; for "a@@X@b" with X set to "1" the result is
  // "a1b".
  for (size_t i = 0; i < slotOfPiece_.size(); ++i) {
    r += slots_[slotOfPiece_[i]].value;
    r += pieces_[i + 1];
  }
  return r;
}

ParsedSql SqlText::ParseParameters(std::string_view sql) {
  ParsedSql out;
  out.sql.reserve(sql.size());
  size_t i = 0;
  const size_t n = sql.size();
  auto copyUntil = [&](size_t end) {
    out.sql.append(sql.substr(i, end - i));
    i = end;
  };
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // A literal or a quoted identifier; a doubled quote stays inside.
      size_t j = i + 1;
      // A doubled quote stays inside the literal; an unclosed quote copies the rest of the text
      // unchanged.
      while (j < n) {
        if (sql[j] == c) {
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      copyUntil(j);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const size_t eol = sql.find('\n', i);
      // The comment is copied up to the newline; the newline itself goes through the last branch.
      copyUntil(eol == std::string_view::npos ? n : eol);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const size_t end = sql.find("*/", i + 2);
      copyUntil(end == std::string_view::npos ? n : end + 2);
    } else if ((c == ':' || c == '?') && i + 1 < n && IsNameStart(sql[i + 1])) {
      size_t j = i + 1;
      while (j < n && IsNameChar(sql[j])) ++j;
      out.paramNames.push_back(AsciiUpper(sql.substr(i + 1, j - i - 1)));
      out.sql += '?';
      i = j;
    } else if (c == '?') {
      // A bare '?' gets an empty name, which keeps paramNames in step with the markers.
      out.paramNames.emplace_back();
      out.sql += '?';
      ++i;
    } else {
      out.sql += c;
      ++i;
    }
  }
  return out;
}

}  // namespace fssreg::fb
