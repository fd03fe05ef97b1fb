// Damaged and hostile NTX files: every failure is a DbfError naming the file,
// never a loop, a crash or a read outside the file. Built once more under
// AddressSanitizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/NtxFormat.h"
#include "dbf/NtxIndex.h"
#include "fixtures/NtxWriter.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

// One character field CODE, the field list every index in these tests is opened with.
const std::vector<XbaseField> kFields = {{"CODE", 'C', 1, 6, 0}};
// Blank record passed to each NtxIndex together with kFields.
const std::string kBlank(7, ' ');

using Bytes = std::string;

// Writes a sound index at path with count keys "K00000", "K00001" and so on, record numbers from
// 1, and returns its bytes; a small maxItems keeps the tree several levels deep.
Bytes ValidIndex(const std::string& path, size_t count = 60, int maxItems = 2) {
  std::vector<test::NtxEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%05u", i);
    entries.push_back({key, i + 1});
  }
  test::NtxWriter::Write(path, {"CODE", 6, 0, false, true, maxItems, false}, entries);
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Overwrites the file whole, so a shortened image leaves a shorter file.
void Save(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t U32(const Bytes& b, size_t at) {
  return ntx::ReadU32(reinterpret_cast<const unsigned char*>(&b[at]));
}
void PutU16(Bytes& b, size_t at, uint16_t v) { ntx::WriteU16(reinterpret_cast<unsigned char*>(&b[at]), v); }
void PutU32(Bytes& b, size_t at, uint32_t v) { ntx::WriteU32(reinterpret_cast<unsigned char*>(&b[at]), v); }

// Offset within the file of item `item` of the page at `page`.
size_t Item(const Bytes& b, uint32_t page, size_t item) {
  // Item offsets are 16-bit values relative to the page start, two bytes per item from
  // kPageOffsets on.
  return page + ntx::ReadU16(reinterpret_cast<const unsigned char*>(&b[page + ntx::kPageOffsets + 2 * item]));
}

// Opens the index, walks it fully and seeks a few keys; returns the error text, or "" when all went through.
std::string Exercise(const std::string& path) {
  try {
    NtxIndex index(path, kFields, kBlank);
    // The step cap turns an endless walk into its own result instead of a hang.
    size_t steps = 0;
    for (bool ok = index.First(); ok; ok = index.Next())
      if (++steps > 100000) return "walk did not end";
    // The first key, one in the middle, one past the last and one before all.
    for (const char* key : {"K00000", "K00031", "K99999", "A"}) {
      if (index.Seek(key)) index.Next();
    }
    return "";
  } catch (const DbfError& e) {
    return e.what();
  }
}

TEST(NtxHostile, DamagedFilesRaiseErrorsNamingTheFile) {
  test::TempDir dir;
  const std::string path = dir.File("code.ntx");
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* message;  // the text before the path
  };
  // Each damage is applied to a fresh copy of the sound index; a case passes when the error starts
  // with its message and contains the path.
  const Case cases[] = {
      {"header cut short", [](Bytes& b) { b.resize(500); }, "Error on Read of file "},
      {"file cut inside a page", [](Bytes& b) { b.resize(b.size() - 300); }, "Index file "},
      {"root beyond the file", [](Bytes& b) { PutU32(b, ntx::kRootOffset, 1 << 30); }, "Index file "},
      {"root in the header", [](Bytes& b) { PutU32(b, ntx::kRootOffset, 0); }, "Index file "},
      {"root between pages", [](Bytes& b) { PutU32(b, ntx::kRootOffset, 1536); }, "Index file "},
      {"key size zero", [](Bytes& b) { PutU16(b, ntx::kKeySize, 0); }, "Index file "},
      {"key size beyond a page", [](Bytes& b) { PutU16(b, ntx::kKeySize, 2000); }, "Index file "},
      {"root claims more items than fit",
       [](Bytes& b) { PutU16(b, U32(b, ntx::kRootOffset) + ntx::kPageCount, 600); }, "Index file "},
      {"item offset at the page end",
       [](Bytes& b) { PutU16(b, U32(b, ntx::kRootOffset) + ntx::kPageOffsets, 1020); }, "Index file "},
      {"child pointing to the root",
       [](Bytes& b) {
         // A grandchild pointer leads back to the root, closing a cycle two levels down.
         const uint32_t root = U32(b, ntx::kRootOffset);
         const uint32_t child = U32(b, Item(b, root, 0));
         PutU32(b, Item(b, child, 0), root);
       },
       "Index file "},
      {"child pointing to its own page",
       [](Bytes& b) {
         const uint32_t root = U32(b, ntx::kRootOffset);
         // The root's second item points at the root itself.
         PutU32(b, Item(b, root, 1), root);
       },
       "Index file "},
      {"every child of the root is the same subtree",
       [](Bytes& b) {
         const uint32_t root = U32(b, ntx::kRootOffset);
         const uint32_t first = U32(b, Item(b, root, 0));
         // Items 1 and 2 of the root point at item 0's subtree, so the same pages would be reached
         // again.
         for (size_t i = 1; i <= 2; ++i) PutU32(b, Item(b, root, i), first);
       },
       "Index file "},
      {"branch item without a child",
       [](Bytes& b) {
         const uint32_t root = U32(b, ntx::kRootOffset);
         // A zero child pointer in a branch item.
         PutU32(b, Item(b, root, 2), 0);
       },
       "Index file "},
  };
  for (const auto& c : cases) {
    // ValidIndex rewrites path each time, so every case starts from the same sound bytes.
    Bytes bytes = ValidIndex(path);
    c.damage(bytes);
    Save(path, bytes);
    const std::string error = Exercise(path);
    // rfind at position 0 tests that the error starts with the expected text.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
  }
}

// Random damage to a sound file: whatever the bytes, the reader ends with a
// result or a DbfError.
TEST(NtxHostile, RandomDamageNeverLoopsOrReadsOutside) {
  test::TempDir dir;
  const std::string path = dir.File("code.ntx");
  // Built once; each round damages its own copy.
  const Bytes sound = ValidIndex(path, 150, 4);  // 4 levels
  // Fixed seed, so every run damages the same bytes.
  std::mt19937 random(20261212);
  for (int round = 0; round < 1000; ++round) {
    Bytes bytes = sound;
    // One to twelve bytes changed per round.
    const int flips = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < flips; ++i) {
      // The key expression has its own messages (see the expression tests).
      size_t at = random() % bytes.size();
      // Bytes aimed at the key expression are redirected to the key size field, so random damage
      // leaves the expression readable.
      if (at >= ntx::kKeyExpression && at < ntx::kKeyExpression + ntx::kKeyExpressionSize) at = ntx::kKeySize;
      // About a third of the writes are zero, the rest a random byte.
      bytes[at] = static_cast<char>(random() % 3 == 0 ? 0 : random());
    }
    // Every tenth round also cuts the file to a random length below its size, possibly to nothing.
    if (round % 10 == 0) bytes.resize(random() % bytes.size());
    // A file per round, removed once read, so each error can be checked for that round's path.
    const std::string damaged = dir.File("damaged" + std::to_string(round) + ".ntx");
    Save(damaged, bytes);
    const std::string error = Exercise(damaged);
    std::filesystem::remove(damaged);
    if (!error.empty()) EXPECT_NE(error.find(damaged), std::string::npos) << error;
    EXPECT_NE(error, "walk did not end");
  }
}

// The same damage seen through a table: FindKey and navigation fail with the
// index's error, and the table stays usable in physical order.
TEST(NtxHostile, TableSeeksAndWalksRaiseTheIndexError) {
  test::TempDir dir;
  test::RegisterFixture reg(dir.Path().string());
  // Two items per page so the tree is deep enough for a grandchild.
  reg.maxItems = 2;
  for (int i = 0; i < 40; ++i)
    reg.polis.push_back({"Фамилия" + std::to_string(100 + i), "Имя", "Отчество", "01.01.1990"});
  reg.WritePolis();
  const std::string path = reg.File("polisfioy.ntx");
  std::ifstream in(path, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The damage is prepared in memory and written only after the table has opened on the sound
  // file.
  const uint32_t root = U32(bytes, ntx::kRootOffset);
  PutU32(bytes, Item(bytes, U32(bytes, Item(bytes, root, 0)), 0),
         root);  // a grandchild pointer back to the root
  DbfTable pol;
  pol.SetDatabaseName(reg.Dir());
  pol.SetTableName("polis.dbf");
  pol.AddIndexFile("polisfioy.ntx");
  pol.SetIndexName("polisfioy");
  pol.Open();
  // Saved while the table is open: the damaged pages are met only when the index is next read.
  Save(path, bytes);
  for (const auto& action :
       std::vector<std::function<void()>>{[&] { pol.FindKey({"Фамилия100"}); }, [&] { pol.First(); }}) {
    try {
      action();
      ADD_FAILURE() << "no error";
    } catch (const DbfError& e) {
      EXPECT_EQ(std::string(e.what()), "Index file " + path + " is corrupt");
    }
  }
  // Dropping the index name returns the table to physical order, where navigation still works.
  pol.SetIndexName("");
  pol.First();
  EXPECT_FALSE(pol.Eof());
}

}  // namespace
}  // namespace fssreg
