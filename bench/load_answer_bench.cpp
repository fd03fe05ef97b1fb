// The intake of an insurer's answer: 5,000 services over 2,000 cases against
// a year's treatment databases of 300,000 stays and 600,000 polyclinic
// records, compared with the floor: the same file reading, the same searches
// and register statements issued directly through the access layer, one
// connection per database of the year, in one unit, without the data module,
// the Ui port or the progress.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "core/IdLists.h"
#include "core/StartUp.h"
#include "core/TDM.h"
#include "core/TextHelpers.h"
#include "dbf/DbfTable.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/StoredProc.h"
#include "fb/Transaction.h"
#include "fixtures/AnswerWorkspace.h"
#include "fixtures/BenchTools.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"
#include "tfoms/AnswerServiceSearch.h"
#include "tfoms/LoadAnswer.h"
#include "util/Text.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::AnswerWorkspace;
using test::BenchClock;
using test::SecondsSince;

// The workspace size, and the counts RunIntake requires the result to report.
constexpr int kCases = 2000;
constexpr int kServices = 5000;

// The workspace, made once; each run works on a fresh copy of its register.
struct Setup {
  test::TempDir dir;
  // The workspace lives inside dir and is removed with it.
  std::string home = dir.File("fund");
  std::string templateRegister;
  int runs = 0;

  // The answer workspace holds 2,000 cases, 5,000 services, 300,000 stays and 600,000 polyclinic
  // records, and is made once per process through Shared().
  Setup() {
    AnswerWorkspace::Make(home, {kCases, kServices, 300000, 600000});
    templateRegister = (fs::path(home) / AnswerWorkspace::kRegister).string();
    // Without forced writes the commit costs the program's work rather than the disk's flush.
    if (std::system(("gfix -write async '" + templateRegister + "'").c_str()) != 0)
      throw std::runtime_error("gfix could not switch forced writes off");
  }
  std::string File(const char* name) const { return (fs::path(home) / name).string(); }
  // Each run gets its own numbered copy (run1.fdb, run2.fdb, …) of the template, so both ways
  // start with no services stored. The growing counter keeps copy_file from meeting an existing
  // file.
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

// DbfTable takes the directory and the file name separately. The tables are opened read-only.
void OpenDbf(DbfTable& table, const std::string& path) {
  table.SetDatabaseName(fs::path(path).parent_path().string());
  table.SetTableName(fs::path(path).filename().string());
  table.SetReadOnly(true);
  table.Open();
}

// The floor: per service the case's person once (getFIO), the hospital or polyclinic search, the
// lookup of a stored service and its insert; per case LOAD_SMOANSW; the cost update; one commit.
double RunFloor(Setup& setup) {
  fb::Connection reg, stac, pol;
  reg.SetDatabaseName(setup.FreshRegister());
  stac.SetDatabaseName(setup.File(AnswerWorkspace::kHospital));
  pol.SetDatabaseName(setup.File(AnswerWorkspace::kPolyclinic));
  // The register's connect is outside the timing; the two treatment databases are connected inside
  // it.
  reg.Open();
  const BenchClock::time_point start = BenchClock::now();
  stac.Open();
  pol.Open();
  // One write transaction carries every statement of the run and is committed once at the end. The
  // searches read through their own read transactions.
  fb::Transaction read(reg, fb::TransactionKind::Read), write(reg, fb::TransactionKind::Write);
  fb::Transaction stacRead(stac, fb::TransactionKind::Read), polRead(pol, fb::TransactionKind::Read);
  fb::Query getFio(read, kGetFioSql), findStac(stacRead, kFindStacSql), findPol(polRead, kFindPolSql);
  fb::Query qFUsl(write, kQFUslSql), insert(write, kServiceInsertSql), update(write, kServiceUpdateSql);
  fb::StoredProc loadSmoAnsw(write, "LOAD_SMOANSW");
  DbfTable services, cases;
  OpenDbf(services, setup.File(AnswerWorkspace::kServiceFile));
  OpenDbf(cases, setup.File(AnswerWorkspace::kCaseFile));

  struct Person {
    std::string fam, im, ot, lOgrn;
    Value dr, lpuId;
  };
  // Cache of each case's person, keyed by N_ID, so getFio runs once per case rather than per
  // service: at most 2,000 queries for 5,000 services.
  std::map<std::int64_t, Person> persons;
  std::vector<std::int64_t> answered;
  write.Start();
  for (services.First(); !services.Eof(); services.Next()) {
    const std::int64_t nId = services.FieldByName("N_ID").AsInt64();
    const int vidpom = static_cast<int>(services.FieldByName("VIDPOM").AsInt());
    const Date startd = services.FieldByName("STARTD").AsDate();
    const Date finish = services.FieldByName("FINISH").AsDate();
    const std::string diag = services.FieldByName("DIAG").AsText();
    auto known = persons.find(nId);
    if (known == persons.end()) {
      getFio.Close();
      getFio.SetParam("id", nId);
      getFio.Open();
      // The column order of getFio is surname, name, patronymic, birth date, LPU id, then OGRN.
      // The three names are trimmed; the OGRN is not.
      known = persons
                  .emplace(nId, Person{Trim(getFio.FieldAt(0).AsText()), Trim(getFio.FieldAt(1).AsText()),
                                       Trim(getFio.FieldAt(2).AsText()), getFio.FieldAt(5).AsText(),
                                       getFio.FieldAt(3), getFio.FieldAt(4)})
                  .first;
      getFio.Close();
    }
    const Person& p = known->second;
    // VIDPOM picks the search. Polyclinic rows are matched by OGRN, names lowered after the first
    // letter, birth date and dates. Hospital rows are matched by care kind, LPU id, stay dates,
    // names as stored, birth date and diagnosis.
    fb::Query& search = vidpom == kPolyclinicCare ? findPol : findStac;
    search.Close();
    if (vidpom == kPolyclinicCare) {
      findPol.SetParam("l_ogrn", p.lOgrn);
      findPol.SetParam("fam", LowerAfterFirst(p.fam));
      findPol.SetParam("im", LowerAfterFirst(p.im));
      findPol.SetParam("ot", LowerAfterFirst(p.ot));
      findPol.SetParam("dr", p.dr);
      findPol.SetParam("d_za", startd);
      findPol.SetParam("d_p_usl", finish);
    } else {
      findStac.SetParam("ts", vidpom);
      findStac.SetParam("lpu", p.lpuId);
      findStac.SetParam("in_stac", startd);
      findStac.SetParam("out_stac", finish);
      findStac.SetParam("fam", p.fam);
      findStac.SetParam("name", p.im);
      findStac.SetParam("fath", p.ot);
      findStac.SetParam("dr", p.dr);
      findStac.SetParam("diag", diag);
    }
    search.Open();
    // Every service of the workspace must be found. A miss throws, which ends the benchmark run.
    if (search.Eof()) throw std::runtime_error("the floor did not find a service");
    // The treatment database's cost is read with 4 decimals and stored as cost_tfoms.
    const Decimal fundCost = search.FieldAt(0).AsDecimal(4);
    search.Close();

    qFUsl.Close();
    qFUsl.SetParam("m_id", nId);
    qFUsl.SetParam("startd", startd);
    qFUsl.SetParam("finish", finish);
    qFUsl.Open();
    // A fresh register holds no services, so finding one here throws.
    if (!qFUsl.Eof()) throw std::runtime_error("the floor's register holds a service already");
    qFUsl.Close();
    insert.SetParam("vidpom", vidpom);
    insert.SetParam("startd", startd);
    insert.SetParam("finish", finish);
    insert.SetParam("diag", diag);
    insert.SetParam("cost", services.FieldByName("COST").AsDecimal());
    insert.SetParam("m_id", nId);
    insert.SetParam("lpu_id", services.FieldByName("LPU_ID").AsInt());
    insert.SetParam("selected", services.FieldByName("SELECTED").AsInt());
    insert.SetParam("cost_tfoms", fundCost);
    insert.Execute();
    // Services of one case in a row add its id once. The same id coming back after another id is
    // added again.
    if (answered.empty() || answered.back() != nId) answered.push_back(nId);
  }
  // One LOAD_SMOANSW per case row. Empty dates are passed as zero, and an "err" output of "1"
  // counts as a refusal and throws.
  for (cases.First(); !cases.Eof(); cases.Next()) {
    loadSmoAnsw.SetParam("N_ID", cases.FieldByName("N_ID").AsInt64());
    for (const char* name : {"N_ST", "S_POL", "N_POL", "TYPE_H", "KOD_D"})
      loadSmoAnsw.SetParam(name, cases.FieldByName(name).AsText());
    for (const char* name : {"D_ST", "DATA_NL", "DATA_OL"})
      loadSmoAnsw.SetParam(name, cases.FieldByName(name).AsDate().OrZero());
    loadSmoAnsw.SetParam("SUM_S", cases.FieldByName("SUM_S").AsDouble());
    loadSmoAnsw.SetParam("LPU_REMOVE", cases.FieldByName("LPU_REMOVE").AsInt64());
    loadSmoAnsw.Execute();
    if (loadSmoAnsw.Output("err").AsText() == "1") throw std::runtime_error("the floor's case was refused");
  }
  fb::Query costUpdate(write, kCostUpdateSql);
  // IdLists turns the answered ids into id-list texts. Each text fills the statement's "ids" slot
  // and is executed once.
  for (const std::string& ids : IdLists(answered)) {
    costUpdate.SetSlot("ids", ids);
    costUpdate.Execute();
  }
  // The single commit is inside the timing.
  write.Commit();
  return SecondsSince(start);
}

// The command on a freshly started data module; a negative time when it did not take the whole answer.
double RunIntake(Setup& setup) {
  // The program starts on a fresh home whose FSS.ini names a fresh register copy and, under
  // [2013], the two treatment databases. Start-up is outside the timing; only RunLoadAnswer is
  // timed.
  test::TempDir home;
  std::ofstream(home.File("FSS.ini"))
      << "[Options]\r\nFSSDb=" << setup.FreshRegister()
      << "\r\nRunMode=TFOMS\r\n[2013]\r\nStacDB=" << setup.File(AnswerWorkspace::kHospital)
      << "\r\nPolDB=" << setup.File(AnswerWorkspace::kPolyclinic) << "\r\n";
  test::ScriptedUi ui;
  TDM dm;
  if (!StartUp(dm, home.Path().string(), ui)) return -1;
  const BenchClock::time_point start = BenchClock::now();
  const LoadAnswerResult result = RunLoadAnswer(dm, ui, {setup.File(AnswerWorkspace::kCaseFile)});
  const double seconds = SecondsSince(start);
  // The time counts only for a complete intake: Done, with 5,000 records and 2,000 cases. Anything
  // else gives -1.
  return result.outcome == Outcome::Done && result.records == kServices && result.cases == kCases ? seconds
                                                                                                  : -1;
}

// The intake and its floor run alternately, so that the ratio compares runs made under the same
// load of the machine.
void BM_LoadAnswer(benchmark::State& state) {
  // Each iteration runs the floor first, then the intake. Manual time reports only the intake's
  // seconds; the floor's seconds appear only through the counters.
  Setup& setup = Shared();
  double intakeTotal = 0, floorTotal = 0;
  for (auto _ : state) {
    floorTotal += RunFloor(setup);
    const double seconds = RunIntake(setup);
    // The loop stops after the first incomplete intake.
    if (seconds < 0) {
      state.SkipWithError("the intake did not take the whole answer");
      break;
    }
    state.SetIterationTime(seconds);
    intakeTotal += seconds;
  }
  // Worked example: 3 runs totalling 30 s of intake give 5000 * 3 / 30 = 500 services/s. A
  // ratio_to_floor above 1 means the intake took longer than the floor.
  const double runs = static_cast<double>(state.iterations());
  state.counters["services/s"] = kServices * runs / intakeTotal;
  state.counters["floor_services/s"] = kServices * runs / floorTotal;
  state.counters["ratio_to_floor"] = intakeTotal / floorTotal;
}

}  // namespace
}  // namespace fssreg

// Three iterations, timed manually with SetIterationTime and reported in milliseconds.
BENCHMARK(fssreg::BM_LoadAnswer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
