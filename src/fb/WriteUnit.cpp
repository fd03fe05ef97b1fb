/*
 * Ties one unit of work to a write transaction. The constructor settles pending work and starts
 * the transaction, Commit or Rollback ends the unit, and the destructor rolls back whatever is
 * still active.
 */
#include "fb/WriteUnit.h"

#include <stdexcept>

#include "fb/DbError.h"
#include "fb/Transaction.h"

namespace fssreg::fb {

WriteUnit::WriteUnit(Transaction& transaction, PendingWork pending) : transaction_(transaction) {
  if (transaction_.IsActive()) {
    switch (pending) {
      case PendingWork::Commit:
        transaction_.Commit();
        break;
      case PendingWork::RollBack:
        transaction_.Rollback();
        break;
      case PendingWork::Refuse:
        throw DbError("Незавершённые изменения в базе данных: операция не может быть начата");
    }
  }
  transaction_.Start();
}

WriteUnit::~WriteUnit() {
  if (ended_ || !transaction_.IsActive()) return;
  try {
    transaction_.Rollback();
  } catch (...) {
    // A destructor cannot report; the server rolls the work back when the connection ends.
  }
}

void WriteUnit::CheckOpen() const {
  if (ended_) throw std::logic_error("the write unit has already ended");
}

void WriteUnit::Commit() {
  CheckOpen();
  // If the transaction's Commit throws, ended_ stays false, so the destructor still rolls the work
  // back.
  if (transaction_.IsActive()) transaction_.Commit();
  ended_ = true;
}

void WriteUnit::Rollback() {
  CheckOpen();
  // Marked ended before rolling back, so a failed rollback is not tried again by the destructor.
  ended_ = true;
  if (transaction_.IsActive()) transaction_.Rollback();
}

}  // namespace fssreg::fb
