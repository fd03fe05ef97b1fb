// Fuzz target: an NTX index file attached to a sound table: the header and
// its key expression, a walk of the whole tree in key order, and seeks.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "FuzzTable.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"

namespace fssreg::fuzz {
namespace {

// Search values of every kind the register lookup and the key types take.
const std::vector<std::vector<Value>>& Searches() {
  static const std::vector<std::vector<Value>> searches = {
      {Value(std::string("Иванов"))},
      {Value(std::string("Петров")), Value(std::string("Анна")), Value(std::string("02.01.1970"))},
      {Value(std::string("C3"))},
      {Value(std::string("19700102"))},
      {Value(int64_t{-3})},
      {Value(std::string(""))},
  };
  return searches;
}

void AttachWalkAndSeek(const FuzzFile& index) {
  DbfTable table;
  table.SetDatabaseName(index.Dir().string());
  table.SetTableName("persons.dbf");
  try {
    table.Open();
    table.AddIndexFile(index.Name());
    table.SetIndexName("persons");
    // Each entry at most once in a sound tree: the walk ends by itself.
    for (table.First(); !table.Eof(); table.Next()) table.RecNo();
    for (const std::vector<Value>& values : Searches()) {
      try {
        if (table.FindKey(values)) table.Next();
      } catch (const DbfError&) {
      }
    }
  } catch (const DbfError&) {
  }
}

}  // namespace
}  // namespace fssreg::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fssreg::fuzz::FuzzFile index("persons.ntx");
  static const bool tableWritten =
      (fssreg::fuzz::FuzzTable::Write(index.Dir().string(), "persons.dbf"), true);
  (void)tableWritten;
  index.Write(data, size);
  fssreg::fuzz::AttachWalkAndSeek(index);
  return 0;
}
