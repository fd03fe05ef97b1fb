// Appending and reading back SMO file #2 (17 fields): DbfTable against
// shapelib's C API on the same layout in the same run. Prints the two ratios
// (shapelib time / DbfTable time: above 1 means DbfTable is faster) and the
// peak resident memory after each step. DBF_BENCH_RECORDS sets the record
// count (default 1,000,000).
#include <benchmark/benchmark.h>
#include <shapefil.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "util/CodePage.h"

using namespace fssreg;

namespace {

// Each entry reads "NAME;TYPE;WIDTH;DECIMALS". DbfTableCreator takes the lines as they stand, and
// BM_ShapelibAppend splits them itself, so both files get the same 17 columns in this order. The
// f[k] and column indexes in every loop below follow this order. For example, "SUM_L;N;15;2" is a
// numeric column 15 wide with 2 decimals.
const std::vector<std::string> kSmoFile2Fields = {
    "N_PP;N;11;0", "N_ID;N;11;0",   "S_POL;C;16;0",     "N_POL;C;16;0",    "L_OGRN;C;15;0",   "TYPE_H;C;1;0",
    "KOD_D;C;7;0", "DATA_NL;D;8;0", "DATA_OL;D;8;0",    "SUM_L;N;15;2",    "SUDL;C;10;0",     "NUDL;C;10;0",
    "DUDL;D;8;0",  "VUDL;C;150;0",  "LPU_NAIM;C;150;0", "LPU_ADR;C;200;0", "LPU_PHONE;C;40;0"};

// The text values of one record, in field order (UTF-8).
const char* const kSPol = "ЕП";
// The texts from here to kKodD, and kNudl and kPhone, are ASCII. The shapelib benchmark writes
// them unconverted; only the Cyrillic ones go through FromUtf8.
const char* const kNPol = "7751230012345678";
const char* const kOgrn = "1023901001234";
const char* const kTypeH = "1";
const char* const kKodD = "S72.00";
const char* const kSudl = "ВВ";
const char* const kNudl = "123456";
const char* const kVudl = "Отделом УФМС России по Калининградской области в Центральном районе";
const char* const kLpuNaim = "Государственное бюджетное учреждение здравоохранения \"Городская больница №2\"";
const char* const kLpuAdr = "236000, Калининградская область, г. Калининград, ул. Дмитрия Донского, д. 23";
const char* const kPhone = "8 (4012) 57-64-10";

// An unset variable gives 1,000,000 records. A value strtoul cannot parse gives 0 records, so both
// appends write empty tables.
uint32_t RecordCount() {
  const char* env = std::getenv("DBF_BENCH_RECORDS");
  return env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 10)) : 1000000u;
}

// The function-local static creates one directory per process on the first call, and the pid in
// its name keeps concurrent runs apart. The read benchmarks open the files the appends left here,
// and main removes the directory only after all of them have run.
std::filesystem::path Dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("fssreg-dbf-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// ru_maxrss is the process's peak resident size (kilobytes on Linux). It never falls, so the
// counter of a later step also covers every earlier step.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Creates the table, replacing any earlier file, and looks up the 17 field objects once so the
// record loop works through pointers. Then each record is Append, 17 sets, Post, with N_PP
// numbered from 1.
void BM_DbfTableAppend(benchmark::State& state) {
  const uint32_t n = RecordCount();
  for (auto _ : state) {
    DbfTable table;
    table.SetDatabaseName(Dir().string());
    table.SetTableName("medp_dbftable.dbf");
    DbfTableCreator creator;
    creator.SetDBFTable(&table);
    creator.SetAutoOverwrite(true);
    creator.SetCreateFields(kSmoFile2Fields);
    creator.CreateTable();
    std::vector<DbfField*> f;
    // The field name is the text before the first ';', e.g. "N_PP".
    for (const auto& line : kSmoFile2Fields) f.push_back(&table.FieldByName(line.substr(0, line.find(';'))));
    const Date d1 = Date::FromYmd(2013, 2, 11), d2 = Date::FromYmd(2013, 3, 1);
    for (uint32_t i = 1; i <= n; ++i) {
      table.Append();
      f[0]->SetInt(i);
      // The 2ll makes the product 64-bit before it is stored.
      f[1]->SetInt(i * 2ll);
      f[2]->SetText(kSPol);
      f[3]->SetText(kNPol);
      f[4]->SetText(kOgrn);
      f[5]->SetText(kTypeH);
      f[6]->SetText(kKodD);
      f[7]->SetDate(d1);
      f[8]->SetDate(d2);
      // The shapelib loop writes the same amount as a double, the units divided by 100.
      f[9]->SetDecimal(Decimal(123456 + i % 1000, 2));
      f[10]->SetText(kSudl);
      f[11]->SetText(kNudl);
      f[12]->SetDate(d1);
      f[13]->SetText(kVudl);
      f[14]->SetText(kLpuNaim);
      f[15]->SetText(kLpuAdr);
      f[16]->SetText(kPhone);
      table.Post();
    }
    table.FlushTable();
    table.Close();
  }
  // The counters are set after the loop, so they describe the single iteration.
  state.counters["records"] = n;
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

// Shapelib addresses records by index from 0, so the loop counts i from 0 and writes i + 1
// wherever DbfTable's N_PP-based values start at 1.
void BM_ShapelibAppend(benchmark::State& state) {
  const uint32_t n = RecordCount();
  // shapelib stores bytes as given: the texts are converted to the DOS code page once, up front.
  const std::string sPol = FromUtf8(kSPol, CodePage::Cp866), sudl = FromUtf8(kSudl, CodePage::Cp866),
                    vudl = FromUtf8(kVudl, CodePage::Cp866), naim = FromUtf8(kLpuNaim, CodePage::Cp866),
                    adr = FromUtf8(kLpuAdr, CodePage::Cp866);
  for (auto _ : state) {
    const std::string path = (Dir() / "medp_shapelib.dbf").string();
    DBFHandle h = DBFCreate(path.c_str());
    for (const auto& line : kSmoFile2Fields) {
      const std::string name = line.substr(0, line.find(';'));
      // Parsing example "DATA_NL;D;8;0": the name has 7 characters, so the type is at index 8
      // ('D'). atoi from index 10 reads 8 and stops at ';', and the decimals after the last ';'
      // give 0.
      const char type = line[name.size() + 1];
      const int width = std::atoi(line.c_str() + name.size() + 3);
      const int decimals = std::atoi(line.c_str() + line.rfind(';') + 1);
      DBFAddNativeFieldType(h, name.c_str(), type, type == 'D' ? 8 : width, decimals);
    }
    for (uint32_t i = 0; i < n; ++i) {
      DBFWriteIntegerAttribute(h, i, 0, static_cast<int>(i + 1));
      DBFWriteIntegerAttribute(h, i, 1, static_cast<int>((i + 1) * 2));
      DBFWriteStringAttribute(h, i, 2, sPol.c_str());
      DBFWriteStringAttribute(h, i, 3, kNPol);
      DBFWriteStringAttribute(h, i, 4, kOgrn);
      DBFWriteStringAttribute(h, i, 5, kTypeH);
      DBFWriteStringAttribute(h, i, 6, kKodD);
      // Date columns take YYYYMMDD text: the same days as d1 and d2.
      DBFWriteStringAttribute(h, i, 7, "20130211");
      DBFWriteStringAttribute(h, i, 8, "20130301");
      DBFWriteDoubleAttribute(h, i, 9, (123456 + (i + 1) % 1000) / 100.0);
      DBFWriteStringAttribute(h, i, 10, sudl.c_str());
      DBFWriteStringAttribute(h, i, 11, kNudl);
      DBFWriteStringAttribute(h, i, 12, "20130211");
      DBFWriteStringAttribute(h, i, 13, vudl.c_str());
      DBFWriteStringAttribute(h, i, 14, naim.c_str());
      DBFWriteStringAttribute(h, i, 15, adr.c_str());
      DBFWriteStringAttribute(h, i, 16, kPhone);
    }
    // Closing is inside the timing, as FlushTable and Close are for DbfTable.
    DBFClose(h);
  }
  state.counters["records"] = n;
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

// Every field of every record is decoded: integers, decimal units and day numbers go into sum, and
// text lengths into chars. DoNotOptimize keeps both results live. The two ways' sums are never
// compared with each other.
void BM_DbfTableRead(benchmark::State& state) {
  for (auto _ : state) {
    DbfTable table;
    table.SetDatabaseName(Dir().string());
    table.SetTableName("medp_dbftable.dbf");
    table.Open();
    std::vector<DbfField*> f;
    for (const auto& line : kSmoFile2Fields) f.push_back(&table.FieldByName(line.substr(0, line.find(';'))));
    int64_t sum = 0;
    size_t chars = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      sum += f[0]->AsInt64() + f[1]->AsInt64() + f[9]->AsDecimal().Units();
      for (int k : {2, 3, 4, 5, 6, 10, 11, 13, 14, 15, 16}) chars += f[k]->AsText().size();
      for (int k : {7, 8, 12}) sum += f[k]->AsDate().Days();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

// Deleted records are skipped. The amount comes back as a double and is rounded to units with +
// 0.5, e.g. 1234.57 * 100 + 0.5 truncates to 123457.
void BM_ShapelibRead(benchmark::State& state) {
  for (auto _ : state) {
    const std::string path = (Dir() / "medp_shapelib.dbf").string();
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    const int n = DBFGetRecordCount(h);
    int64_t sum = 0;
    size_t chars = 0;
    for (int i = 0; i < n; ++i) {
      if (DBFIsRecordDeleted(h, i)) continue;
      sum += DBFReadIntegerAttribute(h, i, 0) + DBFReadIntegerAttribute(h, i, 1) +
             static_cast<int64_t>(DBFReadDoubleAttribute(h, i, 9) * 100 + 0.5);
      for (int k : {2, 3, 4, 5, 6, 10, 11, 13, 14, 15, 16})
        chars += std::string(DBFReadStringAttribute(h, i, k)).size();
      for (int k : {7, 8, 12}) sum += DBFReadIntegerAttribute(h, i, k);
    }
    DBFClose(h);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

// Iterations(1) runs each body once. Without interleaving, benchmarks run in registration order,
// so both appends run before the reads that need their files.
BENCHMARK(BM_DbfTableAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapelibAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DbfTableRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShapelibRead)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps each benchmark's times to print the ratios after the table. CPU time
// is printed beside wall time: on a busy machine wall time mostly measures the
// other programs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The name is cut at the first '/', e.g. "BM_DbfTableAppend/iterations:1" becomes
  // "BM_DbfTableAppend", so PrintRatios can find it. A later run with the same name replaces the
  // stored times.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
      times_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Each ratio is shapelib's time over DbfTable's. operator[] inserts zeros for a benchmark that
  // did not run (e.g. one that was filtered out). The guard then skips the line instead of
  // dividing by zero, but a missing shapelib run prints a ratio of 0.
  void PrintRatios(std::ostream& out) {
    auto line = [&](const char* what, const std::string& ours, const std::string& theirs) {
      const auto& a = times_[ours];
      const auto& b = times_[theirs];
      if (a.first <= 0 || a.second <= 0) return;
      out << what << " ratio (shapelib / DbfTable): wall " << b.first / a.first << ", cpu "
          << b.second / a.second << "\n";
    };
    line("append", "BM_DbfTableAppend", "BM_ShapelibAppend");
    line("read  ", "BM_DbfTableRead", "BM_ShapelibRead");
  }

 private:
  // Real and CPU time per benchmark name, in the benchmark's unit (milliseconds here).
  std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

// Initialize consumes the library's own flags. The ratios print after the console table, and the
// directory is removed last because the reads need the appended files.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(std::cout);
  std::filesystem::remove_all(Dir());
  benchmark::Shutdown();
  return 0;
}
