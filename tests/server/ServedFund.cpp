/*
 * Builds a register database on a test Firebird server inside a program directory, filled with one
 * provider, insurer 2778 and `cases` generated persons, each with one case. Answer writes an FSS
 * file #2 whose rows carry the same generated names, so a load matches exactly the chosen cases.
 * Cli and StartAndHoldItsUnit run fssreg-cli against the program directory. StartAndHoldItsUnit
 * polls the server's monitoring tables from its own connection and freezes the process once its
 * write unit has changed more than a hundred rows.
 */
#include "ServedFund.h"

#include <signal.h>

#include <chrono>
#include <stdexcept>

#include "core/RegisterLogin.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/Fss1Workspace.h"
#include "fixtures/Fss2File.h"

namespace fssreg::test {

namespace {

using namespace std::chrono_literals;

// Write transactions of other connections that changed more than a hundred rows and are still open.
constexpr const char* kOpenUnits =
    "select count(*) from mon$transactions t join mon$record_stats r on r.mon$stat_id = t.mon$stat_id "
    "where t.mon$attachment_id <> current_connection and t.mon$read_only = 0 "
    "and r.mon$record_inserts + r.mon$record_updates > 100";

}  // namespace

// register_ is initialised from home_, which the header declares first, so the directory exists
// before the server serves the register in it.
ServedFund::ServedFund(const FirebirdServer& server, int cases) : register_(server.Serve(home_)) {
  // Statements are separated by '@'. The block inserts, for each i from 1 to `cases`, person i
  // named PETROV<i> and case i with n_pp i, already sent to FSS.
  RunSqlOn(
      register_,
      "insert into lpu (lpu_id, name, fname, ogrn) values (1, 'GB 2', 'GB 2', '1027800061234')@"
      "insert into smo (smo_id, name, ogrn) values ('2778', 'SMK', '1037800123455')@"
      "execute procedure build_tree(2013)@"
      "execute block as declare i integer = 1; begin\n"
      "  while (i <= " +
          std::to_string(cases) +
          ") do begin\n"
          "    insert into enter_fss (id, fam, im, ot, dr, d_ins, data_ns, months, years, upload)\n"
          "    values (:i, 'PETROV' || :i, 'IVAN', 'ILICH', '1960-01-02', '2013-07-10', '2013-06-20', 7, "
          "2013, 1);\n"
          "    insert into medp (id, n_pp, n_pol, l_ogrn, s_ogrn, kod_d, data_nl, sum_l, fss_check, "
          "fss_upload, months, years)\n"
          "    values (:i, :i, '78000' || :i, '1027800061234', '1037800123455', 'S72.0', '2013-07-01', "
          "100.5, 1, '2013-08-01', 7, 2013);\n"
          "    i = i + 1;\n"
          "  end\n"
          "end@");
}

int64_t ServedFund::Count(const std::string& sql) const { return CountOn(register_, sql); }

int64_t ServedFund::Commented(const std::string& comment) const {
  // Counts cases whose comment equals `comment` exactly.
  return Count("select count(*) from medp where comments = '" + comment + "'");
}

std::string ServedFund::Answer(const std::string& name, int first, int last,
                               const std::string& comment) const {
  // Each row carries the surname, first names and birth date the constructor inserted for person
  // i, so rows first to last match cases first to last.
  std::vector<Fss2Record> records;
  for (int i = first; i <= last; ++i) {
    Fss2Record r;
    r.nPp = i;
    r.fam = "PETROV" + std::to_string(i);
    r.im = "IVAN";
    r.ot = "ILICH";
    r.dr = Date::FromYmd(1960, 1, 2);
    r.comment = comment;
    records.push_back(r);
  }
  const std::string path = incoming_.File(name);
  WriteFss2File(path, records);
  return path;
}

CliResult ServedFund::Cli(std::vector<std::string> args) const {
  // Every command is pointed at this program directory.
  args.insert(args.begin(), {"--home", Home()});
  return RunCli(args);
}

std::unique_ptr<ChildProcess> ServedFund::StartAndHoldItsUnit(std::vector<std::string> args) const {
  // One connection watches, a fresh snapshot of the monitoring tables each time,
  // so that even a short unit is seen while it is open.
  fb::Connection monitor;
  monitor.SetDatabaseName(register_);
  monitor.SetParam("password", kRegisterPassword);
  monitor.Open();
  const auto openUnits = [&] {
    fb::Transaction read(monitor, fb::TransactionKind::Read);
    fb::Query query(read, kOpenUnits);
    query.Open();
    return query.FieldAt(0).AsInt();
  };

  args.insert(args.begin(), {"--home", Home()});
  // Started only after the monitor connection is open, so polling can begin at once.
  auto process = std::make_unique<ChildProcess>((BinDir() / "fssreg-cli").string(), args);
  const auto end = std::chrono::steady_clock::now() + 60s;
  // Busy-polls until another connection holds a qualifying unit. It gives up with the process
  // output after 60 seconds, or as soon as WaitFor(0ms) returns nonzero.
  while (openUnits() == 0) {
    if (std::chrono::steady_clock::now() > end || process->WaitFor(0ms))
      throw std::runtime_error("the command never held an open unit:\n" + process->Output());
  }
  // Freezes the process while its unit is still open on the server.
  process->Signal(SIGSTOP);
  // Stopped inside its unit, not just after its commit.
  if (openUnits() == 0) throw std::runtime_error("the command's unit ended before it was stopped");
  return process;
}

}  // namespace fssreg::test
