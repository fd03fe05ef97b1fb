// FindKey in an insured-persons register of 1,000,000 persons (polis.dbf with
// polisfioy.ntx, built once by the fixture writer and kept beside the
// benchmark), for persons present and absent: seeks per second and pages read
// per seek (BM_FindKey), and the ratio of a seek to its floor, the same index
// pages and the record a found seek makes current read with nothing else done
// (BM_SeekOverFloor).
//
//   build/bench/ntx_bench [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "dbf/DbfFile.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "dbf/NtxFormat.h"
#include "dbf/NtxIndex.h"
#include "fixtures/NtxWriter.h"
#include "fixtures/RegisterFixture.h"

namespace fssreg {
namespace {

constexpr uint64_t kPersons = 1'000'000;
constexpr size_t kQueries = 4096;

const char* const kStems[] = {"Иван", "Петр",   "Сидор",  "Кузнец", "Смирн",   "Соколь", "Попл",  "Лебед",
                              "Козл", "Новик",  "Морозь", "Волк",   "Алексе",  "Лебедь", "Семен", "Егор",
                              "Павл", "Никит",  "Федор",  "Михайл", "Орл",     "Андре",  "Макар", "Захар",
                              "Зайц", "Соловь", "Борис",  "Яковл",  "Григорь", "Роман"};
const char* const kNames[] = {"Александр", "Алексей", "Анна", "Борис",  "Вера",    "Виктор", "Галина",
                              "Дмитрий",   "Елена",   "Иван", "Ирина",  "Кирилл",  "Мария",  "Николай",
                              "Ольга",     "Павел",   "Пётр", "Сергей", "Татьяна", "Юрий"};
const char* const kFathers[] = {"Александрович", "Алексеевич", "Борисович",  "Викторович",
                                "Дмитриевич",    "Иванович",   "Кириллович", "Николаевич",
                                "Павлович",      "Петрович",   "Сергеевич",  "Юрьевич"};

uint64_t Mix(uint64_t x) {  // splitmix64
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

template <size_t N>
const char* Pick(const char* const (&list)[N], uint64_t& r) {
  const char* s = list[r % N];
  r /= N;
  return s;
}

// Person i of the register, the same on every run.
test::PolisRow PersonAt(uint64_t i) {
  uint64_t r = Mix(i);
  test::PolisRow p;
  p.family = std::string(Pick(kStems, r)) + Pick(kStems, r) + "ов";
  p.name = Pick(kNames, r);
  p.father = Pick(kFathers, r);
  const int day = 1 + static_cast<int>(r % 28), month = 1 + static_cast<int>(r / 28 % 12),
            year = 1930 + static_cast<int>(r / 336 % 80);
  p.birthday = Date::FromYmd(year, month, day).ToDmy();
  p.numcontr = "C" + std::to_string(i % 5000);
  return p;
}

std::filesystem::path DataDir() {
  return std::filesystem::path(FSSREG_BIN_DIR).parent_path() / "bench" / "ntx_data";
}

// Writes polis.dbf and polisfioy.ntx unless a complete set is there already.
void EnsureRegister() {
  const auto dir = DataDir();
  if (std::filesystem::exists(dir / "complete")) return;
  std::filesystem::create_directories(dir);
  DbfTable table;
  table.SetDatabaseName(dir.string());
  table.SetTableName("polis.dbf");
  table.SetExclusive(true);
  DbfTableCreator creator;
  creator.SetDBFTable(&table);
  creator.SetAutoOverwrite(true);
  creator.SetCreateFields(test::RegisterFixture::PolisFields());
  creator.CreateTable();
  table.LockTable();  // one header rewrite at the end, not one per record
  for (uint64_t i = 0; i < kPersons; ++i) {
    const test::PolisRow p = PersonAt(i);
    table.Append();
    table.FieldByName("FAMILY").SetText(p.family);
    table.FieldByName("NAME").SetText(p.name);
    table.FieldByName("FATHER").SetText(p.father);
    table.FieldByName("BIRTHDAY").SetDate(*Date::ParseDmy(p.birthday));
    table.FieldByName("NUMCONTR").SetText(p.numcontr);
    table.Post();
  }
  table.UnlockTable();
  table.Close();
  test::NtxWriter::BuildForTable((dir / "polis.dbf").string(), (dir / "polisfioy.ntx").string(),
                                 test::RegisterFixture::kPersonKey);
  std::ofstream(dir / "complete") << kPersons << "\n";
}

// The register opened as the lookup opens it, with the queries of one kind.
struct Register {
  DbfTable table;
  std::vector<std::vector<Value>> queries;
  std::vector<std::vector<uint32_t>> paths;  // index pages each query's seek reads
  std::vector<uint64_t> records;             // offset of the record a found seek reads, 0 when none

  explicit Register(bool present) {
    EnsureRegister();
    table.SetDatabaseName(DataDir().string());
    table.SetTableName("polis.dbf");
    table.AddIndexFile("polisfioy.ntx");
    table.SetIndexName("polisfioy");
    table.Open();
    for (size_t q = 0; q < kQueries; ++q) {
      test::PolisRow p = PersonAt(Mix(q + 7) % kPersons);
      if (!present) p.birthday = "29.02.2016";  // nobody in the register was born after 2009
      queries.push_back({p.family, p.name, p.father, p.birthday});
      paths.push_back(PathOf(table.SearchKey(queries.back())));
      records.push_back(table.FindKey(queries.back())
                            ? table.HeaderLength() + uint64_t{table.RecordLength()} * (table.RecNo() - 1)
                            : 0);
    }
  }

  // The pages a seek visits, found by walking the file directly.
  std::vector<uint32_t> PathOf(const std::string& key) {
    const NtxIndex& index = *table.SelectedIndex();
    DbfFile file;
    file.Open(index.Path(), DbfFile::Access::ReadOnly, DbfFile::Share::Shared);
    std::array<unsigned char, ntx::kPageSize> header{}, page{};
    file.ReadAt(0, header.data(), header.size());
    std::vector<uint32_t> path;
    for (uint32_t offset = ntx::ReadU32(&header[ntx::kRootOffset]); offset != 0;) {
      path.push_back(offset);
      file.ReadAt(offset, page.data(), page.size());
      const uint16_t count = ntx::ReadU16(&page[0]);
      auto item = [&](size_t i) { return &page[ntx::ReadU16(&page[ntx::kPageOffsets + 2 * i])]; };
      size_t i = 0;
      while (i < count &&
             CompareNtxKeys(
                 key, TrimNtxKey({reinterpret_cast<const char*>(item(i) + ntx::kItemKey), index.KeySize()}),
                 false) > 0)
        ++i;
      offset = ntx::ReadU32(item(i));
    }
    return path;
  }
};

Register& RegisterOf(bool present) {
  static std::map<bool, std::unique_ptr<Register>> registers;
  auto& r = registers[present];
  if (!r) r = std::make_unique<Register>(present);
  return *r;
}

void BM_FindKey(benchmark::State& state) {
  const bool present = state.range(0) != 0;
  Register& reg = RegisterOf(present);
  const uint64_t pagesBefore = reg.table.SelectedIndex()->PagesRead();
  size_t q = 0, found = 0;
  for (auto _ : state) {
    found += reg.table.FindKey(reg.queries[q]);
    q = (q + 1) % kQueries;
  }
  const double seeks = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["pages/seek"] =
      static_cast<double>(reg.table.SelectedIndex()->PagesRead() - pagesBefore) / seeks;
  state.counters["found"] = static_cast<double>(found) / seeks;
  state.SetLabel(present ? "present persons" : "absent persons");
}

// The floor of a seek: its index pages, in the same order, and the record a
// found seek makes current, read with nothing else done.
class Floor {
 public:
  explicit Floor(Register& reg) : reg_(reg), record_(reg.table.RecordLength(), ' ') {
    index_.Open(reg.table.SelectedIndex()->Path(), DbfFile::Access::ReadOnly, DbfFile::Share::Shared);
    table_.Open(reg.table.FilePath(), DbfFile::Access::ReadOnly, DbfFile::Share::Shared);
  }
  void Read(size_t q) {
    for (uint32_t offset : reg_.paths[q]) index_.ReadAt(offset, page_.data(), page_.size());
    if (reg_.records[q]) table_.ReadAt(reg_.records[q], record_.data(), record_.size());
    benchmark::DoNotOptimize(page_);
    benchmark::DoNotOptimize(record_);
  }

 private:
  Register& reg_;
  DbfFile index_, table_;
  std::array<unsigned char, ntx::kPageSize> page_{};
  std::string record_;
};

// Seeks and floors in alternating batches, so that both see the same load of
// the machine; each batch of floors reads the pages of other queries than the
// seeks just before it (else it would find them in the processor's cache),
// and over the run both cover every query. "seek/floor" is the ratio of their times.
void BM_SeekOverFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr size_t kBatch = 64;
  const bool present = state.range(0) != 0;
  Register& reg = RegisterOf(present);
  Floor floor(reg);
  Clock::duration seeking{}, reading{};
  size_t q = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (size_t i = 0; i < kBatch; ++i) reg.table.FindKey(reg.queries[(q + i) % kQueries]);
    const auto t1 = Clock::now();
    for (size_t i = 0; i < kBatch; ++i) floor.Read((q + kQueries / 2 + i) % kQueries);
    const auto t2 = Clock::now();
    seeking += t1 - t0;
    reading += t2 - t1;
    q = (q + kBatch) % kQueries;
  }
  const double seeks = static_cast<double>(state.iterations() * kBatch);
  state.counters["seek ns"] = std::chrono::duration<double, std::nano>(seeking).count() / seeks;
  state.counters["floor ns"] = std::chrono::duration<double, std::nano>(reading).count() / seeks;
  state.counters["seek/floor"] =
      std::chrono::duration<double>(seeking) / std::chrono::duration<double>(reading);
  state.SetLabel(present ? "present persons" : "absent persons");
}

BENCHMARK(BM_FindKey)->Arg(1)->Arg(0);
BENCHMARK(BM_SeekOverFloor)->Arg(1)->Arg(0);

}  // namespace
}  // namespace fssreg

BENCHMARK_MAIN();
