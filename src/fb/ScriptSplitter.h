#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "fb/DbError.h"

namespace fssreg::fb {

// A script file that cannot be run at all, found before any statement runs:
// a NUL byte (it would cut a statement short unseen) or text in UTF-8 (it
// would be stored garbled).
class ScriptFileError : public DbError {
 public:
  using DbError::DbError;
};

// One statement of a script, without its terminator.
struct ScriptStatement {
  std::string text;
  int line = 0;  // where it starts, for messages
};

// The text of a script file's bytes, which are in the Windows code page
// (cp1251), as UTF-8. ScriptFileError naming `path` when the bytes hold a NUL
// byte or are written in UTF-8.
std::string ScriptTextOfFile(const std::string& bytes, const std::string& path);

// Cuts script text into statements. Statements end with the terminator, "@"
// at the start; "SET TERM x" changes it and is not a statement itself. "--"
// line comments, "/* */" comments, '...' literals and "..." identifiers may
// hold the terminator. DbError for quoted text or a comment that does not
// end, a SET TERM without exactly one new terminator, and text after the
// last terminator.
std::vector<ScriptStatement> SplitScript(const std::string& script);

// The words of a statement, comments left out; a quoted piece stays inside its word.
std::vector<std::string> ScriptWords(std::string_view statement);
// Whether word `i` of `words` is `word`, without regard to case.
bool ScriptWordIs(const std::vector<std::string>& words, size_t i, const char* word);

}  // namespace fssreg::fb
