#include "fb/Transaction.h"

#include <algorithm>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/FbClient.h"

namespace fssreg::fb {

Transaction::Transaction(Connection& connection, TransactionKind kind)
    : connection_(connection), kind_(kind) {
  connection_.Register(this);
}

Transaction::~Transaction() {
  if (IsActive()) {
    try {
      Rollback();
    } catch (...) {
      // A destructor cannot report; the engine rolls back on detach anyway.
    }
  }
  connection_.Unregister(this);
}

void Transaction::Start() {
  if (IsActive()) throw DbError("The transaction is already active");
  Firebird::IAttachment* att = connection_.Handle();
  Status st;
  try {
    if (tpb_.empty()) BuildParameters(st);
    handle_ = att->startTransaction(&st, static_cast<unsigned>(tpb_.size()), tpb_.data());
    ++generation_;
  } catch (const Firebird::FbException& e) {
    ThrowDbError(e);
  }
}

// The parameter list of the transaction's kind, built at its first start and kept.
void Transaction::BuildParameters(Status& st) {
  Firebird::IXpbBuilder* tpb = Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0);
  try {
    if (kind_ == TransactionKind::Read) {
      tpb->insertTag(&st, isc_tpb_read);
      tpb->insertTag(&st, isc_tpb_nowait);
      tpb->insertTag(&st, isc_tpb_rec_version);
      tpb->insertTag(&st, isc_tpb_read_committed);
    } else {
      tpb->insertTag(&st, isc_tpb_write);
      tpb->insertTag(&st, isc_tpb_nowait);
      tpb->insertTag(&st, isc_tpb_concurrency);
    }
    const unsigned char* bytes = tpb->getBuffer(&st);
    tpb_.assign(bytes, bytes + tpb->getBufferLength(&st));
  } catch (...) {
    tpb->dispose();
    throw;
  }
  tpb->dispose();
}

void Transaction::Commit() {
  Firebird::ITransaction* h = Handle();
  NotifyEnding();
  try {
    Status st;
    h->commit(&st);  // releases the handle on success
    handle_ = nullptr;
  } catch (const Firebird::FbException& e) {
    ThrowDbError(e);  // still active: the caller may roll back
  }
}

void Transaction::Rollback() {
  Firebird::ITransaction* h = Handle();
  NotifyEnding();
  try {
    Status st;
    h->rollback(&st);
    handle_ = nullptr;
  } catch (const Firebird::FbException& e) {
    // A transaction whose rollback fails (a broken connection) is gone all the same.
    ReleaseRef(handle_);
    ThrowDbError(e);
  }
}

Firebird::ITransaction* Transaction::Handle() const {
  if (!handle_) throw DbError("The transaction is not active");
  return handle_;
}

void Transaction::AddUser(TransactionUser* user) {
  if (std::find(users_.begin(), users_.end(), user) == users_.end()) users_.push_back(user);
}

void Transaction::RemoveUser(TransactionUser* user) {
  users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
}

void Transaction::NotifyEnding() {
  const auto users = users_;  // a user removes itself while being told
  users_.clear();
  for (TransactionUser* u : users) u->TransactionEnding();
}

}  // namespace fssreg::fb
