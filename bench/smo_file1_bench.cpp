// SMO file #1 of a month with 10,000 unsent persons: the selection, the DBF
// file and the marking in id lists of 1,000, end to end on an embedded
// register. The marks are cleared between runs, outside the measured time.
#include <benchmark/benchmark.h>

#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestRegister.h"
#include "tfoms/SmoFile1Export.h"

using namespace fssreg;

namespace {

constexpr int kPersons = 10000;

void BM_ExportSmoFile1(benchmark::State& state) {
  test::TestRegister reg;
  test::TempDir out;
  fb::Connection db;
  db.SetDatabaseName(reg.Path());
  db.Open();
  fb::Transaction read(db, fb::TransactionKind::Read);
  fb::Transaction write(db, fb::TransactionKind::Write);
  {
    fb::Query insert(
        write,
        "insert into enter_fss (fam, im, ot, dr, d_ins, data_ns, months, years)"
        " values (:fam, 'Пётр', 'Сергеевич', '1970-03-05', '2013-07-01', '2013-06-20', 7, 2013)");
    for (int i = 0; i < kPersons; ++i) {
      insert.SetParam("fam", "Иванов" + std::to_string(i));
      insert.Execute();
    }
    write.Commit();
  }
  fb::Query unmark(write, "update enter_fss set upload=0");
  test::ScriptedUi ui;
  for (auto _ : state) {
    state.PauseTiming();
    unmark.Execute();
    write.Commit();
    state.ResumeTiming();
    if (!SmoFile1Export(read, write, ui).Run(out.Path().string(), 7, 2013))
      state.SkipWithError(ui.LastMessage().text.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_ExportSmoFile1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
