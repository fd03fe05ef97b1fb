#pragma once
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace fssreg::fb {

class Connection;
class Status;

// The two parameter lists the program uses:
// Read  = read, nowait, rec_version, read_committed (selects; sees every commit)
// Write = write, nowait, concurrency (every change; a lock conflict fails at once)
enum class TransactionKind { Read, Write };

// Something that holds a cursor or other state bound to one run of a
// transaction (a query's open cursor) and must let go before it ends.
class TransactionUser {
 public:
  virtual void TransactionEnding() = 0;

 protected:
  ~TransactionUser() = default;
};

// A transaction on one connection. Destroying an active transaction rolls it back.
class Transaction {
 public:
  Transaction(Connection& connection, TransactionKind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Start throws DbError when already active or when the server refuses.
  void Start();
  void Commit();    // DbError when not active
  void Rollback();  // DbError when not active
  bool IsActive() const { return handle_ != nullptr; }
  // Starts the transaction unless it is active.
  void EnsureStarted() {
    if (!IsActive()) Start();
  }

  Connection& GetConnection() const { return connection_; }
  TransactionKind Kind() const { return kind_; }

  // For the access layer's classes.
  Firebird::ITransaction* Handle() const;
  unsigned Generation() const { return generation_; }  // changes with every Start
  void AddUser(TransactionUser* user);
  void RemoveUser(TransactionUser* user);

 private:
  void NotifyEnding();
  void BuildParameters(Status& st);

  Connection& connection_;
  TransactionKind kind_;
  std::vector<unsigned char> tpb_;  // the parameter list, once built
  Firebird::ITransaction* handle_ = nullptr;
  unsigned generation_ = 0;
  std::vector<TransactionUser*> users_;
};

}  // namespace fssreg::fb
