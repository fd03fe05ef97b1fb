/*
 * Reads a script, cuts it into statements and runs them one by one on a single transaction.
 * RunFile reads the raw bytes and converts them through ScriptTextOfFile, so a bad file fails
 * before anything runs. Run resets the per-run state and sends each statement to RunStatement,
 * which adds the starting line to any error. RunWords handles COMMIT, ROLLBACK and SET AUTODDL
 * locally and skips SET NAMES and SET SQL; Execute sends every other statement to the server.
 */
#include "fb/ScriptRunner.h"

#include <fstream>
#include <sstream>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/FbClient.h"
#include "fb/Transaction.h"
#include "util/CodePage.h"

namespace fssreg::fb {

void ScriptRunner::RunFile(const std::string& path) {
  // Binary mode keeps the bytes exactly as stored, so the NUL and encoding checks see the real
  // file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DbError("Cannot open the script file \"" + path + "\"");
  std::ostringstream read;
  read << in.rdbuf();
  if (in.bad()) throw DbError("Cannot read the script file \"" + path + "\"");
  Run(ScriptTextOfFile(read.str(), path));
}

void ScriptRunner::Run(const std::string& script) {
  statementsRun_ = 0;
  // A SET AUTODDL in an earlier script does not carry over into this run.
  autoDdl_ = autoDdlAtStart_;
  for (const ScriptStatement& s : SplitScript(script)) RunStatement(s);
}

void ScriptRunner::RunStatement(const ScriptStatement& statement) {
  try {
    RunWords(statement);
  } catch (const DbError& e) {
    throw DbError("Строка " + std::to_string(statement.line) + ": " + e.what(), e.Code());
  }
}

void ScriptRunner::RunWords(const ScriptStatement& statement) {
  const auto words = ScriptWords(statement.text);
  // "COMMIT" and "COMMIT WORK" are handled here, but "COMMIT RETAIN" is not single and goes to the
  // server as written.
  const bool single = words.size() == 1 || (words.size() == 2 && ScriptWordIs(words, 1, "WORK"));
  if (single && ScriptWordIs(words, 0, "COMMIT")) {
    // COMMIT with no active transaction does nothing rather than fail.
    if (transaction_.IsActive()) transaction_.Commit();
  } else if (single && ScriptWordIs(words, 0, "ROLLBACK")) {
    if (transaction_.IsActive()) transaction_.Rollback();
  } else if (words.size() == 3 && ScriptWordIs(words, 0, "SET") &&
             (ScriptWordIs(words, 1, "AUTODDL") || ScriptWordIs(words, 1, "AUTO")) &&
             (ScriptWordIs(words, 2, "ON") || ScriptWordIs(words, 2, "OFF"))) {
    autoDdl_ = ScriptWordIs(words, 2, "ON");
  } else if (ScriptWordIs(words, 0, "SET") &&
             (ScriptWordIs(words, 1, "NAMES") || ScriptWordIs(words, 1, "SQL"))) {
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
    // A select is opened and closed at once without fetching; it runs only for its effect or its
    // error.
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
      Firebird::IResultSet* rs = stmt->openCursor(&st, transaction_.Handle(), nullptr, nullptr, nullptr, 0);
      rs->close(&st);
    } else {
      stmt->execute(&st, transaction_.Handle(), nullptr, nullptr, nullptr, nullptr);
    }
    stmt->free(&st);
    // The pointer is cleared once freed, so the catch block never releases it a second time.
    stmt = nullptr;
  } catch (const Firebird::FbException& e) {
    ReleaseRef(stmt);
    ThrowDbError(e);
  }
  ++statementsRun_;
  // This commits the whole transaction, including any data changes that ran before the DDL
  // statement.
  if (autoDdl_ && type == isc_info_sql_stmt_ddl) transaction_.Commit();
}

}  // namespace fssreg::fb
