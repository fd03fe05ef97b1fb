#pragma once
#include <memory>
#include <string>
#include <vector>

#include "dbf/DbfFieldCodec.h"
#include "dbf/DbfOrder.h"
#include "dbf/NtxIndex.h"
#include "util/Value.h"

namespace fssreg {

class DbfTable;

// The index files of a DbfTable (its IndexFiles and IndexName): the list of
// names, the NTX files attached while the table is open, and the selected
// tag, which orders the table's navigation and serves FindKey. A tag is the
// file name without folder and extension.
class DbfIndexes : public DbfOrder {
 public:
  // A name without extension gets ".ndx"; a name without folder lies in the table's folder.
  void AddFile(const DbfTable& table, const std::string& name);
  const std::vector<std::string>& Files() const { return files_; }
  void ClearFiles();
  void SetIndexName(std::string name);
  const std::string& IndexName() const { return indexName_; }

  // Opens every listed file not yet attached to the open table ("Cannot find
  // file %s", "Index file %s already open", the key expression's messages),
  // then selects IndexName ("Cannot find index tag %s") and orders the table by it.
  void Attach(DbfTable& table);
  void Release(DbfTable& table);
  NtxIndex* Selected() const { return selected_; }

  // The seek of the table: moves it to the first live record, in key order,
  // whose key equals or begins with the key built from `values`; otherwise the
  // current record stays. "No index is assigned for Find operation", and the
  // error of an entry outside the table (see First).
  bool FindKey(DbfTable& table, const std::vector<Value>& values);

  // The key built from the values for the selected tag (see FindKey).
  std::string SearchKey(const std::vector<Value>& values) const;

  // The record numbers of the selected tag's entries. An entry naming a
  // record the table does not hold raises "Index file %s does not match table
  // %s: record %d is not in the table".
  uint32_t First() override;
  uint32_t Next(uint32_t current) override;

 private:
  uint32_t EntryRecord() const;
  std::string ResolvePath(const DbfTable& table, const std::string& name) const;
  void Select(DbfTable& table);
  void BuildSearchKey(const std::vector<Value>& values, std::string& scratch, std::string& key) const;

  std::vector<std::string> files_;
  std::string indexName_;
  std::vector<std::unique_ptr<NtxIndex>> attached_;
  NtxIndex* selected_ = nullptr;
  DbfTable* table_ = nullptr;          // the open table the files are attached to
  std::vector<XbaseField> fields_;     // of the open table, as the key expressions see them
  std::vector<DbfFieldCodec> codecs_;  // of the open table, to write search values
  std::string blank_;                  // the open table's blank record
  std::string scratch_;                // FindKey's record for the search values, kept for its storage
  std::string searchKey_;              // FindKey's key, kept for its storage
};

}  // namespace fssreg
