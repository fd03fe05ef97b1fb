/*
 * Tests DbfTableCreator, which turns "NAME;TYPE;WIDTH;DECIMALS" strings into an empty DBF file at
 * the path of an assigned DbfTable and leaves that table open. The written header is checked byte
 * by byte against the dBASE layout, including the width of wide character fields. Bad field lists
 * must be rejected before any file exists. An existing file is replaced only after the overwrite
 * asker agrees, and a missing, open or uncreatable table raises its own error.
 */
#include "dbf/DbfTableCreator.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"

using namespace fssreg;
using namespace fssreg::test;

namespace {

// This is the fixed time for FixedDbfClock; the header stores its date as 24, 3, 5.
const DbfTime kClock{2024, 3, 5, 13, 45, 30, 250};

}  // namespace

TEST(DbfTableCreator, SmoFile1HeaderIsByteExact) {
  TempDir dir;
  FixedDbfClock clock(kClock);
  DbfTable table;
  CreateTable(table, dir.Path().string(), "fss_0324.dbf", SmoFile1Fields());
  EXPECT_TRUE(table.Active());
  table.Close();

  const std::string b = ReadBytes(dir.File("fss_0324.dbf"));
  // The 258 bytes are a 32-byte header, seven 32-byte field descriptors and the 0x0D terminator
  // (257 bytes, the header length), then the 0x1A end marker with no records.
  ASSERT_EQ(b.size(), 258u);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
  EXPECT_EQ(b[1], 24);  // 2024 mod 100
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[3], 5);
  EXPECT_EQ(Le32(b, 4), 0u);
  EXPECT_EQ(Le16(b, 8), 257);
  // The record length is 156 = 1 deletion flag + 11 + 40 + 40 + 40 + 8 + 8 + 8.
  EXPECT_EQ(Le16(b, 10), 156);
  EXPECT_EQ(b.substr(12, 20), std::string(20, '\0'));

  struct Descriptor {
    size_t offset;
    const char* name;
    char type;
    int width;
  };
  const Descriptor expected[] = {{32, "N_PP", 'N', 11},   {64, "FAM", 'C', 40}, {96, "IM", 'C', 40},
                                 {128, "OT", 'C', 40},    {160, "DR", 'D', 8},  {192, "D_INS", 'D', 8},
                                 {224, "DATA_NS", 'D', 8}};
  for (const auto& d : expected) {
    SCOPED_TRACE(d.name);
    std::string name(d.name);
    // Names are padded with NUL to fill the 11-byte name slot.
    name.resize(11, '\0');
    EXPECT_EQ(b.substr(d.offset, 11), name);
    EXPECT_EQ(b[d.offset + 11], d.type);
    EXPECT_EQ(b.substr(d.offset + 12, 4), std::string(4, '\0'));
    // The width sits at descriptor offset 16 and the decimals at offset 17.
    EXPECT_EQ(static_cast<unsigned char>(b[d.offset + 16]), d.width);
    EXPECT_EQ(b[d.offset + 17], 0);
    EXPECT_EQ(b.substr(d.offset + 18, 14), std::string(14, '\0'));
  }
  EXPECT_EQ(b[256], 0x0D);
  EXPECT_EQ(b[257], 0x1A);

  table.Open();
  std::vector<uint32_t> offsets;
  for (const auto& def : table.FieldDefs()) offsets.push_back(def.offset);
  // Offsets start at 1, just past the deletion flag, and each adds the previous width: 1 + 11 =
  // 12, 12 + 40 = 52, and so on.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{1, 12, 52, 92, 132, 140, 148}));
}

TEST(DbfTableCreator, WideCharacterFieldKeepsHighByteOfWidth) {
  TempDir dir;
  DbfTable table;
  CreateTable(table, dir.Path().string(), "wide.dbf",
              {"memo_text;C;300;0", "flag;L;5;3", "Name_Longer_Than_Ten;C;2;0"});
  table.Close();
  const std::string b = ReadBytes(dir.File("wide.dbf"));
  // Width 300 does not fit in one byte. The width byte holds 44 (300 mod 256), the decimals byte
  // holds the high byte 1, and the width reads back as 300.
  EXPECT_EQ(static_cast<unsigned char>(b[32 + 16]), 300 % 256);
  EXPECT_EQ(b[32 + 17], 1);
  // Names are upper-cased and cut to ten characters.
  EXPECT_EQ(b.substr(32, 10), std::string("MEMO_TEXT\0", 10));
  EXPECT_EQ(b[64 + 16], 1);  // L forced to width 1, no decimals
  EXPECT_EQ(b[64 + 17], 0);
  EXPECT_EQ(b.substr(96, 11), std::string("NAME_LONGE\0", 11));
  // The record length is 304 = flag + 300 + 1 for the logical field + 2.
  EXPECT_EQ(Le16(b, 10), 1 + 300 + 1 + 2);
  table.Open();
  EXPECT_EQ(table.FieldByName("memo_text").Def().width, 300u);
}

TEST(DbfTableCreator, InvalidDefinitionListsWriteNothing) {
  const std::vector<std::vector<std::string>> lists = {
      {},                                            // empty
      {"FAM;C;40;0", "fam;C;40;0"},                  // the same name twice, case ignored
      {"FAM;CC;40;0"},                               // two-letter type
      {"FAM;C;40"},                                  // a part missing
      {"FAM"},                                       // no separator at all
      {"FAM;C;forty;0"},                             // width not a number
      {"SUM_L;N;15;x"},                              // decimals not a number
      {";C;10;0"},                                   // no name
      {"X;Q;10;0"},                                  // unknown type
      {"N1;N;300;0"},                                // numeric width beyond one byte
      {"ABCDEFGHIJK1;C;5;0", "abcdefghijk2;C;5;0"},  // equal once cut to ten characters
  };
  // Each list gets its own directory, so the absent file shows that the rejection came before
  // anything was written. A C field may be 300 wide, but an N field may not.
  for (const auto& list : lists) {
    SCOPED_TRACE(list.empty() ? "<empty>" : list.front());
    TempDir dir;
    DbfTable table;
    table.SetDatabaseName(dir.Path().string());
    table.SetTableName("bad.dbf");
    DbfTableCreator creator;
    creator.SetDBFTable(&table);
    creator.SetCreateFields(list);
    try {
      creator.CreateTable();
      FAIL() << "accepted";
    } catch (const DbfError& e) {
      EXPECT_STREQ(e.what(), "Field list is invalid");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.dbf")));
  }
}

TEST(DbfTableCreator, AsksBeforeOverwritingAndKeepsFileOnCancel) {
  TempDir dir;
  WriteBytes(dir.File("x.dbf"), "precious");
  DbfTable table;
  // Even with a trailing slash on the directory, the table resolves to x.dbf inside it.
  table.SetDatabaseName(dir.Path().string() + "/");
  table.SetTableName("x.dbf");
  DbfTableCreator creator;
  creator.SetDBFTable(&table);
  creator.SetCreateFields({"A;C;1;0"});
  std::vector<std::string> asked;
  creator.SetOverwriteAsker([&](const std::string& q) {
    asked.push_back(q);
    return false;
  });
  EXPECT_FALSE(creator.CreateTable());
  // When the asker returns false, CreateTable returns false and leaves both the file and the
  // closed table unchanged.
  EXPECT_EQ(asked, std::vector<std::string>{"Table exists.  Do you want to overwrite?"});
  EXPECT_EQ(ReadBytes(dir.File("x.dbf")), "precious");
  EXPECT_FALSE(table.Active());

  creator.SetOverwriteAsker([](const std::string&) { return true; });
  EXPECT_TRUE(creator.CreateTable());
  EXPECT_TRUE(table.Active());
  // The 66 bytes are a 32-byte header, one 32-byte descriptor, 0x0D and 0x1A.
  EXPECT_EQ(ReadBytes(dir.File("x.dbf")).size(), 66u);
}

TEST(DbfTableCreator, RefusesWithoutTableOrWithOpenTable) {
  DbfTableCreator creator;
  creator.SetCreateFields({"A;C;1;0"});
  // The inner catch checks the message, then rethrows so that EXPECT_THROW still sees the
  // DbfError.
  EXPECT_THROW(
      {
        try {
          creator.CreateTable();
        } catch (const DbfError& e) {
          EXPECT_STREQ(e.what(), "A table is not assigned to this object");
          throw;
        }
      },
      DbfError);
  TempDir dir;
  DbfTable table;
  CreateTable(table, dir.Path().string(), "a", {"A;C;1;0"});
  // A name without an extension gets .DBF appended.
  EXPECT_EQ(table.TableName(), "a.DBF");
  creator.SetDBFTable(&table);
  try {
    creator.CreateTable();
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_STREQ(e.what(), "Cannot perform this operation on an open table");
  }
}

TEST(DbfTableCreator, UncreatableFileIsReported) {
  TempDir dir;
  DbfTable table;
  table.SetDatabaseName(dir.File("no/such/dir"));
  table.SetTableName("t.dbf");
  DbfTableCreator creator;
  creator.SetDBFTable(&table);
  creator.SetCreateFields({"A;C;1;0"});
  try {
    creator.CreateTable();
    FAIL();
  } catch (const DbfError& e) {
    // The reported path joins the directory and the table name with a slash.
    EXPECT_EQ(std::string(e.what()), "Could not create file " + dir.File("no/such/dir") + "/t.dbf");
  }
}
