// Switching the period in the main window: the data module's period filter re-opens the person
// list and the person grid is refilled (first screen of rows painted, first row current, its
// cases shown); the rest of the list follows in the background. Two registers of 10,000 persons
// with 30,000 cases, their index statistics computed by start-up (as for any register filled
// before statistics were kept): one holds every person in January (the worst case: a period as
// large as the register) and 20 more in February; the other spreads its persons over the twelve
// months of the year.
//
// Each switch is timed alone and repeated: the median is the figure to read, since a shared
// machine now and then stalls any process for tens of milliseconds; p90 shows how far.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QTableView>
#include <algorithm>
#include <fstream>
#include <vector>

#include "core/TDM.h"
#include "fb/Connection.h"
#include "fixtures/RegisterFiller.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestRegister.h"
#include "gui/DbGrid.h"
#include "gui/PeriodTree.h"
#include "gui/TfmMain.h"

using namespace fssreg;

namespace {

enum class Layout { OnePeriod, SpreadOverYear };

struct Program {
  explicit Program(Layout layout) {
    const int year = QDate::currentDate().year();
    {
      fb::Connection db;
      db.SetDatabaseName(reg.Path());
      db.Open();
      fb::Transaction write(db, fb::TransactionKind::Write);
      test::RegisterFiller filler(write);
      filler.AddReferences(year);
      if (layout == Layout::OnePeriod) {
        filler.FillPeriod(year, 1, 10000, 3, false);
        filler.FillPeriod(year, 2, 20, 3, false);
      } else {
        for (int month = 1; month <= 12; ++month)
          filler.FillPeriod(year, month, 10000 / 12 + (month <= 10000 % 12 ? 1 : 0), 3, false);
      }
      filler.Commit();
    }
    std::ofstream(home.File("FSS.ini")) << "[Options]\nFSSDb=" << reg.Path() << "\nRunMode=TFOMS\n";
    if (!dm.Start(home.Path().string(), ui)) throw std::runtime_error("start-up failed");
    window = std::make_unique<gui::TfmMain>(dm, ui);
    window->show();
    tree = window->findChild<gui::PeriodTree*>("DBTree");
    persons = window->findChild<gui::DbGrid*>("DBGridEh1");
  }

  // Selects `from` outside the timing, then `to`; returns when the grid has painted its first
  // screen, or when it holds `allRows` rows (0: do not wait for them).
  void Switch(benchmark::State& state, const QString& from, const QString& to, int allRows) {
    state.PauseTiming();
    tree->SelectNode(from);
    QApplication::processEvents();
    state.ResumeTiming();
    tree->SelectNode(to);
    persons->View()->viewport()->repaint();
    while (persons->RowCount() < allRows) QApplication::processEvents();
  }

  test::TempDir home;
  test::TestRegister reg;
  test::ScriptedUi ui;
  TDM dm;
  std::unique_ptr<gui::TfmMain> window;
  gui::PeriodTree* tree = nullptr;
  gui::DbGrid* persons = nullptr;
};

Program& OnePeriod() {
  static Program program(Layout::OnePeriod);
  return program;
}

Program& SpreadOverYear() {
  static Program program(Layout::SpreadOverYear);
  return program;
}

// The value below which 90% of the single switches stay.
double P90(const std::vector<double>& times) {
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  return sorted[(sorted.size() * 9) / 10];
}

void Repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(31)->ReportAggregatesOnly(true);
  b->ComputeStatistics("p90", P90);
}

const QString kJanuary = QStringLiteral("январь");
const QString kFebruary = QStringLiteral("февраль");
const QString kMarch = QStringLiteral("март");
const QString kMay = QStringLiteral("май");

void CheckFirstScreen(benchmark::State& state, Program& p) {
  if (p.persons->RowCount() < 1 || p.dm.Enter_fss.FieldByName("FAM").IsNull())
    state.SkipWithError("the person grid shows no rows");
}

// Every person of the register in the chosen period: until the grid shows its first screen.
void BM_OnePeriod_FirstScreenOf10000Persons(benchmark::State& state) {
  Program& p = OnePeriod();
  for (auto _ : state) p.Switch(state, kFebruary, kJanuary, 0);
  CheckFirstScreen(state, p);
}
BENCHMARK(BM_OnePeriod_FirstScreenOf10000Persons)->Apply(Repeated);

// The same, until all 10,000 rows are in the grid (fetched while the window is idle).
void BM_OnePeriod_All10000PersonsInTheGrid(benchmark::State& state) {
  Program& p = OnePeriod();
  for (auto _ : state) p.Switch(state, kFebruary, kJanuary, 10000);
}
BENCHMARK(BM_OnePeriod_All10000PersonsInTheGrid)->Apply(Repeated);

// The same switch without the window: the data module's period filter alone (the person list
// opened at its first row, that person's cases read).
void BM_OnePeriod_PeriodFilterAlone(benchmark::State& state) {
  Program& p = OnePeriod();
  for (auto _ : state) {
    state.PauseTiming();
    p.dm.SelectPeriod(QDate::currentDate().year(), 2);
    state.ResumeTiming();
    p.dm.SelectPeriod(QDate::currentDate().year(), 1);
  }
  if (p.dm.Enter_fss.RecordCount() != 10000) state.SkipWithError("the person list does not hold 10,000 rows");
}
BENCHMARK(BM_OnePeriod_PeriodFilterAlone)->Apply(Repeated);

// A register spread over the year: from one month to another, until all 833 rows of May are shown.
void BM_SpreadOverYear_MonthOf833Persons(benchmark::State& state) {
  Program& p = SpreadOverYear();
  for (auto _ : state) p.Switch(state, kMarch, kMay, 833);
  CheckFirstScreen(state, p);
  if (p.persons->RowCount() != 833) state.SkipWithError("the month does not hold 833 persons");
}
BENCHMARK(BM_SpreadOverYear_MonthOf833Persons)->Apply(Repeated);

// The same register, from a month to its year node: the first screen of all 10,000 persons.
void BM_SpreadOverYear_FirstScreenOfTheYear(benchmark::State& state) {
  Program& p = SpreadOverYear();
  const QString year = QString::number(QDate::currentDate().year()) + QStringLiteral(" год");
  for (auto _ : state) p.Switch(state, kMarch, year, 0);
  CheckFirstScreen(state, p);
}
BENCHMARK(BM_SpreadOverYear_FirstScreenOfTheYear)->Apply(Repeated);

}  // namespace
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
