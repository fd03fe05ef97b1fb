#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/Value.h"

namespace fssreg::fb {

class Query;
class Transaction;

// A call of an executable stored procedure: "EXECUTE PROCEDURE NAME(?, ...)"
// built from the procedure's input parameters as the database lists them,
// prepared once and executed as often as needed. Inputs are set by name and
// keep their values from one execution to the next (an input never set, or
// cleared by ClearParams, is passed as null); after Execute the outputs are
// read by name.
class StoredProc {
 public:
  StoredProc(Transaction& transaction, std::string procedureName);
  ~StoredProc();
  StoredProc(const StoredProc&) = delete;
  StoredProc& operator=(const StoredProc&) = delete;

  const std::string& Name() const { return name_; }
  // Looks the procedure up and prepares the call (Execute does it when needed).
  // DbError when the database has no such procedure.
  void Prepare();
  const std::vector<std::string>& InputNames();

  // DbError for a name the procedure has no input of (names ignore case).
  void SetParam(std::string_view name, Value value);
  void ClearParams();  // every input back to null

  // Start a transaction when none is active and commit after each execution.
  void SetAutoCommit(bool autoCommit) { autoCommit_ = autoCommit; }
  bool AutoCommit() const { return autoCommit_; }

  // Runs the call in the transaction (started first when not active). DbError with the server's text.
  void Execute();
  // An output of the last execution; DbError for an unknown output.
  const Value& Output(std::string_view name) const;

 private:
  void LookUpAndPrepare();

  std::string name_;
  Transaction& transaction_;
  std::unique_ptr<Query> call_;
  std::vector<std::string> inputs_;
  bool prepared_ = false;
  bool autoCommit_ = false;
};

}  // namespace fssreg::fb
