/*
 * Keeps a connection's parameters, turns them into a database parameter buffer, and attaches,
 * creates or detaches through the client, raising the generation counter after each successful
 * attach. Transactions registered here are rolled back before detaching, so each must unregister
 * before it is destroyed. Client failures become DbError through ThrowDbError.
 */
#include "fb/Connection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "fb/DbError.h"
#include "fb/FbClient.h"
#include "fb/Transaction.h"
#include "util/CodePage.h"

namespace fssreg::fb {
namespace {

const char* const kUserName = "USER_NAME";
const char* const kPassword = "PASSWORD";
const char* const kLcCtype = "LC_CTYPE";
const char* const kRole = "SQL_ROLE_NAME";
const char* const kCharset = "WIN1251";

// Refuses a local file name that leads round a circle of symbolic links (or
// through more links than the system follows): the engine expands such a
// name without end and the process crashes. A server's name ("host:path") is
// the server's to resolve.
void RefuseLinkCircle(const std::string& name) {
  const size_t colon = name.find(':');
  // A colon before the first slash marks a server name: in "host:/data/fss.fdb" the colon at 4
  // precedes the slash at 5. With no slash, find returns npos, so any colon counts.
  if (colon != std::string::npos && colon < name.find('/')) return;
  std::error_code ec;
  (void)std::filesystem::status(name, ec);
  // Any other status error is ignored here and left for the attach to report.
  if (ec == std::errc::too_many_symbolic_link_levels)
    throw DbError("I/O error during \"open\" operation for file \"" + name + "\"\n-" + ec.message(),
                  isc_io_error);
}

}  // namespace

Connection::Connection() {
  // These four keys are the only names SetParam accepts, because it rejects any key not already in
  // the map.
  params_[kUserName] = "SYSDBA";
  params_[kPassword] = "";
  params_[kLcCtype] = kCharset;
  params_[kRole] = "";
}

Connection::~Connection() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; the engine drops the attachment anyway.
  }
}

void Connection::SetParam(const std::string& name, const std::string& value) {
  const std::string key = UpperCase(name);
  if (!params_.count(key)) throw DbError("Unknown connection parameter \"" + name + "\"");
  // The comparison is in upper case, so "win1251" passes and is stored as given.
  if (key == kLcCtype && UpperCase(value) != kCharset)
    throw DbError("The connection character set must be WIN1251, not \"" + value + "\"");
  params_[key] = value;
}

std::string Connection::Param(const std::string& name) const {
  auto it = params_.find(UpperCase(name));
  return it == params_.end() ? std::string() : it->second;
}

std::vector<unsigned char> Connection::BuildDpb(bool forCreate) const {
  Status st;
  Firebird::IXpbBuilder* dpb = Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
  try {
    // at() finds every key because the constructor filled them all. Values are held as UTF-8 and
    // sent as CP1251.
    dpb->insertString(&st, isc_dpb_user_name, Utf8ToCp1251(params_.at(kUserName)).c_str());
    if (!params_.at(kPassword).empty())
      dpb->insertString(&st, isc_dpb_password, Utf8ToCp1251(params_.at(kPassword)).c_str());
    dpb->insertString(&st, isc_dpb_lc_ctype, kCharset);
    // The file name goes as UTF-8, whatever the system's locale.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    if (!params_.at(kRole).empty())
      dpb->insertString(&st, isc_dpb_sql_role_name, Utf8ToCp1251(params_.at(kRole)).c_str());
    if (forCreate) {
      dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
      dpb->insertString(&st, isc_dpb_set_db_charset, kCharset);
    }
    const unsigned char* p = dpb->getBuffer(&st);
    std::vector<unsigned char> out(p, p + dpb->getBufferLength(&st));
    // getBuffer's bytes belong to the builder, so they are copied into the vector before dispose
    // releases it.
    dpb->dispose();
    return out;
  } catch (...) {
    dpb->dispose();
    throw;
  }
}

void Connection::Open() {
  if (IsOpen()) return;
  RefuseLinkCircle(databaseName_);
  try {
    attachment_ = Attach(databaseName_, BuildDpb(false), AttachMode::Open);
    ++generation_;
  } catch (const Firebird::FbException& e) {
    ThrowDbError(e);
  }
}

void Connection::CreateDatabase() {
  if (IsOpen()) throw DbError("The connection is already open");
  RefuseLinkCircle(databaseName_);
  try {
    attachment_ = Attach(databaseName_, BuildDpb(true), AttachMode::Create);
    ++generation_;
  } catch (const Firebird::FbException& e) {
    ThrowDbError(e);
  }
}

void Connection::Close() {
  if (!IsOpen()) return;
  // A rollback that throws stops Close before the detach, leaving the connection open.
  for (Transaction* t : transactions_)
    if (t->IsActive()) t->Rollback();
  try {
    Status st;
    attachment_->detach(&st);
    attachment_ = nullptr;
  } catch (const Firebird::FbException& e) {
    // After a failed detach the reference is released and the pointer cleared, so IsOpen turns
    // false even though the error is raised.
    ReleaseRef(attachment_);
    ThrowDbError(e);
  }
}

Firebird::IAttachment* Connection::Handle() const {
  if (!attachment_) throw DbError("Database \"" + databaseName_ + "\" is not connected");
  return attachment_;
}

void Connection::Register(Transaction* t) { transactions_.push_back(t); }

void Connection::Unregister(Transaction* t) {
  transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), t), transactions_.end());
}

}  // namespace fssreg::fb
