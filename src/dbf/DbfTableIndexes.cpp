// DbfTable's index settings and FindKey, kept beside the table's own file:
// they hand over to DbfIndexes.
#include "dbf/DbfError.h"
#include "dbf/DbfIndexes.h"
#include "dbf/DbfTable.h"

namespace fssreg {

DbfTable::DbfTable() = default;  // here, where DbfIndexes is complete

void DbfTable::AddIndexFile(const std::string& name) {
  if (!indexes_) indexes_ = std::make_unique<DbfIndexes>();
  indexes_->AddFile(*this, name);
  if (Active()) return indexes_->Attach(*this);
  // A closed table is opened briefly to check the file; one that cannot be
  // opened now attaches it at its next open.
  attachIndexesOnOpen_ = false;
  try {
    Open();
  } catch (const DbfError&) {
    attachIndexesOnOpen_ = true;
    return;
  }
  attachIndexesOnOpen_ = true;
  try {
    indexes_->Attach(*this);
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

const std::vector<std::string>& DbfTable::IndexFiles() const {
  static const std::vector<std::string> kNone;
  return indexes_ ? indexes_->Files() : kNone;
}

void DbfTable::SetIndexName(const std::string& name) {
  if (!indexes_) indexes_ = std::make_unique<DbfIndexes>();
  indexes_->SetIndexName(name);
  if (Active()) indexes_->Attach(*this);
}

const std::string& DbfTable::IndexName() const {
  static const std::string kNone;
  return indexes_ ? indexes_->IndexName() : kNone;
}

NtxIndex* DbfTable::SelectedIndex() const { return indexes_ ? indexes_->Selected() : nullptr; }

bool DbfTable::FindKey(const std::vector<Value>& values) {
  if (!indexes_) throw DbfError("No index is assigned for Find operation");
  return indexes_->FindKey(*this, values);
}

std::string DbfTable::SearchKey(const std::vector<Value>& values) {
  if (!indexes_) throw DbfError("No index is assigned for Find operation");
  return indexes_->SearchKey(values);
}

}  // namespace fssreg
