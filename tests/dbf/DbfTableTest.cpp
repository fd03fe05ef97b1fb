/*
 * Tests DbfTable against real files in a temporary directory. Each table is made either through
 * CreateTable from a definition list or byte by byte with RawTable. It is then opened, written
 * through Append, Edit, Post and the field setters, and checked both by the bytes on disk and by
 * reading back through navigation and field getters. Raw offsets are read with Le16 and Le32, and
 * RawTable fixes the layout they rely on: version at 0, record count at 4, header length at 8,
 * record length at 10, and 32-byte descriptors after the 32-byte header. Settings such as exact
 * counting, deleted records, declared fields and code page translation are changed while the table
 * is closed.
 */
#include "dbf/DbfTable.h"

#include <gtest/gtest.h>

#include "dbf/CodePageTables.h"
#include "dbf/DbfError.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"
#include "util/CodePage.h"

using namespace fssreg;
using namespace fssreg::test;

namespace {

// Clock value in force while OpenSmoFile1 creates the table.
const DbfTime kCreated{2024, 3, 5, 9, 0, 0, 0};
// Clock value in force during the append in AppendWritesRecordEndByteAndStampedHeader; the
// header's date bytes and time word are expected to carry it rather than kCreated.
const DbfTime kAppended{2025, 11, 28, 13, 45, 30, 250};

// A table file assembled byte by byte: header, descriptors, records.
struct RawTable {
  // Header byte 0; 0x03 opens normally, while 0x02 is refused in OpenFailuresUseTheLayerTexts.
  unsigned char version = 0x03;
  // Written into header bytes 4 to 7; RecordCountComesFromFileSizeNotHeader sets it lower than the
  // number of records written.
  uint32_t headerCount = 0;
  // name, type, width, decimals (of a C field: the high byte of its width)
  std::vector<std::tuple<std::string, char, int, int>> fields;
  std::vector<std::string> records;  // without the deletion flag unless given
  int extraDescriptorSpace = 0;      // header room for descriptors that are cut short by an early 0x0D

  // Builds the image in order: a 32-byte header, one 32-byte descriptor per field, a 0x0D
  // terminator, zero padding up to the stated header length, the records exactly as given, and a
  // 0x1A end byte.
  std::string Bytes() const {
    const size_t n = fields.size();
    // One 32-byte block for the header, one per field and one per extra slot, plus the terminator
    // byte; one field and no extra space give 32 * 2 + 1 = 65.
    const size_t headerLength = 32 * (n + 1 + extraDescriptorSpace) + 1;
    // Starts at 1 for the deletion flag; a C field adds its decimals byte times 256, so width 232
    // with decimals 3 counts as 1000.
    size_t recordLength = 1;
    for (auto& [name, type, width, decimals] : fields)
      recordLength += width + (type == 'C' ? 256 * decimals : 0);
    std::string b(32, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 24, b[2] = 1, b[3] = 1;
    // Record count stored little-endian, lowest byte first.
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(headerCount >> (8 * i));
    b[8] = static_cast<char>(headerLength & 0xFF), b[9] = static_cast<char>(headerLength >> 8);
    b[10] = static_cast<char>(recordLength & 0xFF), b[11] = static_cast<char>(recordLength >> 8);
    for (auto& [name, type, width, decimals] : fields) {
      std::string d(32, '\0');
      d.replace(0, name.size(), name);
      d[11] = type;
      // Width and decimals take one byte each, so a width above 255 must be split as the wide C
      // field test does.
      d[16] = static_cast<char>(width);
      d[17] = static_cast<char>(decimals);
      b += d;
    }
    b += '\x0D';
    // No effect without extra space, since the size already equals headerLength; with
    // extraDescriptorSpace it adds zero-filled slots after the terminator.
    b.resize(headerLength, '\0');
    for (auto& r : records) b += r;
    b += '\x1A';
    return b;
  }
};

// Fixture for tests on the SmoFile1 layout; the temporary directory and the table live as long as
// each test.
class DbfTableFile : public ::testing::Test {
 protected:
  // The fixed clock is cleared when this function returns, so later writes run on whatever clock
  // the test sets.
  void OpenSmoFile1() {
    FixedDbfClock clock(kCreated);
    CreateTable(table_, dir_.Path().string(), "fss_0324.dbf", SmoFile1Fields());
  }
  std::string Path() const { return dir_.File("fss_0324.dbf"); }
  // Close then Open, so the values are read again from the file.
  void Reopen() {
    table_.Close();
    table_.Open();
  }
  TempDir dir_;
  DbfTable table_;
};

}  // namespace

TEST_F(DbfTableFile, AppendWritesRecordEndByteAndStampedHeader) {
  OpenSmoFile1();
  {
    FixedDbfClock clock(kAppended);
    table_.Append();
    // FieldByName matches names regardless of case: n_pp finds N_PP.
    table_.FieldByName("n_pp").SetInt(7);
    table_.FieldByName("FAM").SetText("Иванов");
    table_.FieldByName("DR").SetDate(Date::FromYmd(2009, 3, 5));
    table_.Post();
  }
  const std::string b = ReadBytes(Path());
  // 414 bytes = header 32 * 8 + 1 = 257 for seven fields, one record of 1 + 11 + 3 * 40 + 3 * 8 =
  // 156, and the 0x1A byte.
  ASSERT_EQ(b.size(), 414u);
  EXPECT_EQ(Le32(b, 4), 1u);
  EXPECT_EQ(Le32(b, 16), 57506042u);  // 13:45:30.250
  // Date bytes from kAppended: year 2025 as 25, then month 11 and day 28.
  EXPECT_EQ(b[1], 25);
  EXPECT_EQ(b[2], 11);
  EXPECT_EQ(b[3], 28);
  EXPECT_EQ(b[413], 0x1A);
  // The record starts right after the 257-byte header; its fields sit at 1 (N_PP, 11 wide), 12
  // (FAM, 40), 52 (IM), 92 (OT), 132 (DR, 8), 140 (D_INS) and 148 (DATA_NS).
  const std::string record = b.substr(257, 156);
  EXPECT_EQ(record[0], ' ');
  EXPECT_EQ(record.substr(1, 11), "          7");
  // With translation on, text is stored in cp866 and blank-padded to the field width; six letters
  // leave 34 blanks.
  EXPECT_EQ(record.substr(12, 40), CodePageTables::Instance().Encode("Иванов", true) + std::string(34, ' '));
  EXPECT_EQ(record.substr(12, 6), FromUtf8("Иванов", CodePage::Cp866));
  EXPECT_EQ(record.substr(132, 8), "20090305");
  EXPECT_EQ(record.substr(140, 8), std::string(8, ' '));   // null date
  EXPECT_EQ(record.substr(52, 40), std::string(40, ' '));  // unset text

  // Reads the posted record back through the same open table; text and dates never set read as
  // null.
  table_.First();
  EXPECT_EQ(table_.FieldByName("FAM").AsText(), "Иванов");
  EXPECT_EQ(table_.FieldByName("N_PP").AsInt64(), 7);
  EXPECT_EQ(table_.FieldByName("DR").AsDate(), Date::FromYmd(2009, 3, 5));
  EXPECT_TRUE(table_.FieldByName("D_INS").IsNull());
  EXPECT_TRUE(table_.FieldByName("IM").IsNull());
}

TEST_F(DbfTableFile, TextIsCutAtWidthInCharacters) {
  OpenSmoFile1();
  // 45 two-byte UTF-8 letters against a 40-wide field: the stored value must be the first 40
  // characters, not 40 bytes of the UTF-8 input.
  const std::string surname45 = "Ааааааааааббббббббббввввввввввггггггггггддддд";
  ASSERT_EQ(CharCount(surname45), 45u);
  table_.Append();
  table_.FieldByName("FAM").SetText(surname45);
  table_.FieldByName("IM").SetText("Ёлка €");  // both in cp1251; the check mark below is not
  table_.FieldByName("OT").SetText("a✓b");
  table_.Post();
  Reopen();
  EXPECT_EQ(table_.FieldByName("FAM").AsText(), CharPrefix(surname45, 40));
  EXPECT_EQ(table_.FieldByName("IM").AsText(), "Ёлка €");
  // A character the table's code page cannot hold is read back as '?'.
  EXPECT_EQ(table_.FieldByName("OT").AsText(), "a?b");
}

TEST_F(DbfTableFile, NumericFieldsFormatAndRefuseOverflow) {
  TempDir dir;
  DbfTable table;
  CreateTable(table, dir.Path().string(), "n.dbf",
              {"SUM_L;N;15;2", "N_ID;N;11;0", "SMALL;N;3;0", "OK;L;1;0"});
  table.Append();
  // Stored right-aligned in the field's two decimals, as checked below: "        1234.50".
  table.FieldByName("SUM_L").SetDouble(1234.5);
  table.FieldByName("SMALL").SetText("-12");
  // 1e13 in two decimals needs 17 characters, more than the 15 of SUM_L; the refused value leaves
  // 1234.5 in place, as the file bytes show.
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("SUM_L").SetDouble(1e13); }),
            "numeric value too big in field SUM_L - 10000000000000.00");
  // 1000 needs four characters in a field three wide.
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("SMALL").SetInt(1000); }),
            "numeric value too big in field SMALL - 1000");
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("N_ID").SetText("12a"); }),
            "Invalid Number value for field N_ID");
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("OK").SetText("maybe"); }), "Invalid Logical value for field OK");
  // A logical field refuses an integer setter outright, while text is parsed.
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("OK").SetInt(1); }), "Field OK is the incorrect type");
  // "2" is accepted as a logical value and written as 'T'.
  table.FieldByName("OK").SetText("2");
  table.Post();
  // After Post no record is being edited, so setters fail until the next Append or Edit.
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("SUM_L").SetDouble(1); }), "Dataset not in edit or insert mode");

  const std::string b = ReadBytes(dir.File("n.dbf"));
  // Records begin at the header length in bytes 8 and 9; after the flag come SUM_L at 1 (15 wide),
  // N_ID at 16 (11), SMALL at 27 (3) and OK at 30.
  const size_t rec = Le16(b, 8);
  EXPECT_EQ(b.substr(rec + 1, 15), "        1234.50");
  EXPECT_EQ(b.substr(rec + 16, 11), "          0");  // never set: zero
  EXPECT_EQ(b.substr(rec + 27, 3), "-12");
  EXPECT_EQ(b[rec + 30], 'T');

  table.First();
  EXPECT_DOUBLE_EQ(table.FieldByName("SUM_L").AsDouble(), 1234.5);
  EXPECT_EQ(table.FieldByName("SUM_L").AsDecimal(), Decimal(123450, 2));
  EXPECT_EQ(table.FieldByName("SUM_L").AsText(), "1234.50");
  EXPECT_EQ(table.FieldByName("SMALL").AsInt(), -12);
  EXPECT_TRUE(table.FieldByName("OK").AsBool());
  // Decimals give Float, while of the two whole-number fields the 11-wide one is LargeInt and the
  // 3-wide one SmallInt.
  EXPECT_EQ(table.FieldByName("SUM_L").Kind(), DbfFieldKind::Float);
  EXPECT_EQ(table.FieldByName("N_ID").Kind(), DbfFieldKind::LargeInt);
  EXPECT_EQ(table.FieldByName("SMALL").Kind(), DbfFieldKind::SmallInt);
}

TEST(DbfBlankRecord, NumericFieldsStartAsZeroInTheirFormat) {
  TempDir dir;
  DbfTable table;
  // D and E are defined with width 0 yet take 8 and 1 bytes in the blank record.
  CreateTable(table, dir.Path().string(), "b.dbf", {"A;N;11;0", "B;N;15;2", "C;C;3;0", "D;D;0;0", "E;L;0;0"});
  // Flag, then each number as zero padded to its width in its own decimals, and blanks for text,
  // date and logical fields.
  EXPECT_EQ(table.BlankRecord(),
            std::string(" ") + "          0" + "           0.00" + "   " + "        " + " ");
}

TEST(DbfBlankRecord, SetBlankLeavesANumberBlankWhereSetNullWritesZero) {
  TempDir dir;
  DbfTable table;
  CreateTable(table, dir.Path().string(), "b.dbf", {"A;N;5;0", "B;N;5;0"});
  table.Append();
  table.FieldByName("A").SetBlank();
  table.FieldByName("B").SetNull();
  table.Post();
  table.First();
  // SetBlank keeps the number empty on disk, while SetNull stores 0, which then reads as not
  // blank.
  EXPECT_TRUE(table.FieldByName("A").IsBlank());
  EXPECT_FALSE(table.FieldByName("B").IsBlank());
  EXPECT_EQ(table.FieldByName("B").AsInt(), 0);
}

TEST(DbfOpen, RecordCountComesFromFileSizeNotHeader) {
  TempDir dir;
  RawTable raw;
  // The header claims 10 records but 12 follow; the count and the walk must both reach all 12.
  raw.headerCount = 10;
  raw.fields = {{"N", 'N', 3, 0}};
  // Each record is the blank flag plus the number right-aligned in three characters, such as "  7"
  // or " 12".
  for (int i = 1; i <= 12; ++i)
    raw.records.push_back(" " + std::string(i < 10 ? "  " : " ") + std::to_string(i));
  WriteBytes(dir.File("t.dbf"), raw.Bytes());
  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  table.SetTableName("t.dbf");
  table.Open();
  EXPECT_EQ(table.RecordCount(), 12u);
  int last = 0, visited = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    last = table.FieldByName("N").AsInt();
    ++visited;
  }
  EXPECT_EQ(visited, 12);
  EXPECT_EQ(last, 12);
}

TEST(DbfOpen, FieldCountComesFromHeaderLengthNotTerminator) {
  TempDir dir;
  RawTable raw;
  raw.fields = {
      {"F1", 'C', 1, 0}, {"F2", 'C', 1, 0}, {"F3", 'C', 1, 0}, {"F4", 'C', 1, 0}, {"F5", 'C', 1, 0}};
  // Header length becomes 32 * 8 + 1 = 257, while the terminator follows the fifth descriptor at
  // offset 32 * 6 = 192.
  raw.extraDescriptorSpace = 2;  // room for 7 descriptors; 0x0D after the fifth, zeros after it
  raw.records = {" abcde"};
  const std::string bytes = raw.Bytes();
  ASSERT_EQ(bytes[32 * 6], 0x0D);
  WriteBytes(dir.File("t.dbf"), bytes);
  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  table.SetTableName("t.dbf");
  table.Open();
  // Seven descriptor slots fit in the 257-byte header, terminator or not.
  EXPECT_EQ(table.FieldDefs().size(), 7u);
  EXPECT_EQ(table.FieldCount(), 5u);  // the two slots after 0x0D have no known type
  EXPECT_EQ(table.FieldByName("F5").AsText(), "e");
}

TEST(DbfOpen, DeletedRecordsAreSkippedButCounted) {
  TempDir dir;
  RawTable raw;
  raw.fields = {{"N", 'N', 2, 0}};
  // A '*' in the flag byte marks a record deleted, here records 1, 3 and 5.
  raw.records = {"* 1", "  2", "* 3", "  4", "* 5"};
  WriteBytes(dir.File("t.dbf"), raw.Bytes());
  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  // A name without extension gets ".DBF" appended.
  table.SetTableName("t");
  EXPECT_EQ(table.TableName(), "t.DBF");
  table.SetTableName("t.dbf");
  table.Open();
  std::vector<int> seen;
  for (table.First(); !table.Eof(); table.Next()) seen.push_back(table.FieldByName("N").AsInt());
  EXPECT_EQ(seen, (std::vector<int>{2, 4}));
  // By default RecordCount includes deleted records.
  EXPECT_EQ(table.RecordCount(), 5u);
  table.Close();
  // ExactCount, set while closed, makes the next Open count only the live records.
  table.SetExactCount(true);
  table.Open();
  EXPECT_EQ(table.RecordCount(), 2u);
  table.Close();
  // With UseDeleted the walk visits deleted records as well, in file order.
  table.SetUseDeleted(true);
  table.Open();
  seen.clear();
  for (table.First(); !table.Eof(); table.Next()) seen.push_back(table.FieldByName("N").AsInt());
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(DbfOpen, ReadEncodings) {
  TempDir dir;
  RawTable raw;
  raw.fields = {{"D", 'D', 8, 0}, {"L", 'L', 1, 0}, {"N", 'N', 6, 2}, {"I", 'N', 5, 0}};
  // Each 21-byte record holds the flag, D (8), L (1), N (6, two decimals) and I (5).
  raw.records = {" 20090305Y 12.50  1.6",  // integer fields round
                 " 20090230n      -0002", " 00000000J -1.25   -3",
                 " " + std::string(8, ' ') + "?" + std::string(11, ' ')};
  WriteBytes(dir.File("t.dbf"), raw.Bytes());
  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  table.SetTableName("t.dbf");
  table.Open();
  struct Row {
    std::string date;
    bool logical;
    double n;
    int i;
  };
  // Row by row: a valid date, then 20090230, which is no calendar date, and all zeros, both null;
  // Y and J read true, n and the '?' of the blank row false; blank numbers read 0, "-0002" reads
  // -2.
  const Row expected[] = {
      {"05.03.2009", true, 12.5, 2}, {"", false, 0, -2}, {"", true, -1.25, -3}, {"", false, 0, 0}};
  int k = 0;
  for (table.First(); !table.Eof(); table.Next(), ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(table.FieldByName("D").AsDate().ToDmy(), expected[k].date);
    EXPECT_EQ(table.FieldByName("D").IsNull(), expected[k].date.empty());
    EXPECT_EQ(table.FieldByName("L").AsBool(), expected[k].logical);
    EXPECT_DOUBLE_EQ(table.FieldByName("N").AsDouble(), expected[k].n);
    EXPECT_EQ(table.FieldByName("I").AsInt(), expected[k].i);
  }
  // All four records are visited, since none is deleted.
  EXPECT_EQ(k, 4);
}

TEST(DbfOpen, OpenFailuresUseTheLayerTexts) {
  TempDir dir;
  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  // Messages are compared exactly, paths included.
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "Table name missing");
  table.SetTableName("missing.dbf");
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "Cannot find file " + dir.File("missing.dbf"));

  RawTable raw;
  raw.fields = {{"A", 'C', 1, 0}};
  raw.version = 0x02;
  WriteBytes(dir.File("v2.dbf"), raw.Bytes());
  table.SetTableName("v2.dbf");
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "Table Header for " + dir.File("v2.dbf") + " is invalid");

  raw.version = 0x03;
  std::string enciphered = raw.Bytes();
  // A nonzero byte 15 marks the file as encrypted, and no password was given.
  enciphered[15] = 1;
  WriteBytes(dir.File("enc.dbf"), enciphered);
  table.SetTableName("enc.dbf");
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "No Password for encrypted file " + dir.File("enc.dbf"));
  // None of the failed opens leaves the table active.
  EXPECT_FALSE(table.Active());
}

TEST(DbfOpen, DeclaredFieldsAreCheckedAtOpen) {
  TempDir dir;
  DbfTable table;
  CreateTable(table, dir.Path().string(), "d.dbf",
              {"N_PP;N;11;0", "SUM_L;N;15;2", "FAM;C;40;0", "KOD;N;4;0"});
  // Declared fields are checked by Open, so the table CreateTable left open is closed first.
  table.Close();
  // Declared names are matched regardless of case; each kind declared here agrees with its
  // definition.
  table.DeclareField("n_pp", DbfFieldKind::LargeInt);
  table.DeclareField("SUM_L", DbfFieldKind::Float);
  table.DeclareField("KOD", DbfFieldKind::SmallInt);
  table.Open();
  table.Close();
  // Declarations accumulate: FAM joins the three that passed, and the String field refuses
  // Integer.
  table.DeclareField("FAM", DbfFieldKind::Integer);
  EXPECT_EQ(ErrorOf([&] { table.Open(); }),
            "Type mismatch for field 'FAM', expecting: Integer actual: String");
  EXPECT_FALSE(table.Active());
  // Cleared before each new trial so only NOPE is checked.
  table.ClearDeclaredFields();
  table.DeclareField("NOPE", DbfFieldKind::String);
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "Field 'NOPE' not found");
  table.ClearDeclaredFields();
  // With large integers taken as Integer, the 11-wide N_PP now matches Integer instead of
  // LargeInt.
  table.SetLargeIntegerAs(LargeIntegerAs::asInteger);
  table.DeclareField("N_PP", DbfFieldKind::Integer);
  table.Open();
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("nothing"); }), "Field 'nothing' not found");
}

TEST(DbfOpen, UnparseableNumberNamesTableFieldAndValue) {
  TempDir dir;
  RawTable raw;
  raw.fields = {{"N_PP", 'N', 5, 0}};
  // Flag, then " 1x3 " in the five-wide field; the message gives the table name without extension
  // and the value without blanks.
  raw.records = {"  1x3 "};
  WriteBytes(dir.File("smo.dbf"), raw.Bytes());
  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  table.SetTableName("smo.dbf");
  table.Open();
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("N_PP").AsInt64(); }),
            "Invalid numeric value in field smo->N_PP(1x3)");
}

// A wide character field read as a number is named by its start and its length.
TEST(DbfOpen, UnparseableWideValueIsShownByItsStartAndLength) {
  TempDir dir;
  RawTable raw;
  // 1000 % 256 = 232 goes in the width byte and 1000 / 256 = 3 in the decimals byte, which
  // RawTable counts as 232 + 3 * 256 = 1000.
  raw.fields = {{"ID", 'C', 1000 % 256, 1000 / 256}};
  raw.records = {" " + std::string(999, '7') + "x"};
  WriteBytes(dir.File("dict.dbf"), raw.Bytes());
  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  table.SetTableName("dict.dbf");
  table.Open();
  // The message shows the first 40 characters, an ellipsis and the full length in characters.
  EXPECT_EQ(ErrorOf([&] { table.FieldByName("ID").AsInt64(); }),
            "Invalid numeric value in field dict->ID(" + std::string(40, '7') + "… [1000 characters])");
}

TEST(DbfValues, TypedValuesRoundTripThroughEveryFieldType) {
  TempDir dir;
  DbfTable table;
  CreateTable(table, dir.Path().string(), "v.dbf",
              {"TXT;C;10;0", "BIG;N;11;0", "MONEY;N;15;2", "RATE;F;8;3", "DAY;D;0;0", "YES;L;1;0"});
  table.Append();
  table.FieldByName("TXT").SetValue(Value("Ёж"));
  table.FieldByName("BIG").SetValue(Value(int64_t{12345678901}));
  // -150.075 stored in two decimals becomes -150.08.
  table.FieldByName("MONEY").SetValue(Value(Decimal(-150075, 3)));  // rounded half away from zero
  table.FieldByName("RATE").SetValue(Value(2.5));
  // Date::Zero is stored as a real date, 18991230, not as blanks.
  table.FieldByName("DAY").SetValue(Value(Date::Zero()));
  table.FieldByName("YES").SetValue(Value(true));
  table.Post();
  table.Append();
  // A second record with every field set to an empty Value.
  for (size_t i = 0; i < table.FieldCount(); ++i) table.Field(i).SetValue(Value());
  table.Post();

  table.First();
  EXPECT_EQ(table.FieldByName("TXT").AsValue(), Value("Ёж"));
  EXPECT_EQ(table.FieldByName("BIG").AsValue(), Value(int64_t{12345678901}));
  EXPECT_EQ(table.FieldByName("MONEY").AsDecimal(), Decimal(-15008, 2));
  EXPECT_EQ(table.FieldByName("RATE").AsValue(), Value(2.5));
  EXPECT_EQ(table.FieldByName("DAY").AsDate().ToYmd(), "18991230");
  EXPECT_EQ(table.FieldByName("YES").AsValue(), Value(true));
  table.Next();
  EXPECT_TRUE(table.FieldByName("TXT").AsValue().IsNull());
  EXPECT_EQ(table.FieldByName("BIG").AsValue(), Value(int64_t{0}));  // a null number is stored as zero
  EXPECT_TRUE(table.FieldByName("DAY").AsValue().IsNull());
  table.Next();
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.RecNo(), 2u);  // the last record stays current at the end

  const std::string b = ReadBytes(dir.File("v.dbf"));
  // MONEY sits at 1 + 10 + 11 = 22 in the record, RATE 15 bytes later at 37.
  const size_t rec = Le16(b, 8);
  EXPECT_EQ(b.substr(rec + 1 + 10 + 11, 15), "        -150.08");
  EXPECT_EQ(b.substr(rec + 1 + 10 + 11 + 15, 8), "   2.500");
}

TEST(DbfValues, UntranslatedTablesKeepTheWindowsCodePage) {
  TempDir dir;
  DbfTable table;
  // Set before creation, so the new table is written untranslated.
  table.SetTranslateASCII(false);
  CreateTable(table, dir.Path().string(), "w.dbf", {"FAM;C;10;0"});
  table.Append();
  table.FieldByName("FAM").SetText("Жуков");
  table.Post();
  const std::string b = ReadBytes(dir.File("w.dbf"));
  // Text goes to disk in cp1251, while AsText still returns UTF-8.
  EXPECT_EQ(b.substr(Le16(b, 8) + 1, 5), Utf8ToCp1251("Жуков"));
  table.First();
  EXPECT_EQ(table.FieldByName("FAM").AsText(), "Жуков");
}

TEST(DbfValues, EditRewritesTheRecordInPlace) {
  TempDir dir;
  DbfTable table;
  CreateTable(table, dir.Path().string(), "e.dbf", {"N;N;3;0", "S;C;4;0"});
  // Three records of 8 bytes each: flag, N (3) and S (4).
  for (int i = 1; i <= 3; ++i) {
    table.Append();
    table.FieldByName("N").SetInt(i);
    table.Post();
  }
  const std::string before = ReadBytes(dir.File("e.dbf"));
  table.First();
  table.Next();
  table.Edit();
  table.FieldByName("S").SetText("ab");
  table.Post();
  table.Close();
  const std::string after = ReadBytes(dir.File("e.dbf"));
  ASSERT_EQ(after.size(), before.size());
  // Records begin at the header length; one record length (8) further is the second record.
  const size_t second = Le16(after, 8) + 8;
  // Flag, N as "  2", and S padded to "ab  ".
  EXPECT_EQ(after.substr(second, 8), "   2ab  ");
  // Edit and Post rewrite only the current record: the header and the other records must be
  // unchanged byte for byte.
  EXPECT_EQ(after.substr(0, second), before.substr(0, second));
  EXPECT_EQ(after.substr(second + 8), before.substr(second + 8));
}
