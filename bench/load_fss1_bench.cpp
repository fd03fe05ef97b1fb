// Loading FSS file #1: 5,000 cases against an insured-persons register of
// 100,000 persons, compared with the floor: the same procedure calls and
// commits issued directly through the access layer, without the XML file,
// the register search or the organisation lookup.
#include <benchmark/benchmark.h>

#include "LoadFss1Setup.h"
#include "core/StartUp.h"
#include "core/TDM.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/StoredProc.h"
#include "fb/Transaction.h"
#include "fixtures/ScriptedUi.h"
#include "tfoms/LoadFss1.h"

namespace fssreg {
namespace {

constexpr int kRegisterPersons = 100000;
constexpr int kCases = 5000;

// Everything both benchmarks share, built once: the program directory with
// the insured-persons register, the register template and the FSS file.
struct Setup : bench::LoadFss1Setup {
  Setup() : LoadFss1Setup(kRegisterPersons), cases(Cases(kCases)) {
    xmlPath = test::WriteFssXml(home.File("9900_20130301.xml"), cases);
  }
  std::vector<test::FssCase> cases;
  std::string xmlPath;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

using test::BenchClock;
using test::SecondsSince;

// The floor: per person the transaction, ENTER_FSS_INS, get_npp, LOAD_MEDP and
// the commit, with values known beforehand. Returns the seconds it took.
double RunFloor(Setup& setup) {
  fb::Connection db;
  db.SetDatabaseName(setup.FreshRegister());
  db.Open();
  fb::Transaction write(db, fb::TransactionKind::Write);
  fb::StoredProc enter(write, "ENTER_FSS_INS");
  fb::StoredProc medp(write, "LOAD_MEDP");
  fb::Query getNpp(write, kGetNppSql);
  const Date ds = Date::FromYmd(2013, 3, 1);
  const Date dl = Date::FromYmd(2013, 3, 5);
  const Date dudl = Date::FromYmd(2005, 6, 7);
  const BenchClock::time_point start = BenchClock::now();
  int n = 0;
  for (const test::FssCase& c : setup.cases) {
    const Date dr = *Date::ParseYmd(c.dr);
    write.Start();
    enter.SetParam("FAM", c.fam);
    enter.SetParam("IM", c.im);
    enter.SetParam("OT", c.ot);
    enter.SetParam("DR", dr);
    enter.SetParam("DATA_NS", ds);
    enter.SetParam("L_NAMEF", c.monaim);
    enter.SetParam("MONTHS", 3);
    enter.SetParam("YEARS", 2013);
    enter.SetParam("KOD_T", "2");
    enter.Execute();
    getNpp.Close();
    getNpp.SetParam("fam", c.fam);
    getNpp.SetParam("im", c.im);
    getNpp.SetParam("ot", c.ot);
    getNpp.SetParam("dr", dr);
    getNpp.SetParam("data_ns", ds);
    getNpp.Open();
    medp.SetParam("N_PP", getNpp.FieldByName("id"));
    medp.SetParam("LPU_ID", n++ % bench::kOrganisations + 1);
    medp.SetParam("SMO_ID", "2778");
    medp.SetParam("DATA_NL", dl);
    medp.SetParam("DIAG", c.diag);
    medp.SetParam("SUDL", c.sudl);
    medp.SetParam("NUDL", c.nudl);
    medp.SetParam("DUDL", dudl);
    medp.SetParam("VUDL", c.vudl);
    medp.SetParam("N_POL", "7700000001");
    medp.SetParam("S_POL", "");
    medp.SetParam("MONTHS", 3);
    medp.SetParam("YEARS", 2013);
    medp.Execute();
    write.Commit();
  }
  return SecondsSince(start);
}

// The whole command on a freshly started data module. Returns the seconds it
// took, or a negative value when it did not end with its success message.
double RunLoad(Setup& setup) {
  setup.FreshRegister();
  test::ScriptedUi ui;
  TDM dm;
  if (!StartUp(dm, setup.home.Path().string(), ui)) return -1;
  const BenchClock::time_point start = BenchClock::now();
  const bool loaded = RunLoadFss1(dm, ui, {setup.xmlPath}).outcome == Outcome::Done;
  const double seconds = SecondsSince(start);
  return loaded ? seconds : -1;
}

// The load and its floor run alternately, so that the ratio compares runs
// made under the same load of the machine.
void BM_LoadFss1(benchmark::State& state) {
  Setup& setup = Shared();
  double loadTotal = 0, floorTotal = 0;
  for (auto _ : state) {
    floorTotal += RunFloor(setup);
    const double seconds = RunLoad(setup);
    if (seconds < 0) {
      state.SkipWithError("the load did not end with its success message");
      break;
    }
    state.SetIterationTime(seconds);
    loadTotal += seconds;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["persons/s"] = kCases * runs / loadTotal;
  state.counters["floor_persons/s"] = kCases * runs / floorTotal;
  state.counters["ratio_to_floor"] = loadTotal / floorTotal;
}

}  // namespace
}  // namespace fssreg

BENCHMARK(fssreg::BM_LoadFss1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
