#pragma once
#include <string>
#include <vector>

#include "fb/DbError.h"
#include "fb/ScriptSplitter.h"

namespace fssreg::fb {

class Transaction;

// Runs an SQL script in one write transaction, statement by statement, as
// SplitScript cuts it: statements end with the terminator, "@" at the start
// of every script; "SET TERM x" changes it. "COMMIT" and "ROLLBACK" end the transaction when
// it is active; any other statement runs in the transaction, which is started
// first when it is not active. "SET AUTODDL ON" commits each data-definition
// statement right after it runs ("OFF", the default, does not).
// "--" line comments, "/* */" comments, '...' literals and "..." identifiers
// may hold the terminator. A statement the database rejects stops the run with
// DbError: "Строка N: " (the line where the statement starts) and the server's
// text; nothing after it runs and nothing is rolled back here: that is the
// caller's decision.
class ScriptRunner {
 public:
  explicit ScriptRunner(Transaction& transaction) : transaction_(transaction) {}

  // Runs a script file in the Windows code page (cp1251). DbError when it
  // cannot be read; ScriptFileError, before anything runs, when it holds a NUL
  // byte or is written in UTF-8.
  void RunFile(const std::string& path);
  // Runs script text (UTF-8).
  void Run(const std::string& script);

  // The AUTODDL setting each run starts with (off unless set).
  void SetAutoDdl(bool on) { autoDdlAtStart_ = on; }
  // Number of statements sent to the database by the last run.
  int StatementsRun() const { return statementsRun_; }

 private:
  // Runs one statement; a failure names the line where it starts.
  void RunStatement(const ScriptStatement& statement);
  void RunWords(const ScriptStatement& statement);
  void Execute(const std::string& sql);

  Transaction& transaction_;
  bool autoDdlAtStart_ = false;
  bool autoDdl_ = false;
  int statementsRun_ = 0;
};

}  // namespace fssreg::fb
