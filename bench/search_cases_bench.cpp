// The case search: 10,000 registered persons against a year's treatment
// databases of 300,000 stays and 600,000 polyclinic records, of which 30,000
// belong to the persons, compared with the floor: the same two prepared
// treatment statements executed per person and the same procedure calls,
// issued directly through the access layer in one unit, without the data
// module, the Ui port or the progress.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/StartUp.h"
#include "core/TDM.h"
#include "core/TextHelpers.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/BenchTools.h"
#include "fixtures/HospitalDb.h"
#include "fixtures/PolyclinicDb.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TestRegister.h"
#include "search/SearchCases.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;

constexpr int kYear = 2013;
constexpr int kPersons = 10000;
constexpr int kStays = 300000;
constexpr int kRecords = 600000;
constexpr int kProviders = 40;
// Each registered person has one stay and two polyclinic records from the accident on: 30,000 rows.
// The rest belong to 100,000 other insured persons.
constexpr int kOthers = 100000;

// Person `i`'s family name as the register keeps it (upper case).
std::string FamilyName(int i) { return UpperCase(test::DistinctFamilyName(i)); }
Date Birthday(int i) { return Date::FromYmd(1950 + i % 45, 1 + i % 12, 1 + i % 28); }
Date Accident(int i) { return Date::FromYmd(kYear, 1 + i % 10, 1 + i % 20); }
std::string ProviderOgrn(int p) { return "10278000000" + std::to_string(10 + p); }

// Everything both measurements share, built once: a register template with
// the providers, the insurer and the persons, and the two treatment databases.
struct Setup {
  test::TempDir dir;
  std::string templateRegister;
  std::string hospital = dir.File("stac2013.fdb");
  std::string polyclinic = dir.File("pol2013.fdb");
  int runs = 0;

  Setup() {
    templateRegister = test::CreateTestRegister(dir, "template.fdb");
    std::string sql;
    for (int p = 1; p <= kProviders; ++p)
      sql += "insert into lpu (lpu_id, name, ogrn) values (" + std::to_string(p) + ", 'ЛПУ " +
             std::to_string(p) + "', '" + ProviderOgrn(p) + "')@";
    sql += "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@";
    test::RunSqlOn(templateRegister, sql);
    AddPersons();
    // Without forced writes the commit costs the program's work rather than the disk's flush.
    if (std::system(("gfix -write async '" + templateRegister + "'").c_str()) != 0)
      throw std::runtime_error("gfix could not switch forced writes off");
    MakeTreatmentDatabases();
  }

  void AddPersons() {
    fb::Connection db;
    db.SetDatabaseName(templateRegister);
    db.Open();
    fb::Transaction write(db, fb::TransactionKind::Write);
    fb::Query insert(write,
                     "insert into enter_fss (fam, im, ot, dr, data_ns, months, years)"
                     " values (:fam, 'ИВАН', 'ПЕТРОВИЧ', :dr, :data_ns, 3, 2013)");
    for (int i = 0; i < kPersons; ++i) {
      insert.SetParam("fam", FamilyName(i));
      insert.SetParam("dr", Birthday(i));
      insert.SetParam("data_ns", Accident(i));
      insert.Execute();
    }
    write.Commit();
  }

  // Person `i` below kPersons is registered; the others are not.
  void MakeTreatmentDatabases() {
    test::HospitalDb stac(hospital);
    test::PolyclinicDb pol(polyclinic);
    for (int p = 1; p <= kProviders; ++p) stac.AddLpu(p, ProviderOgrn(p));
    int stays = 0, records = 0;
    auto person = [&](int i, int count) {
      for (int k = 0; k < count; ++k) {
        const Date start = Date::FromDays(Accident(i).Days() + 1 + 20 * k);
        if (stays < kStays && (k % 3 == 0 || i >= kPersons)) {
          test::HospitalStay s;
          s.family = FamilyName(i);
          s.name = "ИВАН";
          s.father = "ПЕТРОВИЧ";
          s.dr = Birthday(i);
          s.lpu = 1 + (i + k) % kProviders;
          s.startd = start;
          s.finish = Date::FromDays(start.Days() + 9);
          s.cost = Decimal(1234567890 + i, 4);
          stac.AddStay(s);
          ++stays;
        }
        if (records < kRecords && (k % 3 != 0 || i >= kPersons)) {
          test::PolyclinicRecord r;
          r.fam = LowerAfterFirst(FamilyName(i));
          r.im = "Иван";
          r.ot = "Петрович";
          r.dr = Birthday(i);
          r.dZa = start;
          r.dPUsl = Date::FromDays(start.Days() + 4);
          r.lpuOgrn = ProviderOgrn(1 + (i + k) % kProviders);
          r.summ = 1000.5 + i % 100;
          if (k % 2) r.dNa.reset();
          pol.AddRecord(r);
          ++records;
        }
      }
    };
    for (int i = 0; i < kPersons; ++i) person(i, 3);  // one stay, two records
    for (int i = kPersons; stays < kStays || records < kRecords; ++i)
      person(kPersons + (i - kPersons) % kOthers, 6);
    stac.Close();
    pol.Close();
  }

  // A fresh register for one run.
  std::string FreshRegister() {
    const std::string path = dir.File("run" + std::to_string(++runs) + ".fdb");
    fs::copy_file(templateRegister, path);
    return path;
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

using test::BenchClock;
using test::SecondsSince;

// Where the floor's time goes: the two treatment statements (executing and fetching), the
// procedure calls, and the rest (the persons, the parameters, the commit).
struct FloorTimes {
  double total = 0, hospital = 0, polyclinic = 0, procedures = 0;
};

// The floor: per person the two treatment statements, prepared once, and a procedure call per
// row found, all in one unit committed at the end.
FloorTimes RunFloor(Setup& setup) {
  fb::Connection reg, stac, pol;
  reg.SetDatabaseName(setup.FreshRegister());
  stac.SetDatabaseName(setup.hospital);
  pol.SetDatabaseName(setup.polyclinic);
  reg.Open();
  stac.Open();
  pol.Open();
  fb::Transaction read(reg, fb::TransactionKind::Read), write(reg, fb::TransactionKind::Write);
  fb::Transaction stacRead(stac, fb::TransactionKind::Read), polRead(pol, fb::TransactionKind::Read);
  fb::Query persons(read, kEnterFssSearchSql);
  fb::Query shStac(stacRead, kShStacSql), shPol(polRead, kShPolSql);
  fb::Query loadStac(write, kLoadMedpStacSql), loadPol(write, kLoadMedpPolSql);
  shStac.SetOneWay(true);
  shPol.SetOneWay(true);

  FloorTimes t;
  const BenchClock::time_point start = BenchClock::now();
  persons.Open();
  persons.FetchAll();
  write.Start();
  for (int i = 0; i < persons.RecordCount(); ++i) {
    persons.MoveTo(i);
    const Value id = persons.FieldByName("ID");
    const Value dr = persons.FieldByName("DR");
    const Value ns = persons.FieldByName("DATA_NS");
    const std::string fam = persons.FieldByName("FAM").AsText();
    const std::string im = persons.FieldByName("IM").AsText();
    const std::string ot = persons.FieldByName("OT").AsText();

    double calls = 0;
    BenchClock::time_point phase = BenchClock::now();
    shStac.SetParam("family", fam);
    shStac.SetParam("name", im);
    shStac.SetParam("father", ot);
    shStac.SetParam("dr", dr);
    shStac.SetParam("startd", ns);
    for (shStac.Open(); !shStac.Eof(); shStac.Next()) {
      const BenchClock::time_point call = BenchClock::now();
      loadStac.SetParam("N_PP", id);
      loadStac.SetParam("S_POL", shStac.FieldAt(0));
      loadStac.SetParam("N_POL", shStac.FieldAt(1));
      loadStac.SetParam("LPU", shStac.FieldAt(2));
      loadStac.SetParam("TYPE_H", shStac.FieldAt(3).AsText());
      loadStac.SetParam("DATA_NL", shStac.FieldAt(4));
      loadStac.SetParam("DATA_OL", shStac.FieldAt(5));
      loadStac.SetParam("KOD_D", shStac.FieldAt(6));
      loadStac.SetParam("SUM_L", shStac.FieldAt(7));
      loadStac.SetParam("POLIS", shStac.FieldAt(8));
      loadStac.SetParam("DATE_N", shStac.FieldAt(9).AsDate().OrZero());
      loadStac.SetParam("MONTHS", shStac.FieldAt(10));
      loadStac.SetParam("YEARS", shStac.FieldAt(11));
      loadStac.Execute();
      calls += SecondsSince(call);
    }
    shStac.Close();
    t.hospital += SecondsSince(phase) - calls;
    t.procedures += calls;
    calls = 0;

    phase = BenchClock::now();
    shPol.SetParam("fam", LowerAfterFirst(fam));
    shPol.SetParam("im", LowerAfterFirst(im));
    shPol.SetParam("ot", LowerAfterFirst(ot));
    shPol.SetParam("dr", dr);
    shPol.SetParam("d_ns", ns);
    for (shPol.Open(); !shPol.Eof(); shPol.Next()) {
      const BenchClock::time_point call = BenchClock::now();
      loadPol.SetParam("N_PP", id);
      const PolicyParts policy = SplitPolicy(shPol.FieldAt(0).AsText());
      loadPol.SetParam("S_POL", policy.series);
      loadPol.SetParam("N_POL", policy.number);
      loadPol.SetParam("LPU_OGRN", shPol.FieldAt(1));
      loadPol.SetParam("DATA_NL", shPol.FieldAt(2));
      loadPol.SetParam("DATA_OL", shPol.FieldAt(3));
      loadPol.SetParam("KOD_D", shPol.FieldAt(4));
      loadPol.SetParam("SUM_L", shPol.FieldAt(5));
      loadPol.SetParam("POLIS", shPol.FieldAt(6));
      loadPol.SetParam("DATE_N", shPol.FieldAt(7).AsDate().OrZero());
      loadPol.SetParam("MONTHS", shPol.FieldAt(8));
      loadPol.SetParam("YEARS", shPol.FieldAt(9));
      loadPol.Execute();
      calls += SecondsSince(call);
    }
    shPol.Close();
    t.polyclinic += SecondsSince(phase) - calls;
    t.procedures += calls;
  }
  write.Commit();
  t.total = SecondsSince(start);
  return t;
}

// The command on a freshly started data module; a negative time when it did not record every case.
double RunSearch(Setup& setup) {
  test::TempDir home;
  std::ofstream(home.File("FSS.ini")) << "[Options]\r\nFSSDb=" << setup.FreshRegister()
                                      << "\r\nRunMode=TFOMS\r\n[2013]\r\nStacDB=" << setup.hospital
                                      << "\r\nPolDB=" << setup.polyclinic << "\r\n";
  test::ScriptedUi ui;
  TDM dm;
  if (!StartUp(dm, home.Path().string(), ui)) return -1;
  const BenchClock::time_point start = BenchClock::now();
  const SearchCasesResult result = RunSearchCases(dm, ui, {kYear});
  const double seconds = SecondsSince(start);
  return result.outcome == Outcome::Done && result.records == 3 * kPersons ? seconds : -1;
}

// The search and its floor run alternately, so that the ratio compares runs made under the same
// load of the machine.
void BM_SearchCases(benchmark::State& state) {
  Setup& setup = Shared();
  double searchTotal = 0;
  FloorTimes floor;
  for (auto _ : state) {
    const FloorTimes f = RunFloor(setup);
    floor.total += f.total;
    floor.hospital += f.hospital;
    floor.polyclinic += f.polyclinic;
    floor.procedures += f.procedures;
    const double seconds = RunSearch(setup);
    if (seconds < 0) {
      state.SkipWithError("the search did not record the persons' 30,000 cases");
      break;
    }
    state.SetIterationTime(seconds);
    searchTotal += seconds;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["persons/s"] = kPersons * runs / searchTotal;
  state.counters["floor_persons/s"] = kPersons * runs / floor.total;
  state.counters["ratio_to_floor"] = searchTotal / floor.total;
  state.counters["floor_hospital_share"] = floor.hospital / floor.total;
  state.counters["floor_polyclinic_share"] = floor.polyclinic / floor.total;
  state.counters["floor_procedures_share"] = floor.procedures / floor.total;
}

}  // namespace
}  // namespace fssreg

BENCHMARK(fssreg::BM_SearchCases)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
