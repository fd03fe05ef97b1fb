/*
 * Tests seeking and walking a DbfTable through NTX indexes built by the NtxWriter fixture.
 * OpenIndexed fixes the order every test follows: add the index file, select its tag, then Open.
 * The register tests share polis and contract tables written by RegisterFixture, including records
 * the tests treat as deleted. The DbfTableIndex tests build small one-field tables with CodeTable
 * and check key order for trimmed, numeric, descending and logical keys, prefix and failed seeks,
 * and the mismatch raised when an index names records its table lacks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "dbf/NtxIndex.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/NtxWriter.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

using test::ArchiveRow;
using test::ContractRow;
using test::ErrorOf;
using test::NtxWriter;
using test::PolisRow;
using test::RegisterFixture;

void OpenIndexed(DbfTable& t, const std::string& dir, const std::string& table, const std::string& ntx,
                 const std::string& tag) {
  t.SetDatabaseName(dir);
  t.SetTableName(table);
  t.AddIndexFile(ntx);
  t.SetIndexName(tag);
  t.Open();
}

// Reads a field as text, the form every comparison here uses.
std::string Text(DbfTable& t, const char* field) { return t.FieldByName(field).AsText(); }

// A one-field table CODE (C 6 or N 3) with the records given, and an index over `expression`.
void CodeTable(const std::string& dir, const std::string& type, const std::vector<std::string>& values,
               const std::string& expression, bool descending = false) {
  DbfTable t;
  t.SetDatabaseName(dir);
  t.SetTableName("codes.dbf");
  DbfTableCreator creator;
  creator.SetDBFTable(&t);
  // Auto-overwrite lets CodeTable rebuild codes.dbf without the overwrite question.
  creator.SetAutoOverwrite(true);
  // CODE is set with SetText for both types, so numeric values go in as text.
  creator.SetCreateFields({type == "N" ? "CODE;N;3;0" : "CODE;C;6;0"});
  creator.CreateTable();
  for (const auto& v : values) {
    t.Append();
    t.FieldByName("CODE").SetText(v);
    t.Post();
  }
  t.Close();
  // The index is built from the closed table file, so it holds the records exactly as written.
  NtxWriter::BuildForTable(dir + "/codes.dbf", dir + "/codes.ntx", expression, descending, 2, 3);
}

std::vector<std::string> Walk(DbfTable& t) {
  std::vector<std::string> seen;
  // Each entry joins the code and the physical record number, e.g. "AB#2", so order and record
  // identity are checked together.
  for (t.First(); !t.Eof(); t.Next()) seen.push_back(Text(t, "CODE") + "#" + std::to_string(t.RecNo()));
  return seen;
}

class RegisterIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    reg.maxItems = 3;  // a few levels even for these few persons
    reg.polis = {
        {"Петров", "Пётр", "Петрович", "01.01.1970", "C1", "С", "ААА", "1"},
        {"Иванов", "Иван", "Иванович", "05.03.1980", "C2", "С", "БББ", "2"},
        {"Иванов", "Иван", "Иванович", "05.03.1980", "C3", "Э", "", "", "7700"},
        {"Иванов", "Иван", "Иванович", "06.03.1980", "C4", "С", "ГГГ", "4"},
        {"Сидоров", "Сидор", "Сидорович", "02.02.1962", "C5", "С", "ДДД", "5", "", true},
        {"Сидоров", "Сидор", "Сидорович", "02.02.1962", "C6", "С", "ЕЕЕ", "6"},
        {"Кузнецов", "Кузьма", "", "03.03.1963", "C7", "С", "ЖЖЖ", "7", "", true},
        {"Абрамов", "Абрам", "Абрамович", "04.04.1944", "C8", "С", "ЗЗЗ", "8"},
    };
    // Contract C2 appears twice. The first one written has company code 07, which the contract
    // seek must return.
    reg.contracts = {{"C2", "07"}, {"C1", "01"}, {"C2", "09"}};
    reg.Write();
  }

  test::TempDir dir;
  RegisterFixture reg{dir.Path().string()};
};

TEST_F(RegisterIndexTest, FindsTheFirstOfTwoEntriesAndNextReachesTheSecond) {
  DbfTable pol;
  OpenIndexed(pol, reg.Dir(), "polis.dbf", "polisfioy.ntx", "polisfioy");
  ASSERT_TRUE(pol.FindKey({"Иванов", "Иван", "Иванович", "05.03.1980"}));
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C2");
  pol.Next();
  // Two entries share the full key, and Next moves from the first one found to the second in index
  // order.
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C3");
  pol.Next();
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C4");  // the next key in order: another birth day
}

TEST_F(RegisterIndexTest, PrefixesAndBothDateFormsBuildTheSameSearch) {
  DbfTable pol;
  OpenIndexed(pol, reg.Dir(), "polis.dbf", "polisfioy.ntx", "POLISFIOY");  // the tag in capitals
  // A key with fewer parts than the index expression matches as a prefix of the full key.
  ASSERT_TRUE(pol.FindKey({"Иванов"}));
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C2");
  // The birth date is accepted both as YYYYMMDD and as DD.MM.YYYY.
  ASSERT_TRUE(pol.FindKey({"Иванов", "Иван", "Иванович", "19800306"}));
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C4");
  ASSERT_TRUE(pol.FindKey({"Иванов", "Иван", "Иванович", "06.03.1980"}));
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C4");
  EXPECT_FALSE(pol.FindKey({"Иванов", "Иван", "Иванович", "07.03.1980"}));
  // A surname one letter longer than a stored one is not a prefix of any key, so the seek fails.
  EXPECT_FALSE(pol.FindKey({"Иванова"}));
}

TEST_F(RegisterIndexTest, DeletedEntriesAreSkippedAndAFailedSeekKeepsTheRecord) {
  DbfTable pol;
  OpenIndexed(pol, reg.Dir(), "polis.dbf", "polisfioy.ntx", "polisfioy");
  // The first Сидоров is deleted: the seek moves on to the second, which still matches.
  ASSERT_TRUE(pol.FindKey({"Сидоров", "Сидор", "Сидорович", "02.02.1962"}));
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C6");
  // The only Кузнецов is deleted; the record found before stays current, and so does the walk.
  ASSERT_TRUE(pol.FindKey({"Иванов", "Иван", "Иванович", "05.03.1980"}));
  EXPECT_FALSE(pol.FindKey({"Кузнецов"}));
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C2");
  EXPECT_FALSE(pol.FindKey({"Яковлев"}));  // beyond every key
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C2");
  // After a failed seek, the walk continues from the record found earlier.
  pol.Next();
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C3");
}

TEST_F(RegisterIndexTest, NavigatesInKeyOrderSkippingDeletedRecords) {
  DbfTable pol;
  OpenIndexed(pol, reg.Dir(), "polis.dbf", "polisfioy.ntx", "polisfioy");
  std::vector<std::string> contracts;
  for (pol.First(); !pol.Eof(); pol.Next()) contracts.push_back(Text(pol, "NUMCONTR"));
  // Entries come in key order of the person fields, and the two records the fixture marks deleted
  // (C5 and C7) are skipped.
  EXPECT_EQ(contracts, (std::vector<std::string>{"C8", "C2", "C3", "C4", "C1", "C6"}));
  // An empty tag name drops the index and returns the table to physical order.
  pol.SetIndexName("");
  pol.First();
  EXPECT_EQ(Text(pol, "NUMCONTR"), "C1");  // physical order again
}

TEST_F(RegisterIndexTest, ContractSeekFindsTheFirstContractOfTheNumber) {
  DbfTable contr;
  OpenIndexed(contr, reg.Dir(), "contract.dbf", "contract.ntx", "contract");
  ASSERT_TRUE(contr.FindKey({"C2"}));
  EXPECT_EQ(Text(contr, "COMPCODE"), "07");
}

TEST_F(RegisterIndexTest, ReportsIndexSettingFailures) {
  DbfTable pol;
  pol.SetDatabaseName(reg.Dir());
  pol.SetTableName("polis.dbf");
  pol.Open();
  // FindKey without a selected index is refused before any search.
  EXPECT_EQ(ErrorOf([&] { pol.FindKey({"Иванов"}); }), "No index is assigned for Find operation");
  pol.AddIndexFile("polisfioy.ntx");
  // Adding the same file twice is refused, and the error names the file's full path.
  EXPECT_EQ(ErrorOf([&] { pol.AddIndexFile("polisfioy.ntx"); }),
            "Index file " + reg.File("polisfioy.ntx") + " already open");
  EXPECT_EQ(ErrorOf([&] { pol.SetIndexName("polis"); }), "Cannot find index tag polis");
  // Tag lookup ignores surrounding blanks and letter case.
  pol.SetIndexName("  PolisFioy ");
  EXPECT_TRUE(pol.FindKey({"Абрамов"}));
  pol.Close();
  pol.SetTableName("archive.dbf");
  // Closing the table and switching to another one clears the attached index files.
  EXPECT_TRUE(pol.IndexFiles().empty());
}

TEST_F(RegisterIndexTest, MissingIndexFileIsReportedWithItsFullPath) {
  std::filesystem::remove(reg.File("polisfioy.ntx"));
  DbfTable pol;
  pol.SetDatabaseName(reg.Dir());
  pol.SetTableName("polis.dbf");
  // When the table file exists, the index file is checked as soon as it is added. The same error
  // comes again at Open, and the table stays closed.
  EXPECT_EQ(ErrorOf([&] { pol.AddIndexFile("polisfioy.ntx"); }),
            "Cannot find file " + reg.File("polisfioy.ntx"));
  EXPECT_FALSE(pol.Active());
  EXPECT_EQ(ErrorOf([&] { pol.Open(); }), "Cannot find file " + reg.File("polisfioy.ntx"));
  EXPECT_FALSE(pol.Active());
}

TEST_F(RegisterIndexTest, AttachmentIsDeferredWhileTheTableCannotBeOpened) {
  DbfTable arch;
  arch.SetDatabaseName(reg.Dir());
  arch.SetTableName("archive.dbf");
  std::filesystem::rename(reg.File("archive.dbf"), reg.File("archive.tmp"));
  arch.AddIndexFile("archive_fio.ntx");  // no table now: nothing checked, nothing raised
  arch.SetIndexName("archive_fio");
  std::filesystem::rename(reg.File("archive.tmp"), reg.File("archive.dbf"));
  // Open attaches the deferred index once the table file is back, and the tag chosen earlier
  // becomes the selected one.
  arch.Open();
  ASSERT_NE(arch.SelectedIndex(), nullptr);
  EXPECT_EQ(arch.SelectedIndex()->TagName(), "archive_fio");
}

TEST(DbfTableIndex, SearchKeyLongerThanTheIndexKeysIsNotFound) {
  test::TempDir dir;
  CodeTable(dir.Path().string(), "C", {"ABD", "AB", "ABCD", "B"}, "TRIM(CODE)");
  DbfTable t;
  OpenIndexed(t, dir.Path().string(), "codes.dbf", "codes.ntx", "codes");
  // TRIM(CODE) strips the padding of the 6-character field, so AB sorts before ABCD and ABCD
  // before ABD.
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"AB#2", "ABCD#3", "ABD#1", "B#4"}));
  EXPECT_TRUE(t.FindKey({"ABC"}));  // a prefix of ABCD
  EXPECT_EQ(t.RecNo(), 3u);
  EXPECT_FALSE(t.FindKey({"ABCDE"}));  // longer than ABCD, smaller than ABD
  // The failed seek leaves record 3 current.
  EXPECT_EQ(t.RecNo(), 3u);
}

TEST(DbfTableIndex, NegativeNumericKeysSortFirst) {
  test::TempDir dir;
  CodeTable(dir.Path().string(), "N", {"5", "-5", "0", "-12", "12"}, "CODE");
  DbfTable t;
  OpenIndexed(t, dir.Path().string(), "codes.dbf", "codes.ntx", "codes");
  // Keys sort by numeric value: -12 before -5, and 5 before 12.
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"-12#4", "-5#2", "0#3", "5#1", "12#5"}));
  // The seek accepts the number both as an int64 and as text.
  ASSERT_TRUE(t.FindKey({int64_t{-5}}));
  EXPECT_EQ(t.RecNo(), 2u);
  ASSERT_TRUE(t.FindKey({"5"}));
  EXPECT_EQ(t.RecNo(), 1u);
}

TEST(DbfTableIndex, DescendingIndexReturnsTheFirstEntryInDescendingOrder) {
  test::TempDir dir;
  CodeTable(dir.Path().string(), "C", {"AA1", "AB1", "AB2", "AC1"}, "CODE", true);
  DbfTable t;
  OpenIndexed(t, dir.Path().string(), "codes.dbf", "codes.ntx", "codes");
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"AC1#4", "AB2#3", "AB1#2", "AA1#1"}));
  ASSERT_TRUE(t.FindKey({"AB"}));
  // In a descending index, a prefix seek lands on the first matching entry in that order: AB2
  // (record 3), not AB1.
  EXPECT_EQ(t.RecNo(), 3u);
  ASSERT_TRUE(t.FindKey({"AA"}));
  EXPECT_EQ(t.RecNo(), 1u);
  // AD would come before every key in descending order, and no key starts with it.
  EXPECT_FALSE(t.FindKey({"AD"}));
}

// An index whose entries name records its table does not hold (the table cut
// short by an interrupted copy, or an index of another table): a walk, a seek
// or a skip that meets such an entry raises the mismatch, naming both files,
// where it used to end the walk there as if the index ended.
TEST(DbfTableIndex, EntriesBeyondTheTableRaiseTheMismatch) {
  test::TempDir dir;
  RegisterFixture reg(dir.Path().string());
  // As in SetUp, a small maxItems gives the index several levels even for 40 persons.
  reg.maxItems = 2;
  for (int i = 0; i < 40; ++i)
    reg.polis.push_back({"Фамилия" + std::to_string(100 + i), "Имя", "Отчество", "01.01.1990"});
  reg.WritePolis();
  NtxWriter::BuildForTable(reg.File("polis.dbf"), reg.File("descending.ntx"), RegisterFixture::kPersonKey,
                           true, 2);
  // Halving the file removes the later records while both indexes still list all 40.
  std::filesystem::resize_file(reg.File("polis.dbf"), std::filesystem::file_size(reg.File("polis.dbf")) / 2);
  auto mismatch = [&](const std::string& index, uint32_t record) {
    return "Index file " + reg.File(index) + " does not match table " + reg.File("polis.dbf") + ": record " +
           std::to_string(record) + " is not in the table";
  };

  DbfTable pol;
  OpenIndexed(pol, reg.Dir(), "polis.dbf", "polisfioy.ntx", "polisfioy");
  // The number of records left depends on the cut size; the asserts only bound it, and the
  // expected record numbers are derived from it.
  const uint32_t kept = pol.RecordCount();
  ASSERT_GT(kept, 2u);
  ASSERT_LT(kept, 40u);
  // The surnames carry 100 + record index, so they sort in record order and lastKept names record
  // kept.
  const std::string lastKept = "Фамилия" + std::to_string(100 + kept - 1);
  struct Case {
    const char* what;
    std::function<void()> action;
    uint32_t record;
  };
  // The walk first meets record kept + 1, the first entry past the table. The seek's own match is
  // record 40, and the skip from the last kept person lands on kept + 1.
  const Case cases[] = {
      {"a walk in key order",
       [&] {
         for (pol.First(); !pol.Eof(); pol.Next()) {
         }
       },
       kept + 1},
      {"a seek of a person beyond", [&] { pol.FindKey({"Фамилия139"}); }, 40},
      {"a skip past the last person kept",
       [&] {
         if (pol.FindKey({lastKept})) pol.Next();
       },
       kept + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.action), mismatch("polisfioy.ntx", c.record));
  }
  // The table still reads in physical order: its own records are sound.
  pol.SetIndexName("");
  uint32_t read = 0;
  for (pol.First(); !pol.Eof(); pol.Next()) ++read;
  EXPECT_EQ(read, kept);

  // The first entry of the descending index lies beyond: the table does not open with it.
  DbfTable descending;
  descending.SetDatabaseName(reg.Dir());
  descending.SetTableName("polis.dbf");
  // The tag is chosen first, so AddIndexFile and then Open both reach the descending index's first
  // entry, record 40, and raise.
  descending.SetIndexName("descending");
  EXPECT_EQ(ErrorOf([&] { descending.AddIndexFile("descending.ntx"); }), mismatch("descending.ntx", 40));
  EXPECT_EQ(ErrorOf([&] { descending.Open(); }), mismatch("descending.ntx", 40));
  EXPECT_FALSE(descending.Active());
}

TEST(DbfTableIndex, EntryWithoutARecordNumberRaisesTheMismatch) {
  test::TempDir dir;
  CodeTable(dir.Path().string(), "C", {"A", "B", "C"}, "CODE");
  // The index is rewritten by hand so that the entry for B carries record number 0, which the walk
  // must report as a mismatch.
  NtxWriter::Write(dir.File("codes.ntx"), {"CODE", 6, 0, false, true, 2, false},
                   {{"A", 1}, {"B", 0}, {"C", 3}});
  DbfTable t;
  OpenIndexed(t, dir.Path().string(), "codes.dbf", "codes.ntx", "codes");
  EXPECT_EQ(ErrorOf([&] { Walk(t); }), "Index file " + dir.File("codes.ntx") + " does not match table " +
                                           dir.File("codes.dbf") + ": record 0 is not in the table");
}

// An index over a logical field, as xBase systems build it: each key is the
// one character T or F.
TEST(DbfTableIndex, LogicalKeysAreTOrF) {
  test::TempDir dir;
  {
    DbfTable t;
    t.SetDatabaseName(dir.Path().string());
    t.SetTableName("flags.dbf");
    DbfTableCreator creator;
    creator.SetDBFTable(&t);
    creator.SetCreateFields({"CODE;C;6;0", "OK;L;1;0"});
    creator.CreateTable();
    const std::pair<const char*, bool> rows[] = {{"A", true}, {"B", false}, {"C", true}, {"D", false}};
    for (const auto& [code, ok] : rows) {
      t.Append();
      t.FieldByName("CODE").SetText(code);
      t.FieldByName("OK").SetBool(ok);
      t.Post();
    }
  }
  NtxWriter::BuildForTable(dir.File("flags.dbf"), dir.File("ok.ntx"), "OK", false, 2);
  DbfTable t;
  OpenIndexed(t, dir.Path().string(), "flags.dbf", "ok.ntx", "ok");
  // A logical index key is a single byte.
  EXPECT_EQ(t.SelectedIndex()->KeyType(), NtxKeyType::Logical);
  EXPECT_EQ(t.SelectedIndex()->KeySize(), 1u);
  EXPECT_EQ(Walk(t), (std::vector<std::string>{"B#2", "D#4", "A#1", "C#3"}));  // F before T
  struct Seek {
    Value value;
    uint32_t record;
  };
  // Seeks take a bool or text: true, T and Y find record 1, while false, F and N find record 2.
  const Seek seeks[] = {{true, 1}, {false, 2}, {"T", 1}, {"Y", 1}, {"F", 2}, {"N", 2}};
  for (const Seek& s : seeks) {
    SCOPED_TRACE(s.value.AsText());
    ASSERT_TRUE(t.FindKey({s.value}));
    EXPECT_EQ(t.RecNo(), s.record);
  }
  // SearchKey shows the key built for a bool: the single character T or F.
  EXPECT_EQ(t.SearchKey({true}), "T");
  EXPECT_EQ(t.SearchKey({false}), "F");
}

}  // namespace
}  // namespace fssreg
