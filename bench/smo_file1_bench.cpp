// SMO file #1 of a month with 10,000 unsent persons: the selection, the DBF
// file and the marking in id lists of 1,000, end to end on an embedded
// register. The marks are cleared between runs, outside the measured time.
#include <benchmark/benchmark.h>

#include "core/TDM.h"
#include "fb/Query.h"
#include "fixtures/TestDataModule.h"
#include "tfoms/ExportSmo1.h"

using namespace fssreg;

namespace {

constexpr int kPersons = 10000;

void BM_ExportSmoFile1(benchmark::State& state) {
  test::TestDataModule module;
  TDM& dm = module.dm;
  test::TempDir out;
  {
    fb::Query insert(
        dm.FSS_t_write,
        "insert into enter_fss (fam, im, ot, dr, d_ins, data_ns, months, years)"
        " values (:fam, 'Пётр', 'Сергеевич', '1970-03-05', '2013-07-01', '2013-06-20', 7, 2013)");
    for (int i = 0; i < kPersons; ++i) {
      insert.SetParam("fam", "Иванов" + std::to_string(i));
      insert.Execute();
    }
    dm.FSS_t_write.Commit();
  }
  fb::Query unmark(dm.FSS_t_write, "update enter_fss set upload=0");
  module.ui.defaultAnswer = true;  // each run replaces the file of the run before
  for (auto _ : state) {
    state.PauseTiming();
    unmark.Execute();
    dm.FSS_t_write.Commit();
    state.ResumeTiming();
    const WorkflowResult result = RunExportSmo1(dm, module.ui, {out.Path().string(), 7, 2013});
    if (result.outcome != Outcome::Done) state.SkipWithError(result.message->text.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_ExportSmoFile1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
