#pragma once
#include <map>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace fssreg::fb {

class Transaction;

// One database connection. A database name without a server part ("/data/fss.fdb")
// opens the file with the embedded engine; "host:/data/fss.fdb" goes to a server.
// All text crossing the connection is WIN1251 on the wire and UTF-8 in the program:
// the access layer converts both ways, so lc_ctype is always WIN1251.
class Connection {
 public:
  Connection();
  ~Connection();  // closes (rolling back active transactions)
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void SetDatabaseName(const std::string& name) { databaseName_ = name; }
  const std::string& DatabaseName() const { return databaseName_; }

  // Connection parameters by name: user_name (default SYSDBA), password,
  // lc_ctype (WIN1251), sql_role_name (empty: no role). Names ignore case.
  // Throws DbError for a parameter name the layer does not know.
  void SetParam(const std::string& name, const std::string& value);
  std::string Param(const std::string& name) const;

  // Throws DbError with the server's text when the database cannot be opened.
  void Open();
  // Rolls back the transactions still active on this connection, then detaches.
  void Close();
  bool IsOpen() const { return attachment_ != nullptr; }

  // Creates the database file DatabaseName() (SQL dialect 3, default character
  // set WIN1251, default page size) and leaves the connection open on it.
  void CreateDatabase();

  // For the access layer's classes.
  Firebird::IAttachment* Handle() const;
  // Changes each time the connection is opened, so statements prepared on an
  // earlier attachment know to prepare again.
  unsigned Generation() const { return generation_; }
  // Statements prepared so far are prepared again at their next run, so that
  // the server plans them anew (after new index statistics).
  void ReplanStatements() { ++generation_; }
  void Register(Transaction* t);
  void Unregister(Transaction* t);

 private:
  std::vector<unsigned char> BuildDpb(bool forCreate) const;

  std::string databaseName_;
  std::map<std::string, std::string> params_;  // upper-case names
  Firebird::IAttachment* attachment_ = nullptr;
  unsigned generation_ = 0;
  std::vector<Transaction*> transactions_;
};

}  // namespace fssreg::fb
