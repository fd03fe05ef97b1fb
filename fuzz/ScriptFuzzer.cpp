// Fuzz target: an update script file as the script runner takes it apart
// before anything runs: the file's bytes to text, the statements, their words.
#include <cstdint>
#include <string>

#include "fb/ScriptSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fssreg::fb;
  try {
    const std::string text =
        ScriptTextOfFile(std::string(reinterpret_cast<const char*>(data), size), "update.sql");
    for (const ScriptStatement& statement : SplitScript(text)) {
      if (statement.text.empty() || statement.line < 1) __builtin_trap();
      ScriptWords(statement.text);
    }
  } catch (const DbError&) {
  }
  return 0;
}
