/*
 * Tests NtxIndex against index files written by NtxWriter from known entry lists. A walk from
 * First through Next must give back exactly the written keys and record numbers, and each Seek
 * must land on the entry that a linear search of the same list picks. Layouts vary page fill, key
 * length, descending order and the scramble flag. Further tests count pages read per seek, check
 * the messages for a missing file and a bad key expression, and show that a seek reads the file
 * again.
 */
#include "dbf/NtxIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "dbf/DbfError.h"
#include "fixtures/NtxWriter.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

using test::NtxEntry;
using test::NtxLayout;
using test::NtxWriter;

// Field list and blank record given to every NtxIndex here.
const std::vector<XbaseField> kFields = {{"CODE", 'C', 1, 6, 0}};
const std::string kBlank(7, ' ');

// Keys "K00000".."K<n>" in steps of two, every third one twice; records numbered in order.
std::vector<NtxEntry> Entries(size_t count) {
  std::vector<NtxEntry> entries;
  // Loops until count entries exist; a duplicate is dropped when it would exceed count, so
  // Entries(5) is K00000 twice, then K00002, K00004 and K00006, with records 1 to 5.
  for (size_t i = 0; entries.size() < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%05zu", 2 * i);
    entries.push_back({key, static_cast<uint32_t>(entries.size() + 1)});
    if (i % 3 == 0 && entries.size() < count)
      entries.push_back({key, static_cast<uint32_t>(entries.size() + 1)});
  }
  return entries;
}

// Collects every entry in index order, from First until Next fails.
std::vector<NtxEntry> Walk(NtxIndex& index) {
  std::vector<NtxEntry> seen;
  for (bool ok = index.First(); ok; ok = index.Next())
    seen.push_back({std::string(index.Key()), index.RecordNumber()});
  return seen;
}

// std::equal with both ranges also returns false for lists of different lengths.
bool SameEntries(const std::vector<NtxEntry>& a, const std::vector<NtxEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NtxEntry& x, const NtxEntry& y) {
    return x.key == y.key && x.record == y.record;
  });
}

TEST(NtxIndex, WalksAndSeeksTreesOfEveryDepth) {
  test::TempDir dir;
  const std::string path = dir.File("code.ntx");
  for (int maxItems : {2, 3, 4, 0}) {
    // Sizes from an empty index up to 1500 entries, at each page fill.
    for (size_t count : {0, 1, 2, 5, 17, 200, 1500}) {
      for (bool scramble : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "maxItems " << maxItems << " count " << count << " scramble " << scramble);
        const auto entries = Entries(count);
        NtxLayout layout{"CODE", 6, 0, false, true, maxItems, scramble};
        NtxWriter::Write(path, layout, entries);
        NtxIndex index(path, kFields, kBlank);
        EXPECT_TRUE(SameEntries(Walk(index), entries));
        // Every present key and every gap between keys: the first entry not smaller.
        for (size_t i = 0; i < 2 * count + 2; ++i) {
          char key[16];
          std::snprintf(key, sizeof key, "K%05zu", i);
          // The first entry whose key is not smaller: a duplicated key yields its first record, an
          // odd key the next even one.
          const auto expected =
              std::find_if(entries.begin(), entries.end(), [&](const NtxEntry& e) { return e.key >= key; });
          // Seek fails only when the key is past the last entry.
          const bool found = index.Seek(key);
          ASSERT_EQ(found, expected != entries.end()) << key;
          if (found) EXPECT_EQ(index.RecordNumber(), expected->record) << key;
        }
      }
    }
  }
}

TEST(NtxIndex, ReadsOnePagePerLevelOnEachSeek) {
  test::TempDir dir;
  const std::string path = dir.File("code.ntx");
  NtxWriter::Write(path, {"CODE", 6, 0, false, true, 2, false},
                   Entries(80));  // 80 keys, 3 per page: 4 levels
  NtxIndex index(path, kFields, kBlank);
  for (const char* key : {"K00000", "K00101", "K00999", "A"}) {
    // Counter before the seek; the difference is what this seek read.
    const uint64_t before = index.PagesRead();
    index.Seek(key);
    // Four pages, one per level, for the first key, a middle one, one past the end and one before
    // all.
    EXPECT_EQ(index.PagesRead() - before, 4u) << key;
  }
}

TEST(NtxIndex, FindsPrefixesAndTakesDescendingFlagFromEitherByte) {
  test::TempDir dir;
  const std::string path = dir.File("code.ntx");
  auto entries = Entries(40);
  // Written from the largest key down, as a descending index holds them.
  std::reverse(entries.begin(), entries.end());
  // Both positions of the descending flag are tried in turn.
  for (bool clipperByte : {true, false}) {
    NtxWriter::Write(path, {"CODE", 6, 0, true, clipperByte, 3, false}, entries);
    NtxIndex index(path, kFields, kBlank);
    EXPECT_TRUE(index.Descending());
    ASSERT_TRUE(index.Seek("K0002"));  // prefix: the first of K00029..K00020 in descending order
    // Entries(40) holds K00020, K00022, K00024, K00026 and K00028 under that prefix.
    EXPECT_EQ(index.Key(), "K00028");
    EXPECT_TRUE(index.CurrentMatches("K0002"));
    ASSERT_TRUE(index.Seek("K00031"));  // absent: the next smaller key comes first in descending order
    EXPECT_EQ(index.Key(), "K00030");
    EXPECT_FALSE(index.CurrentMatches("K00031"));
  }
}

// Keys that order differently trimmed and blank-padded: bytes below the
// blank, inner blanks, cp866 letters above 0x7F, in short keys and in the
// second eight bytes of long ones (keys of 20 bytes). Seek and CurrentMatches follow
// CompareNtxKeys on the trimmed keys for search keys of every shape.
TEST(NtxIndex, SeeksByTheTrimmedKeysWhateverTheBytes) {
  test::TempDir dir;
  const std::string path = dir.File("code.ntx");
  const std::string p = "AB0123456789";  // the start of the long keys
  std::vector<std::string> keys = {"",          "\x01",
                                   "A",         "A\x01",
                                   "A\x01B",    "A B",
                                   "A\x1F",     "AB",
                                   "AB\x01",    "AB\x01C",
                                   "AB C",      "ABC",
                                   "\xA0\xA1",  "\xA0",
                                   p,           p + "\x01",
                                   p + "\x01Z", p + " Z",
                                   p + "!",     p + "\x01ZZZZ",
                                   p + "\x1F",  p + "\x1F\x1F\x1F\x1F"};
  std::sort(keys.begin(), keys.end());  // bytes as unsigned values, a prefix first: the index order
  const std::string searches[] = {
      "",         "\x01",     "A",           "A\x01",        "A\x02",        "A ",
      "AB",       "AB\x01",   "AB\x02",      "AB ",          "AB  ",         "AB C",
      "ABC",      "A\x1F",    "\xA0",        "\xA0 ",        "\xFF",         " ",
      p,          p + "\x01", p + "\x01ZZZ", p + "\x02ZZZ",  p + "\x01ZZZZ", p + "\x1F\x1F\x1F\x1F",
      p + " ZZZ", p + " ",    p + "!!!!",    p + "!!!!!!!!", p + "!!!!!!!!!"};
  for (bool descending : {false, true}) {
    std::vector<NtxEntry> entries;
    for (size_t i = 0; i < keys.size(); ++i)
      entries.push_back({keys[descending ? keys.size() - 1 - i : i], static_cast<uint32_t>(i + 1)});
    // Keys of 20 bytes, so the long ones differ only after their first twelve bytes.
    NtxWriter::Write(path, {"CODE", 20, 0, descending, true, 3, false}, entries);
    NtxIndex index(path, kFields, kBlank);
    for (const std::string& search : searches) {
      SCOPED_TRACE(testing::Message() << "descending " << descending << " search \"" << search << "\"");
      const auto expected = std::find_if(entries.begin(), entries.end(), [&](const NtxEntry& e) {
        // The expected entry is the first that the search key does not follow under
        // CompareNtxKeys.
        return CompareNtxKeys(search, e.key, descending) <= 0;
      });
      ASSERT_EQ(index.Seek(search), expected != entries.end());
      if (expected == entries.end()) continue;
      EXPECT_EQ(index.RecordNumber(), expected->record);
      // CurrentMatches holds only when the search equals the found key under the same comparison.
      EXPECT_EQ(index.CurrentMatches(search), CompareNtxKeys(search, expected->key, descending) == 0);
    }
  }
}

TEST(NtxIndex, ReportsMissingFileAndBadExpression) {
  test::TempDir dir;
  try {
    NtxIndex index(dir.File("none.ntx"), kFields, kBlank);
    ADD_FAILURE();
  } catch (const DbfError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot find file " + dir.File("none.ntx"));
  }
  // UPPR is not accepted in the expression, so opening the index fails with a syntax error.
  NtxWriter::Write(dir.File("bad.ntx"), {"UPPR(CODE)", 6, 0, false, true, 0, false}, Entries(3));
  try {
    NtxIndex index(dir.File("bad.ntx"), kFields, kBlank);
    ADD_FAILURE();
  } catch (const DbfError& e) {
    EXPECT_STREQ(e.what(), "Syntax Error in expression \"UPPR(CODE)\"");
  }
}

TEST(NtxIndex, ReadsThePagesAfreshOnEverySeek) {
  test::TempDir dir;
  const std::string path = dir.File("code.ntx");
  std::vector<NtxEntry> before, after;
  // before holds even keys with records 1 to 30, after odd keys with records 100 to 129.
  for (uint32_t i = 0; i < 30; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%05u", 2 * i);
    before.push_back({key, i + 1});
    std::snprintf(key, sizeof key, "K%05u", 2 * i + 1);
    after.push_back({key, i + 100});
  }
  NtxWriter::Write(path, {"CODE", 6, 0, false, true, 3, false}, before);
  NtxIndex index(path, kFields, kBlank);
  ASSERT_TRUE(index.Seek("K00003"));
  // K00003 is absent, so the next larger key, K00004, is found.
  EXPECT_EQ(index.Key(), "K00004");
  // Another process rewrites the index in place (same shape, other keys).
  NtxWriter::Write(path + ".new", {"CODE", 6, 0, false, true, 3, false}, after);
  std::ifstream in(path + ".new", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Opened for reading and writing, the file is overwritten in place without truncation.
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).write(bytes.data(), bytes.size());
  ASSERT_TRUE(index.Seek("K00003"));
  EXPECT_EQ(index.Key(), "K00003");
  // K00003 is the entry of after with i = 1, so its record is 1 + 100 = 101.
  EXPECT_EQ(index.RecordNumber(), 101u);
}

}  // namespace
}  // namespace fssreg
