#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;

// One row of the organisation dictionary as its editors show it.
struct LpuDictEntry {
  std::string name;          // NAME, trimmed: the organisation as FSS files name it
  std::string id;            // ID as typed, trimmed; empty while not filled in
  std::optional<int> lpuId;  // the register organisation the ID names, when the register has it
  std::string lpuName;       // that organisation's name (its full name when it has no short one)
};

// An organisation of the register, for choosing an ID.
struct LpuOrganisation {
  int id = 0;        // lpu.lpu_id
  std::string name;  // short name, else full name
};

// The organisation dictionary LPU_dictionary.dbf of the program directory, the
// way the FSS file #1 load uses it: every name a load could not resolve, with
// the register organisation (lpu.lpu_id) the staff assign to it. The editors
// (the reference-book window's page, `fssreg-cli lpu-dict`) list it and fill
// in IDs; the file keeps its layout, code page and rows. Loads add names; the
// editors only change IDs.
class LpuDictionary {
 public:
  // The dictionary of the data module's program directory, checked against its register.
  explicit LpuDictionary(TDM& dm);

  const std::string& FilePath() const { return path_; }

  // Reads the rows of the file (shared and read-only, so also while a load holds
  // it) and the register's organisations. An absent file is an empty dictionary.
  // Failed, naming the file and what is wrong, when it cannot be read. Raises
  // fb::DbError when the register fails.
  WorkflowResult Read();
  const std::vector<LpuDictEntry>& Entries() const { return entries_; }
  const std::vector<LpuOrganisation>& Organisations() const { return organisations_; }

  // Sets the ID of every row named `name` (compared as the load compares:
  // trimmed, ignoring case) to the register organisation `id`; an empty `id`
  // clears it. The file is taken exclusively for the change. Refused, nothing
  // changed: an ID that names no organisation of the register, a name the
  // dictionary does not hold, a file that is absent or held by another program
  // (a running load). Failed, nothing changed, for a file that cannot be read.
  // Done without a message, `records` the rows changed; the rows are read again.
  WorkflowResult SetId(const std::string& name, const std::string& id);

 private:
  void ReadOrganisations();
  const LpuOrganisation* FindOrganisation(int lpuId) const;

  TDM& dm_;
  std::string dir_;
  std::string path_;
  std::vector<LpuDictEntry> entries_;
  std::vector<LpuOrganisation> organisations_;
};

}  // namespace fssreg
