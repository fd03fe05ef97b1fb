#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/CliRun.h"
#include "fixtures/FirebirdServer.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg::test {

// The fund's program directory with its register on a server: one provider,
// the insurer 2778 and `cases` persons of July 2013 with one case each (case
// number = person number = 1, 2, ...), every case sent to FSS and confirmed,
// none sent to the insurer yet.
class ServedFund {
 public:
  ServedFund(const FirebirdServer& server, int cases);

  std::string Home() const { return home_.Path(); }
  // The register's connection string.
  const std::string& Register() const { return register_; }
  // The first column of the first row of `sql` on the register.
  int64_t Count(const std::string& sql) const;
  // The number of cases whose comment is `comment`.
  int64_t Commented(const std::string& comment) const;

  // FSS file #2 named `name` in the incoming folder, confirming the cases `first` to `last` with `comment`.
  std::string Answer(const std::string& name, int first, int last, const std::string& comment) const;

  // Runs fssreg-cli on this directory with `args`.
  CliResult Cli(std::vector<std::string> args) const;
  // Starts fssreg-cli on this directory with `args` and stops it (SIGSTOP) once
  // its open write unit holds more than a hundred changed rows on the server:
  // the unit stays open until the process is continued (SIGCONT).
  std::unique_ptr<ChildProcess> StartAndHoldItsUnit(std::vector<std::string> args) const;

 private:
  TestProgramDir home_;
  TempDir incoming_;
  std::string register_;
};

}  // namespace fssreg::test
