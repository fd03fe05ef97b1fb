#pragma once

namespace fssreg::fb {

class Transaction;

// What a unit does with work that is already pending on its transaction when it opens.
enum class PendingWork {
  Commit,    // commit it first: the usual start of a unit (the work of an earlier step stays)
  RollBack,  // roll it back first: the update scripts start from committed data only
  Refuse,    // do not start: raises DbError, the pending work stays as it was
};

// One all-or-nothing unit of work on a write transaction: opened with a policy
// for pending work, it starts the transaction; Commit() makes the work
// permanent; leaving scope without Commit() (an early return or an exception)
// rolls it back. Statements executed on the transaction inside the scope belong
// to the unit. The transaction must outlive the unit.
//
// Work inside the unit may itself commit and restart the transaction (an
// update script's COMMIT); what is committed that way stays, the rest is still
// rolled back when the unit ends without Commit().
class WriteUnit {
 public:
  WriteUnit(Transaction& transaction, PendingWork pending);
  ~WriteUnit();
  WriteUnit(const WriteUnit&) = delete;
  WriteUnit& operator=(const WriteUnit&) = delete;

  // Commits the unit's work. A unit commits once: a second call, or a call
  // after Rollback(), raises std::logic_error. When the server refuses the
  // commit, DbError is raised and the unit rolls back when it leaves scope.
  void Commit();
  // Ends the unit now without keeping its work (as leaving scope would).
  void Rollback();

  Transaction& GetTransaction() const { return transaction_; }

 private:
  void CheckOpen() const;

  Transaction& transaction_;
  bool ended_ = false;
};

}  // namespace fssreg::fb
