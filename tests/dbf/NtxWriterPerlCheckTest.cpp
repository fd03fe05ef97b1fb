// The fixture NTX writer checked against an independent reader: Perl's XBase
// module must walk the written indexes in the same key order as our reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <tuple>

#include "dbf/DbfTable.h"
#include "dbf/NtxIndex.h"
#include "fixtures/NtxWriter.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

using test::NtxEntry;
using test::NtxLayout;
using test::NtxWriter;

// Record numbers in the order Perl's XBase::Index walks the file.
std::vector<uint32_t> PerlWalk(const std::string& path, char type) {
  // The Perl one-liner opens the index with the given key type and prints one record number per
  // line in walk order. stderr is merged, so a Perl error line makes stoul throw and the check
  // fails.
  const std::string command =
      std::string("perl -MXBase::Index -e '") +
      "my $i = XBase::Index->new($ARGV[0], type => $ARGV[1]) or die XBase::Index->errstr;" +
      "$i->prepare_select; while (my ($k, $v) = $i->fetch) { print \"$v\\n\" }' '" + path + "' " + type +
      " 2>&1";
  // pclose closes the pipe when the function returns; a failed popen leaves a null pointer, the
  // loop reads nothing and the empty result cannot equal a full walk.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<uint32_t> records;
  char line[256];
  while (pipe && std::fgets(line, sizeof line, pipe.get())) records.push_back(std::stoul(line));
  return records;
}

// blank is a blank record for the index's fields: 9 spaces are the flag plus the 8-byte CODE, and
// 7 are the flag plus the 6-byte AMOUNT.
std::vector<uint32_t> OurWalk(const std::string& path, const std::vector<XbaseField>& fields,
                              const std::string& blank) {
  NtxIndex index(path, fields, blank);
  std::vector<uint32_t> records;
  // First and Next return false at the end, and RecordNumber is read at each position in key
  // order.
  for (bool ok = index.First(); ok; ok = index.Next()) records.push_back(index.RecordNumber());
  return records;
}

TEST(NtxWriterPerlCheck, PerlWalksCharacterIndexesInOurOrder) {
  test::TempDir dir;
  const std::vector<XbaseField> fields = {{"CODE", 'C', 1, 8, 0}};
  // Page limits of 2 and 5 force many small pages and a deep tree; 0 is passed to the writer as it
  // is.
  for (int maxItems : {2, 5, 0}) {
    std::vector<NtxEntry> entries;
    for (uint32_t i = 0; i < 700; ++i) {
      char key[16];
      // Keys run "N000000", "N000007" up to "N004893" while record numbers fall from 700 to 1. A
      // walk in key order therefore lists records in the reverse of their numbers.
      std::snprintf(key, sizeof key, "N%06u", i * 7);
      entries.push_back({key, 700 - i});
    }
    const std::string path = dir.File("code" + std::to_string(maxItems) + ".ntx");
    // The seventh argument is true only for the limit of 5.
    NtxWriter::Write(path, {"CODE", 8, 0, false, true, maxItems, maxItems == 5}, entries);
    const auto ours = OurWalk(path, fields, std::string(9, ' '));
    ASSERT_EQ(ours.size(), entries.size());
    EXPECT_EQ(PerlWalk(path, 'C'), ours) << "maxItems " << maxItems;
  }
}

TEST(NtxWriterPerlCheck, PerlWalksNumericIndexesInOurOrder) {
  test::TempDir dir;
  const std::vector<XbaseField> fields = {{"AMOUNT", 'N', 1, 6, 0}};
  std::vector<NtxEntry> entries;
  uint32_t record = 1;
  for (int n = -300; n <= 300; n += 3)
    entries.push_back({NormaliseNtxKey(XbaseValue::Number(n), NtxKeyType::Numeric, 6, 0), record++});
  const std::string path = dir.File("amount.ntx");
  NtxWriter::Write(path, {"AMOUNT", 6, 0, false, true, 4, false}, entries);
  const auto ours = OurWalk(path, fields, std::string(7, ' '));
  ASSERT_EQ(ours.size(), entries.size());
  for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], i + 1);
  EXPECT_EQ(PerlWalk(path, 'N'), ours);
}

TEST(NtxWriterPerlCheck, PerlWalksTheRegisterFixtureIndexesInOurOrder) {
  test::TempDir dir;
  test::RegisterFixture reg(dir.Path().string());
  // A page limit of 3 makes the fixture's indexes several levels deep.
  reg.maxItems = 3;
  const char* const families[] = {"Яковлев", "Иванов", "Абрамов", "Петров", "Ёлкин", "Сидоров"};
  for (uint32_t i = 0; i < 300; ++i) {
    // 37 is coprime to 900, so i*37 % 900 spreads the 300 birth dates over distinct days within a
    // 900-day span.
    reg.polis.push_back({families[i % 6], "Имя" + std::to_string(i % 7), "Отчество",
                         Date::FromDays(20000 + static_cast<int32_t>(i * 37 % 900)).ToDmy(),
                         "C" + std::to_string(i)});
    // 7 is coprime to 300, so i*7 % 300 hits each code C0 to C299 exactly once across the loop.
    reg.contracts.push_back({"C" + std::to_string(i * 7 % 300), "01"});
  }
  reg.Write();
  // Each table is opened through its index tag, so DbfTable walks in key order, and Perl must walk
  // the same file in that order.
  for (const auto& [table, index, tag] : {std::tuple{"polis.dbf", "polisfioy.ntx", "polisfioy"},
                                          std::tuple{"contract.dbf", "contract.ntx", "contract"}}) {
    DbfTable t;
    t.SetDatabaseName(reg.Dir());
    t.SetTableName(table);
    t.AddIndexFile(index);
    t.SetIndexName(tag);
    t.Open();
    std::vector<uint32_t> ours;
    for (t.First(); !t.Eof(); t.Next()) ours.push_back(t.RecNo());
    ASSERT_EQ(ours.size(), 300u) << table;
    EXPECT_EQ(PerlWalk(reg.File(index), 'C'), ours) << index;
  }
}

}  // namespace
}  // namespace fssreg
