// Switching the period in the main window: the data module's period filter re-opens the person
// list and the person grid is refilled (first screen of rows painted, first row current, its
// cases shown); the rest of the list follows in the background. The register holds 10,000
// persons with 30,000 cases in one month and a small second month, with its index statistics
// refreshed as a load leaves them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QTableView>
#include <fstream>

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

struct Program {
  Program() {
    const int year = QDate::currentDate().year();
    {
      fb::Connection db;
      db.SetDatabaseName(reg.Path());
      db.Open();
      fb::Transaction write(db, fb::TransactionKind::Write);
      test::RegisterFiller filler(write);
      filler.AddReferences(year);
      filler.FillPeriod(year, 1, 10000, 3, false);
      filler.FillPeriod(year, 2, 20, 3, false);
      filler.Commit();
    }
    std::ofstream(home.File("FSS.ini")) << "[Options]\nFSSDb=" << reg.Path() << "\nRunMode=TFOMS\n";
    if (!dm.Start(home.Path().string(), ui)) throw std::runtime_error("start-up failed");
    dm.RefreshIndexStatistics();
    window = std::make_unique<gui::TfmMain>(dm, ui);
    window->show();
    tree = window->findChild<gui::PeriodTree*>("DBTree");
    persons = window->findChild<gui::DbGrid*>("DBGridEh1");
  }
  test::TempDir home;
  test::TestRegister reg;
  test::ScriptedUi ui;
  TDM dm;
  std::unique_ptr<gui::TfmMain> window;
  gui::PeriodTree* tree = nullptr;
  gui::DbGrid* persons = nullptr;
};

Program& TheProgram() {
  static Program program;
  return program;
}

// Until the person grid shows the period: rows fetched for the first screen, the grid painted.
void BM_SwitchToPeriodOf10000Persons(benchmark::State& state) {
  Program& p = TheProgram();
  for (auto _ : state) {
    state.PauseTiming();
    p.tree->SelectNode(QStringLiteral("февраль"));
    QApplication::processEvents();
    state.ResumeTiming();
    p.tree->SelectNode(QStringLiteral("январь"));
    p.persons->View()->viewport()->repaint();
  }
  if (p.persons->RowCount() < 1 || p.dm.Enter_fss.FieldByName("FAM").IsNull())
    state.SkipWithError("the person grid shows no rows");
}
BENCHMARK(BM_SwitchToPeriodOf10000Persons)->Unit(benchmark::kMillisecond)->Iterations(20);

// Until all 10,000 rows are in the grid, fetched in the background while the window is idle.
void BM_SwitchUntilEveryPersonIsInTheGrid(benchmark::State& state) {
  Program& p = TheProgram();
  for (auto _ : state) {
    state.PauseTiming();
    p.tree->SelectNode(QStringLiteral("февраль"));
    QApplication::processEvents();
    state.ResumeTiming();
    p.tree->SelectNode(QStringLiteral("январь"));
    while (p.persons->RowCount() < 10000) QApplication::processEvents();
  }
}
BENCHMARK(BM_SwitchUntilEveryPersonIsInTheGrid)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same switch without the window: the data module's period filter alone (the person list
// opened at its first row, that person's cases read).
void BM_PeriodFilterAloneOf10000Persons(benchmark::State& state) {
  Program& p = TheProgram();
  for (auto _ : state) {
    state.PauseTiming();
    p.dm.SelectPeriod(QDate::currentDate().year(), 2);
    state.ResumeTiming();
    p.dm.SelectPeriod(QDate::currentDate().year(), 1);
  }
  if (p.dm.Enter_fss.RecordCount() != 10000) state.SkipWithError("the person list does not hold 10,000 rows");
}
BENCHMARK(BM_PeriodFilterAloneOf10000Persons)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
