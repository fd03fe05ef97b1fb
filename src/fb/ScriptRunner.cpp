#include "fb/ScriptRunner.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/FbClient.h"
#include "fb/Transaction.h"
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

// The words of a statement, comments left out; a quoted piece stays inside its word.
std::vector<std::string> Words(std::string_view s) {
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

bool Is(const std::vector<std::string>& words, size_t i, const char* word) {
  return i < words.size() && EqualsIgnoreCase(words[i], word);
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
    const int follow = c < 0x80             ? 0
                       : (c & 0xE0) == 0xC0 ? 1
                       : (c & 0xF0) == 0xE0 ? 2
                       : (c & 0xF8) == 0xF0 ? 3
                                            : -1;
    if (follow < 0 || (follow == 1 && c < 0xC2)) return false;
    if (i + static_cast<size_t>(follow) >= bytes.size()) return false;
    for (int k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    multiByte = multiByte || follow > 0;
    i += follow + 1;
  }
  return multiByte;
}

}  // namespace

void ScriptRunner::RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DbError("Cannot open the script file \"" + path + "\"");
  std::ostringstream read;
  read << in.rdbuf();
  if (in.bad()) throw DbError("Cannot read the script file \"" + path + "\"");
  const std::string bytes = read.str();
  if (const size_t nul = bytes.find('\0'); nul != std::string::npos)
    throw ScriptFileError("Скрипт \"" + path + "\" содержит нулевой байт (строка " +
                          std::to_string(LineAt(bytes, nul)) + "): он не может быть выполнен");
  if (LooksLikeUtf8(bytes))
    throw ScriptFileError("Скрипт \"" + path +
                          "\" записан в кодировке UTF-8: скрипт обновления должен быть в кодировке Windows "
                          "(cp1251)");
  Run(Cp1251ToUtf8(bytes));
}

std::vector<ScriptRunner::Statement> ScriptRunner::Split(const std::string& script) {
  std::vector<Statement> out;
  std::string terminator = kInitialTerminator;
  std::string current;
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
    if (StripLeadingComments(current).empty()) startLine = line;
    const char c = script[i];
    if (c == '\'' || c == '"') {
      size_t j = i + 1;
      while (j < n && !(script[j] == c && (j + 1 >= n || script[j + 1] != c))) j += script[j] == c ? 2 : 1;
      if (j >= n) throw DbError("Unterminated quoted text starting at line " + std::to_string(line));
      take(j + 1 - i);
    } else if (script.compare(i, 2, "--") == 0) {
      const size_t eol = script.find('\n', i);
      take((eol == std::string::npos ? n : eol) - i);
    } else if (script.compare(i, 2, "/*") == 0) {
      const size_t end = script.find("*/", i + 2);
      if (end == std::string::npos)
        throw DbError("Unterminated comment starting at line " + std::to_string(line));
      take(end + 2 - i);
    } else if (script.compare(i, terminator.size(), terminator) == 0) {
      i += terminator.size();
      const std::string text = Trim(StripLeadingComments(current));
      current.clear();
      if (text.empty()) continue;
      const auto words = Words(text);
      if (Is(words, 0, "SET") && Is(words, 1, "TERM")) {
        if (words.size() != 3)
          throw DbError("SET TERM needs one new terminator, at line " + std::to_string(startLine));
        terminator = words[2];
        continue;
      }
      out.push_back({text, startLine});
    } else {
      take(1);
    }
  }
  const std::string rest = Trim(StripLeadingComments(current));
  if (!rest.empty())
    throw DbError("Unterminated statement at line " + std::to_string(startLine) + " (missing \"" +
                  terminator + "\" at the end of the script): " + rest.substr(0, 60));
  return out;
}

void ScriptRunner::Run(const std::string& script) {
  statementsRun_ = 0;
  autoDdl_ = autoDdlAtStart_;
  for (const Statement& s : Split(script)) RunStatement(s);
}

void ScriptRunner::RunStatement(const Statement& statement) {
  try {
    RunWords(statement);
  } catch (const DbError& e) {
    throw DbError("Строка " + std::to_string(statement.line) + ": " + e.what(), e.Code());
  }
}

void ScriptRunner::RunWords(const Statement& statement) {
  const auto words = Words(statement.text);
  const bool single = words.size() == 1 || (words.size() == 2 && Is(words, 1, "WORK"));
  if (single && Is(words, 0, "COMMIT")) {
    if (transaction_.IsActive()) transaction_.Commit();
  } else if (single && Is(words, 0, "ROLLBACK")) {
    if (transaction_.IsActive()) transaction_.Rollback();
  } else if (words.size() == 3 && Is(words, 0, "SET") && (Is(words, 1, "AUTODDL") || Is(words, 1, "AUTO")) &&
             (Is(words, 2, "ON") || Is(words, 2, "OFF"))) {
    autoDdl_ = Is(words, 2, "ON");
  } else if (Is(words, 0, "SET") && (Is(words, 1, "NAMES") || Is(words, 1, "SQL"))) {
    // Client settings of interactive tools: the connection already fixes both.
  } else {
    Execute(statement.text);
  }
}

void ScriptRunner::Execute(const std::string& sql) {
  transaction_.EnsureStarted();
  Firebird::IStatement* stmt = nullptr;
  unsigned type = 0;
  try {
    Status st;
    stmt = transaction_.GetConnection().Handle()->prepare(&st, transaction_.Handle(), 0,
                                                          Utf8ToCp1251(sql).c_str(), SQL_DIALECT_V6, 0);
    type = stmt->getType(&st);
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
      Firebird::IResultSet* rs = stmt->openCursor(&st, transaction_.Handle(), nullptr, nullptr, nullptr, 0);
      rs->close(&st);
    } else {
      stmt->execute(&st, transaction_.Handle(), nullptr, nullptr, nullptr, nullptr);
    }
    stmt->free(&st);
    stmt = nullptr;
  } catch (const Firebird::FbException& e) {
    ReleaseRef(stmt);
    ThrowDbError(e);
  }
  ++statementsRun_;
  if (autoDdl_ && type == isc_info_sql_stmt_ddl) transaction_.Commit();
}

}  // namespace fssreg::fb
