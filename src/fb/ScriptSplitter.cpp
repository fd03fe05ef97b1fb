/*
 * Turns a script file's bytes into UTF-8 text and cuts that text into statements. ScriptTextOfFile
 * rejects a NUL byte or text that looks like UTF-8, then converts from cp1251. SplitScript makes
 * one pass over the text, copying quoted text and comments whole so that a terminator inside them
 * is not seen. It records the line of each statement's first real character and handles SET TERM
 * itself. ScriptWords and ScriptWordIs let callers match a statement's leading keywords while
 * ignoring comments and case.
 */
#include "fb/ScriptSplitter.h"

#include <algorithm>

#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg::fb {
namespace {

constexpr const char* kInitialTerminator = "@";

// The statement without leading blanks and comments.
std::string StripLeadingComments(std::string_view s) {
  size_t i = 0;
  for (;;) {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    // compare at i == size is allowed and simply fails to match, so the end of the text needs no
    // extra check.
    if (s.compare(i, 2, "--") == 0) {
      const size_t eol = s.find('\n', i);
      i = eol == std::string_view::npos ? s.size() : eol + 1;
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else {
      return std::string(s.substr(i));
    }
  }
}

// The line (from 1) of byte `offset`.
int LineAt(const std::string& bytes, size_t offset) {
  return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(offset), '\n'));
}

// A byte-order mark, or text that is valid UTF-8 and holds multi-byte
// sequences: text in the Windows code page (Cyrillic letters 0xC0-0xFF
// followed by other letters) practically never is.
bool LooksLikeUtf8(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return true;
  bool multiByte = false;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Sorts the lead byte by the standard UTF-8 patterns into the number of continuation bytes it
    // needs; -1 marks a continuation byte used as a lead, or a lead of 0xF8 or above.
    const int follow = c < 0x80             ? 0
                       : (c & 0xE0) == 0xC0 ? 1
                       : (c & 0xF0) == 0xE0 ? 2
                       : (c & 0xF8) == 0xF0 ? 3
                                            : -1;
    // Two-byte leads below 0xC2 can only encode overlong forms, so their presence means the text
    // is not UTF-8.
    if (follow < 0 || (follow == 1 && c < 0xC2)) return false;
    // A sequence cut off by the end of the text counts as not UTF-8.
    if (i + static_cast<size_t>(follow) >= bytes.size()) return false;
    for (int k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    multiByte = multiByte || follow > 0;
    i += follow + 1;
  }
  // Pure ASCII returns false: it reads the same in both encodings, so converting it from cp1251
  // does no harm.
  return multiByte;
}

}  // namespace

std::string ScriptTextOfFile(const std::string& bytes, const std::string& path) {
  if (const size_t nul = bytes.find('\0'); nul != std::string::npos)
    throw ScriptFileError("Скрипт \"" + path + "\" содержит нулевой байт (строка " +
                          std::to_string(LineAt(bytes, nul)) + "): он не может быть выполнен");
  if (LooksLikeUtf8(bytes))
    throw ScriptFileError("Скрипт \"" + path +
                          "\" записан в кодировке UTF-8: скрипт обновления должен быть в кодировке Windows "
                          "(cp1251)");
  return Cp1251ToUtf8(bytes);
}

std::vector<ScriptStatement> SplitScript(const std::string& script) {
  std::vector<ScriptStatement> out;
  std::string terminator = kInitialTerminator;
  std::string current;
  // Whether `current` holds more than blanks and comments: until it does, the
  // statement has not started and its first line moves on.
  bool started = false;
  int line = 1;
  int startLine = 1;
  size_t i = 0;
  const size_t n = script.size();
  auto take = [&](size_t count) {
    for (size_t k = 0; k < count && i < n; ++k, ++i) {
      if (script[i] == '\n') ++line;
      current += script[i];
    }
  };
  while (i < n) {
    if (!started) startLine = line;
    const char c = script[i];
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < n && !(script[j] == c && (j + 1 >= n || script[j + 1] != c))) j += script[j] == c ? 2 : 1;
      if (j >= n) throw DbError("Unterminated quoted text starting at line " + std::to_string(line));
      take(j + 1 - i);
      started = true;
    } else if (script.compare(i, 2, "--") == 0) {
      const size_t eol = script.find('\n', i);
      // The comment is copied into the statement without starting it, up to but not including the
      // newline, which the last branch then takes and counts.
      take((eol == std::string::npos ? n : eol) - i);
    } else if (script.compare(i, 2, "/*") == 0) {
      const size_t end = script.find("*/", i + 2);
      if (end == std::string::npos)
        throw DbError("Unterminated comment starting at line " + std::to_string(line));
      take(end + 2 - i);
    } else if (script.compare(i, terminator.size(), terminator) == 0) {
      i += terminator.size();
      // Leading comments are stripped so that the empty check and the SET TERM test both see the
      // first real word.
      const std::string text = Trim(StripLeadingComments(current));
      current.clear();
      started = false;
      // A bare terminator, or one after nothing but comments, produces no statement.
      if (text.empty()) continue;
      const auto words = ScriptWords(text);
      if (ScriptWordIs(words, 0, "SET") && ScriptWordIs(words, 1, "TERM")) {
        if (words.size() != 3)
          throw DbError("SET TERM needs one new terminator, at line " + std::to_string(startLine));
        // The new terminator holds from here on; "SET TERM ^ @" makes later statements end with
        // "^", while SET TERM itself still ended with the old one.
        terminator = words[2];
        continue;
      }
      out.push_back({text, startLine});
    } else {
      // Only a character above a blank starts the statement; control bytes and spaces do not.
      started = started || static_cast<unsigned char>(c) > ' ';
      take(1);
    }
  }
  // Only blanks and comments may follow the last terminator; the error message quotes the first 60
  // characters of anything else.
  const std::string rest = Trim(StripLeadingComments(current));
  if (!rest.empty())
    throw DbError("Unterminated statement at line " + std::to_string(startLine) + " (missing \"" +
                  terminator + "\" at the end of the script): " + rest.substr(0, 60));
  return out;
}

std::vector<std::string> ScriptWords(std::string_view s) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (s.compare(i, 2, "--") == 0) {
      flush();
      const size_t eol = s.find('\n', i);
      i = eol == std::string_view::npos ? s.size() : eol + 1;
    } else if (s.compare(i, 2, "/*") == 0) {
      flush();
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '\'' || c == '"') {
      // An unclosed quote runs to the end. A doubled quote opens a new quoted piece that is added
      // to the same word, so 'it''s' stays one word.
      const size_t end = s.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? s.size() : end + 1;
      word.append(s.substr(i, stop - i));
      i = stop;
    } else if (static_cast<unsigned char>(c) <= ' ') {
      flush();
      ++i;
    } else {
      word += c;
      ++i;
    }
  }
  flush();
  return words;
}

bool ScriptWordIs(const std::vector<std::string>& words, size_t i, const char* word) {
  // An index past the end gives false, so callers can test word positions without checking the
  // count first.
  return i < words.size() && EqualsIgnoreCase(words[i], word);
}

}  // namespace fssreg::fb
