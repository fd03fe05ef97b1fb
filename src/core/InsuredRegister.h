#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "util/Date.h"

namespace fssreg {

class DbfTable;
class Ui;

// The person looked up: names as the register stores them (capitalised) and
// the birth date as DD.MM.YYYY text.
struct RegisterQuery {
  std::string fam, im, ot, birthText;
  // From the FSS file's values: each name CapitalizeFirst then CapitalizeParts,
  // the birth date (YYYYMMDD) through YmdToDmy.
  static RegisterQuery FromFss(const std::string& fam, const std::string& im, const std::string& ot,
                               const std::string& dr);
};

// What the register lookup found for one person.
struct RegisterMatch {
  bool found = false;
  std::string table;            // "polis.dbf" or "archive.dbf" when found
  uint32_t recordNumber = 0;    // of the record taken
  uint32_t recordsScanned = 0;  // records read by the scans after the seeks
  std::string contract;         // numcontr
  Date dateDeleted;             // datedel of an archive record
  std::string policyKind;       // type_polis, trimmed
  std::string series, number;   // after the policy-kind rule
  bool contractFound = false;
  std::string compcode;
  std::string smoCode;      // empty when the insurer is unknown
  std::string whyNotFound;  // why nothing was found, or why the insurer is unknown
};

// The insured-persons register kept by another system: polis.dbf, archive.dbf
// and contract.dbf with their NTX indexes in the folder Options/Polis. The
// tables belong to the data module (pol, arch, contr); this class prepares
// them at start-up and identifies persons in them. It only reads.
class InsuredRegister {
 public:
  static constexpr const char* kPolisTable = "polis.dbf";
  static constexpr const char* kArchiveTable = "archive.dbf";
  static constexpr const char* kContractTable = "contract.dbf";

  InsuredRegister(DbfTable& pol, DbfTable& arch, DbfTable& contr) : pol_(pol), arch_(arch), contr_(contr) {}

  // Start-up preparation (TFOMS mode): folder, table, index file and tag of
  // each table, each left closed. A failure while attaching an index (a
  // missing file: "Cannot find file %s") is shown through `ui` as an error and
  // skips the rest; a table that cannot be opened now attaches its index at
  // its first open. False when a failure was shown.
  bool Prepare(const std::string& polisDir, Ui& ui);
  // Closes and opens the three tables again (before a load). Raises DbfError.
  // The contracts are read afresh after each opening; while the tables stay
  // open, each contract number is looked up in contract.dbf once.
  void Reopen();
  void Close();

  // Identifies a person: polis.dbf first, then archive.dbf, then the
  // insurer through contract.dbf. Needs the tables open; raises DbfError
  // when a table cannot be read.
  RegisterMatch Find(const RegisterQuery& query);

  // The insurer table: "01" -> "2778", "07" -> "2779", "09" -> "2989"; empty otherwise.
  static std::string SmoCodeOf(const std::string& compcode);
  // A type_polis of "П", "Э" or "К" (trimmed) is a policy with a single number.
  static bool IsSingleNumberPolicy(const std::string& policyKind);

 private:
  // `birth` is the query's birth date, parsed once.
  bool FindInPolis(const RegisterQuery& query, const Date& birth, RegisterMatch& match);
  bool FindInArchive(const RegisterQuery& query, const Date& birth, RegisterMatch& match);
  void FindInsurer(RegisterMatch& match);

  // What contract.dbf says of one contract number.
  struct Contract {
    bool found = false;
    std::string compcode;  // trimmed
  };
  const Contract& ContractOf(const std::string& number);

  DbfTable& pol_;
  DbfTable& arch_;
  DbfTable& contr_;
  std::unordered_map<std::string, Contract> contracts_;  // looked up since the tables were opened
};

}  // namespace fssreg
