/*
 * Builds and runs an EXECUTE PROCEDURE call for one named procedure on one transaction. Prepare
 * looks the procedure and its input names up in the system tables, builds a call that passes each
 * input as a "?NAME" parameter, and prepares it through a Query that every later call reuses.
 * SetParam sets inputs by their position in that Query, Execute runs it and can commit afterwards,
 * and Output reads the single row the call returns.
 */
#include "fb/StoredProc.h"

#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg::fb {

StoredProc::StoredProc(Transaction& transaction, std::string procedureName)
    : name_(UpperCase(Trim(procedureName))), transaction_(transaction) {}

StoredProc::~StoredProc() = default;

void StoredProc::Prepare() {
  if (prepared_) return;
  // The lookup needs a transaction; one started only for it is ended again.
  const bool startedHere = !transaction_.IsActive();
  // A transaction started only for the lookup is committed on success and rolled back on failure.
  if (startedHere) transaction_.Start();
  try {
    LookUpAndPrepare();
  } catch (...) {
    if (startedHere && transaction_.IsActive()) transaction_.Rollback();
    throw;
  }
  if (startedHere) transaction_.Commit();
  // The flag is set only after success, so a failed Prepare is tried again on the next call.
  prepared_ = true;
}

void StoredProc::LookUpAndPrepare() {
  Query inputs(transaction_,
               "select trim(p.rdb$parameter_name) from rdb$procedure_parameters p"
               " where p.rdb$procedure_name=:name and p.rdb$parameter_type=0"
               " order by p.rdb$parameter_number");
  inputs.SetParam("name", name_);
  Query exists(transaction_, "select 1 from rdb$procedures where rdb$procedure_name=:name");
  exists.SetParam("name", name_);
  // Existence is checked on its own because a procedure with no inputs also yields an empty input
  // list.
  exists.Open();
  if (exists.IsEmpty()) throw DbError("Procedure unknown\n" + name_);
  inputs_.clear();
  // Inputs are read in parameter-number order so that the markers follow the procedure's own
  // order.
  for (inputs.Open(); !inputs.Eof(); inputs.Next()) inputs_.push_back(inputs.FieldAt(0).AsText());
  // The call names its inputs after the procedure's own parameters, so they are set by those names.
  std::string sql = "execute procedure \"" + ReplaceAll(name_, "\"", "\"\"") + "\"";
  // Inputs A and B give: execute procedure "P" ?A, ?B. Query then parses these into two markers
  // named A and B.
  for (size_t i = 0; i < inputs_.size(); ++i) sql += (i ? ", ?" : " ?") + inputs_[i];
  // Names are upper-cased only after the SQL is built, so the call text uses the names exactly as
  // stored.
  for (std::string& n : inputs_) n = UpperCase(n);
  call_ = std::make_unique<Query>(transaction_, sql);
  call_->Prepare();
}

const std::vector<std::string>& StoredProc::InputNames() {
  Prepare();
  return inputs_;
}

void StoredProc::SetParam(std::string_view name, Value value) {
  Prepare();
  const int i = call_->FindParam(name);
  if (i < 0) throw DbError("Parameter \"" + std::string(name) + "\" not found in procedure " + name_);
  call_->SetParamAt(i, std::move(value));
}

void StoredProc::ClearParams() {
  if (call_) call_->ClearParams();
}

void StoredProc::Execute() {
  Prepare();
  // This records whether the call itself began the transaction, so a failure rolls back only a
  // transaction started here.
  const bool started = !transaction_.IsActive();
  transaction_.EnsureStarted();
  try {
    call_->Execute();
    if (autoCommit_) transaction_.Commit();
  } catch (...) {
    // Without auto-commit the transaction is left as it is, for the caller to end.
    if (autoCommit_ && started && transaction_.IsActive()) transaction_.Rollback();
    throw;
  }
}

const Value& StoredProc::Output(std::string_view name) const {
  // Checked here so that an unknown output, or a call not yet prepared, gives an error that names
  // the procedure.
  if (!call_ || call_->FieldIndex(name) < 0)
    throw DbError("Output \"" + std::string(name) + "\" not found in procedure " + name_);
  return call_->FieldByName(name);
}

}  // namespace fssreg::fb
