#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "fb/Query.h"

namespace fssreg {

class DbfTable;
class Ui;

// Finds the register organisation (lpu.lpu_id) of a medical organisation named
// in FSS file #1. First by the name in the register itself (find_lpu), with
// Latin look-alike letters turned Cyrillic; then through the LPU dictionary
// beside the program (LPU_dictionary.dbf: NAME as FSS writes it, ID the
// register's lpu_id, filled in by the staff through its editors), which collects every unknown name
// with an empty ID. Names resolved through the dictionary are written to the
// bad-name list (LPU_badname_array.dbf), which one load owns exclusively and
// empties once, the first time it needs the dictionary. Both tables are
// created empty when absent and closed when the resolver goes away.
class LpuResolver {
 public:
  // `read` is the register's read transaction; `programDir` holds the two tables.
  LpuResolver(fb::Transaction& read, std::string programDir, Ui& ui);
  ~LpuResolver();
  LpuResolver(const LpuResolver&) = delete;
  LpuResolver& operator=(const LpuResolver&) = delete;

  // The organisation of `monaim` (the name as the file gives it), or nullopt
  // when unresolved. Raises DbfError / fb::DbError when a table or the register fails.
  std::optional<int> Resolve(const std::string& monaim);

 private:
  // The organisation whose short or full name contains `name` (find_lpu).
  std::optional<int> FindInRegister(const std::string& name);
  void PrepareTables();
  // The ID of the dictionary entry named `name` ignoring case; nullopt when there is none.
  std::optional<std::string> DictionaryId(const std::string& name);
  std::optional<int> ResolveThroughDictionary(const std::string& name0);

  fb::Query findLpu_;
  fb::Query qLPUdict_;
  std::string programDir_;
  Ui& ui_;
  std::unordered_map<std::string, std::optional<int>> registerIds_;  // find_lpu's answers in this load
  std::unordered_map<std::string, int> foundByText_;  // the file's texts found in the register in this load
  std::unique_ptr<DbfTable> dictionary_;              // LPU_dict
  std::unique_ptr<DbfTable> badNames_;                // LPU_badarr
  bool tablesPrepared_ = false;
  bool badNamesExclusive_ = false;
};

}  // namespace fssreg
