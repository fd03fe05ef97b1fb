// Loading FSS file #1: 5,000 cases against an insured-persons register of
// 100,000 persons, compared with the floor: the same procedure calls and
// commits issued directly through the access layer, without the XML file,
// the register search or the organisation lookup.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/StartUp.h"
#include "core/TDM.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/StoredProc.h"
#include "fb/Transaction.h"
#include "fixtures/BenchTools.h"
#include "fixtures/FssXmlBuilder.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TestRegister.h"
#include "tfoms/LoadFss1.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;

constexpr int kRegisterPersons = 100000;
constexpr int kCases = 5000;
constexpr int kOrganisations = 40;

std::string BirthYmd(int i) {
  return std::to_string(1950 + i % 50) + (i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "15";
}

// Everything both benchmarks share, built once: the program directory with
// the insured-persons register, a register database template with the
// organisations and insurers, and the FSS file.
struct Setup {
  test::TempDir home;
  test::TempDir polis;
  std::string templateRegister;
  std::string xmlPath;
  std::vector<test::FssCase> cases;
  int runs = 0;

  Setup() {
    fs::copy_file(test::BinDir() / "fss.xtr", home.File("fss.xtr"));
    templateRegister = test::CreateTestRegister(home, "template.fdb");
    std::string sql;
    for (int i = 1; i <= kOrganisations; ++i)
      sql += "insert into lpu (lpu_id, name, fname, ogrn) values (" + std::to_string(i) + ", 'ГБУЗ ГКБ №" +
             std::to_string(i) + "', 'Городская клиническая больница №" + std::to_string(i) +
             "', '10277000000" + std::to_string(10 + i) + "')@";
    sql += "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@";
    sql += "insert into smo (smo_id, name, ogrn) values ('2779', 'СМО-2', '1027800000002')@";
    sql += "insert into smo (smo_id, name, ogrn) values ('2989', 'СМО-3', '1027800000003')@";
    test::RunSqlOn(templateRegister, sql);
    // Without forced writes each commit costs the program's work rather than
    // the disk's flush, for the floor and the load alike.
    if (std::system(("gfix -write async '" + templateRegister + "'").c_str()) != 0)
      throw std::runtime_error("gfix could not switch forced writes off");
    WriteInsuredRegister();
    for (int c = 0; c < kCases; ++c) {
      const int person = c * (kRegisterPersons / kCases) + 7;
      cases.push_back({UpperCase(test::DistinctFamilyName(person)), "ИВАН", "ПЕТРОВИЧ", BirthYmd(person),
                       "20130301", "20130305", "S72.0", "45 04", std::to_string(100000 + c), "20050607",
                       "ОВД района", "ГКБ №" + std::to_string(c % kOrganisations + 1)});
    }
    xmlPath = test::WriteFssXml(home.File("9900_20130301.xml"), cases);
  }

  void WriteInsuredRegister();

  // A fresh register database for one run, named in FSS.ini.
  std::string FreshRegister() {
    const std::string path = home.File("run" + std::to_string(++runs) + ".fdb");
    fs::copy_file(templateRegister, path);
    std::ofstream(home.File("FSS.ini"))
        << "[Options]\r\nFSSDb=" << path << "\r\nRunMode=TFOMS\r\nPolis=" << polis.Path().string() << "\r\n";
    return path;
  }
};

void Setup::WriteInsuredRegister() {
  test::RegisterFixture insured(polis.Path().string());
  insured.polis.reserve(kRegisterPersons);
  for (int i = 0; i < kRegisterPersons; ++i) {
    const std::string ymd = BirthYmd(i);
    const std::string dmy = ymd.substr(6, 2) + "." + ymd.substr(4, 2) + "." + ymd.substr(0, 4);
    insured.polis.push_back({test::DistinctFamilyName(i), "Иван", "Петрович", dmy,
                             "C" + std::to_string(i % 3), "С", "АБ", std::to_string(i)});
  }
  insured.contracts = {{"C0", "01"}, {"C1", "07"}, {"C2", "09"}};
  insured.Write();
}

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
    medp.SetParam("LPU_ID", n++ % kOrganisations + 1);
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
