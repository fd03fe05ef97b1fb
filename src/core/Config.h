#pragma once
#include <optional>
#include <stdexcept>
#include <string>

#include "util/Ini.h"

namespace fssreg {

// FSS.ini cannot be read or is not a profile text file (for instance a binary or UTF-16 file).
struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The configuration file FSS.ini of the program directory. The Options values
// are read once, on construction, and stay fixed for the run; the year
// sections are looked up in the file as it is at the moment of the call.
// Nothing is ever written back.
class Config {
 public:
  static constexpr const char* kFileName = "FSS.ini";
  static constexpr const char* kDefaultRunMode = "TFOMS";
  static constexpr const char* kDefaultPolis = "e:\\Enter";
  static constexpr const char* kDefaultReports = "reports";

  // The path of FSS.ini in `programDir`.
  static std::string PathIn(const std::string& programDir);

  // Reads `path`. Throws ConfigError when the file cannot be read or holds NUL bytes.
  explicit Config(const std::string& path);

  const std::string& Path() const { return ini_.Path(); }
  // Options/FSSDb: the register's connection string, empty when absent.
  const std::string& FssDb() const { return fssDb_; }
  // Options/RunMode exactly as read (not trimmed), "TFOMS" when absent.
  const std::string& RunModeText() const { return runMode_; }
  // The register test: Options/RunMode read with an empty default, trimmed, equals "TFOMS".
  bool RegisterTest() const { return registerTest_; }
  // Options/Polis: the folder of the insured-persons register tables.
  const std::string& Polis() const { return polis_; }
  // The folder FSS.ini is in: the program directory.
  std::string ProgramDir() const;
  // Options/Reports: the folder the window saves reports into. A relative path
  // is taken from the program directory; "reports" there when absent or empty.
  std::string ReportsDir() const;

  // The year section "[YYYY]" exists in the file as it is now.
  bool YearSectionExists(int year) const;
  // StacDb / PolDb of a year section, empty when absent.
  std::string StacDb(int year) const;
  std::string PolDb(int year) const;

  // What a year section "[YYYY]" says about the year's treatment databases.
  struct TreatmentDbs {
    std::string stacDb;  // StacDB: the hospital database's connection string, empty when absent
    std::string polDb;   // PolDB: the polyclinic database's connection string, empty when absent
    // User, Password: a login of the site's own in place of the fixed one; nullopt when absent.
    std::optional<std::string> user, password;
  };
  // The year section as the file is now (read once for all four keys); nullopt when there is none.
  std::optional<TreatmentDbs> TreatmentDatabases(int year) const;

 private:
  // The file as it is now; a file gone or unreadable since start-up reads as empty.
  void Refresh() const;

  mutable IniFile ini_;
  mutable bool readable_ = true;
  std::string fssDb_;
  std::string runMode_;
  bool registerTest_ = false;
  std::string polis_;
  std::string reports_;
};

}  // namespace fssreg
