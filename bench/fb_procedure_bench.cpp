// One prepared EXECUTE PROCEDURE with 13 inputs, executed 10,000 times in one
// transaction: through the access layer (StoredProc with inputs by name and
// UTF-8 text) against the same calls made directly on the Firebird object API
// (a message buffer filled by offsets with text already in cp1251).
// Prints the layer's time as a ratio of the direct calls' time at the end,
// for wall-clock and for processor time (the engine runs in the calling
// thread, so processor time is the steadier figure on a busy machine).
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <ibase.h>

#include <cstring>
#include <iostream>
#include <memory>

#include "MedianReporter.h"
#include "fb/Connection.h"
#include "fb/ScriptRunner.h"
#include "fb/StoredProc.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"
#include "util/CodePage.h"

using namespace fssreg;

namespace {

// Calls per timed iteration: each iteration is one transaction of 10,000 executions, so the
// printed medians are milliseconds per 10,000 calls.
constexpr int kCalls = 10000;

// The parameters of the treatment-case load: the shape of the program's busiest call.
const char* const kProcedures = R"(
create procedure bench_empty (n_pp integer, s_pol varchar(16), n_pol varchar(16), lpu varchar(15),
  type_h varchar(1), data_nl date, data_ol date, kod_d varchar(7), sum_l numeric(15,2),
  polis varchar(30), date_n date, months smallint, years smallint)
as
begin
end@
create table bench_rows (n_pp integer, n_pol varchar(16), sum_l numeric(15,2))@
commit@
create procedure bench_insert (n_pp integer, s_pol varchar(16), n_pol varchar(16), lpu varchar(15),
  type_h varchar(1), data_nl date, data_ol date, kod_d varchar(7), sum_l numeric(15,2),
  polis varchar(30), date_n date, months smallint, years smallint)
as
begin
  insert into bench_rows values (:n_pp, :n_pol, :sum_l);
end@
commit@
)";

// Built once through Db(). The script's own commit lines make both procedures and the bench_rows
// table permanent before any benchmark runs.
struct Database {
  test::TempDir dir;
  std::string path;
  Database() {
    path = test::CreateTestRegister(dir, "bench.fdb");
    fb::Connection db;
    db.SetDatabaseName(path);
    db.Open();
    fb::Transaction t(db, fb::TransactionKind::Write);
    fb::ScriptRunner(t).Run(kProcedures);
  }
};

// Function-local static built on the first call. main calls it before running, so creating the
// database is never timed inside a benchmark.
Database& Db() {
  static Database db;
  return db;
}

// The connection, transaction and prepared procedure are set up outside the timing. Each iteration
// starts a transaction, makes kCalls executions with inputs set by name and UTF-8 text, and rolls
// back. The rollback means bench_insert's rows never accumulate across iterations or repetitions.
void Layer(benchmark::State& state, const char* procedure) {
  fb::Connection db;
  db.SetDatabaseName(Db().path);
  db.Open();
  fb::Transaction t(db, fb::TransactionKind::Write);
  fb::StoredProc proc(t, procedure);
  proc.Prepare();
  // Only N_PP and SUM_L change per call, in both ways.
  const Date nl = Date::FromYmd(2024, 3, 1), ol = Date::FromYmd(2024, 3, 15), dn = Date::FromYmd(2020, 1, 1);
  for (auto _ : state) {
    t.Start();
    for (int i = 0; i < kCalls; ++i) {
      proc.SetParam("N_PP", i);
      proc.SetParam("S_POL", "");
      proc.SetParam("N_POL", "7654321098765432");
      proc.SetParam("LPU", "1027700000001");
      proc.SetParam("TYPE_H", "1");
      proc.SetParam("DATA_NL", nl);
      proc.SetParam("DATA_OL", ol);
      proc.SetParam("KOD_D", "S72.0");
      // The direct way writes the same 1234567 + i straight into the 64-bit slot of numeric(15,2).
      proc.SetParam("SUM_L", Decimal(1234567 + i, 2));
      proc.SetParam("POLIS", "Полис единого образца");
      proc.SetParam("DATE_N", dn);
      proc.SetParam("MONTHS", 3);
      proc.SetParam("YEARS", 2024);
      proc.Execute();
    }
    t.Rollback();
  }
}

// The same calls on the object API: input metadata from the statement, every
// text parameter taken as VARCHAR, values written by offset.
void Direct(benchmark::State& state, const char* procedure) {
  using namespace Firebird;
  // ThrowStatusWrapper makes every failing API call throw instead of leaving an error status to
  // check.
  IMaster* master = fb_get_master_interface();
  ThrowStatusWrapper st(master->getStatus());
  IUtil* util = master->getUtilInterface();
  IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
  dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
  // The connection character set is WIN1251, so text parameters must arrive as cp1251 bytes; that
  // is why the Cyrillic text is converted once below.
  dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1251");
  IAttachment* att = master->getDispatcher()->attachDatabase(&st, Db().path.c_str(),
                                                             dpb->getBufferLength(&st), dpb->getBuffer(&st));
  dpb->dispose();
  IXpbBuilder* tpb = util->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
  for (auto tag : {isc_tpb_write, isc_tpb_nowait, isc_tpb_concurrency}) tpb->insertTag(&st, tag);
  ITransaction* tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
  // There are 13 placeholders, one per input of each procedure.
  const std::string sql = std::string("execute procedure ") + procedure + " ?,?,?,?,?,?,?,?,?,?,?,?,?";
  IStatement* stmt = att->prepare(&st, tra, 0, sql.c_str(), SQL_DIALECT_V6, 0);
  // The transaction used for the prepare ends here. Each timed iteration starts its own.
  tra->rollback(&st);
  IMessageMetadata* in = stmt->getInputMetadata(&st);
  IMetadataBuilder* builder = in->getBuilder(&st);
  for (unsigned i = 0; i < in->getCount(&st); ++i)
    if (in->getType(&st, i) == SQL_TEXT) builder->setType(&st, i, SQL_VARYING);
  IMessageMetadata* meta = builder->getMetadata(&st);
  builder->release();
  in->release();
  // A single message buffer is reused for every call. Offsets and null-flag offsets are read once
  // from the rebuilt metadata.
  std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
  std::vector<unsigned> off, nul;
  for (unsigned i = 0; i < meta->getCount(&st); ++i) {
    off.push_back(meta->getOffset(&st, i));
    nul.push_back(meta->getNullOffset(&st, i));
  }
  auto text = [&](unsigned i, const std::string& s) {
    *reinterpret_cast<uint16_t*>(&buf[off[i]]) = static_cast<uint16_t>(s.size());
    std::memcpy(&buf[off[i] + 2], s.data(), s.size());
  };
  const std::string polis = Utf8ToCp1251("Полис единого образца");
  const ISC_DATE base = 15018;  // day zero of the program's dates
  // Each date is the program's day number moved onto the base.
  const ISC_DATE nl = base + Date::FromYmd(2024, 3, 1).Days(), ol = base + Date::FromYmd(2024, 3, 15).Days(),
                 dn = base + Date::FromYmd(2020, 1, 1).Days();
  for (auto _ : state) {
    tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    for (int i = 0; i < kCalls; ++i) {
      // Every null flag is cleared on each call, so all 13 inputs are sent as non-null.
      for (unsigned n : nul) *reinterpret_cast<short*>(&buf[n]) = 0;
      *reinterpret_cast<int32_t*>(&buf[off[0]]) = i;
      text(1, "");
      text(2, "7654321098765432");
      text(3, "1027700000001");
      text(4, "1");
      *reinterpret_cast<ISC_DATE*>(&buf[off[5]]) = nl;
      *reinterpret_cast<ISC_DATE*>(&buf[off[6]]) = ol;
      text(7, "S72.0");
      *reinterpret_cast<int64_t*>(&buf[off[8]]) = 1234567 + i;
      text(9, polis);
      *reinterpret_cast<ISC_DATE*>(&buf[off[10]]) = dn;
      *reinterpret_cast<int16_t*>(&buf[off[11]]) = 3;
      *reinterpret_cast<int16_t*>(&buf[off[12]]) = 2024;
      // The procedures have no outputs, so no output metadata or buffer is passed.
      stmt->execute(&st, tra, meta, buf.data(), nullptr, nullptr);
    }
    tra->rollback(&st);
  }
  // The last iteration's rollback has already ended tra, so only the builders, metadata, statement
  // and attachment are released.
  tpb->dispose();
  meta->release();
  stmt->free(&st);
  att->detach(&st);
  st.dispose();
}

}  // namespace

// Each procedure has a Direct/Layer pair with equal settings: 9 repetitions of 2 iterations for
// the empty procedure, and 5 of 3 for the inserting one. Only the median of the repetitions is
// used for the ratio.
BENCHMARK_CAPTURE(Direct, empty, "bench_empty")->Unit(benchmark::kMillisecond)->Repetitions(9)->Iterations(2);
BENCHMARK_CAPTURE(Layer, empty, "bench_empty")->Unit(benchmark::kMillisecond)->Repetitions(9)->Iterations(2);
BENCHMARK_CAPTURE(Direct, insert, "bench_insert")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(3);
BENCHMARK_CAPTURE(Layer, insert, "bench_insert")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(3);

int main(int argc, char** argv) {
  fssreg::bench::InitializeTakingTurns(argc, argv);
  Db();
  fssreg::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Medians are keyed by function name, e.g. "Direct/empty". A kind missing either way (e.g.
  // filtered out by a flag) prints nothing.
  for (const char* kind : {"empty", "insert"}) {
    const auto direct = reporter.medians.find(std::string("Direct/") + kind);
    const auto layer = reporter.medians.find(std::string("Layer/") + kind);
    if (direct == reporter.medians.end() || layer == reporter.medians.end()) continue;
    const auto [directReal, directCpu] = direct->second;
    const auto [layerReal, layerCpu] = layer->second;
    // A layer/direct ratio above 1 means the access layer took longer than the direct calls.
    std::cout << "EXECUTE PROCEDURE x" << kCalls << " (" << kind << " procedure), median ms:"
              << " direct real " << directReal << " cpu " << directCpu << "; layer real " << layerReal
              << " cpu " << layerCpu << "; layer/direct real " << layerReal / directReal << " cpu "
              << layerCpu / directCpu << "\n";
  }
  benchmark::Shutdown();
  return 0;
}
