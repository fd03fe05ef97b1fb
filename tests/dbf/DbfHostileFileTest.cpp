// Files that are broken or hostile: each is refused with the layer's message
// or read within its bounds, never a crash or a read outside the file. This
// file also runs under AddressSanitizer (tests_dbf_asan).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"

using namespace fssreg;
using namespace fssreg::test;

namespace {

// A header with one descriptor per (name, type, width) and the given layout words.
std::string Header(unsigned char version, uint16_t headerLength, uint16_t recordLength,
                   const std::vector<std::tuple<std::string, char, int>>& fields) {
  std::string b(32, '\0');
  b[0] = static_cast<char>(version);
  b[8] = static_cast<char>(headerLength & 0xFF), b[9] = static_cast<char>(headerLength >> 8);
  b[10] = static_cast<char>(recordLength & 0xFF), b[11] = static_cast<char>(recordLength >> 8);
  for (auto& [name, type, width] : fields) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = static_cast<char>(width & 0xFF);
    if (type == 'C') d[17] = static_cast<char>(width >> 8);
    b += d;
  }
  b += '\x0D';
  return b;
}

// Opens the file and reads every field of every record as text; returns the
// first error's text, or "read N" with the number of records visited.
std::string OpenAndReadAll(const std::string& dir, const std::string& name, bool readOnly = false) {
  DbfTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.SetReadOnly(readOnly);
  table.SetUseDeleted(true);
  try {
    table.Open();
    int n = 0;
    for (table.First(); !table.Eof(); table.Next(), ++n)
      for (size_t i = 0; i < table.FieldCount(); ++i) {
        table.Field(i).AsText();
        table.Field(i).IsNull();
        table.Field(i).AsValue();
      }
    return "read " + std::to_string(n);
  } catch (const DbfError& e) {
    return e.what();
  }
}

}  // namespace

TEST(DbfHostileFile, BrokenLayoutsGetTheLayerMessages) {
  TempDir dir;
  const std::string valid = Header(0x03, 65, 6, {{"A", 'C', 5}});
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;  // "%s" stands for the full path
  };
  const Case cases[] = {
      {"empty file", "", "Error on Read of file %s"},
      {"truncated header", valid.substr(0, 20), "Error on Read of file %s"},
      {"header only, descriptors missing", valid.substr(0, 32), "Table Header for %s is invalid"},
      {"header length past the end", Header(0x03, 5000, 6, {{"A", 'C', 5}}) + "\x1A",
       "Table Header for %s is invalid"},
      {"header length below one descriptor", Header(0x03, 40, 6, {{"A", 'C', 5}}) + "\x1A",
       "Table Header for %s is invalid"},
      {"record length 0", Header(0x03, 65, 0, {{"A", 'C', 5}}) + "\x1A", "Table Header for %s is invalid"},
      {"field wider than the record", Header(0x03, 65, 4, {{"A", 'C', 5}}) + "\x1A",
       "Table Header for %s is invalid"},
      {"C width of 65535 in a small record", Header(0x03, 65, 6, {{"A", 'C', 0xFFFF}}) + "\x1A",
       "Table Header for %s is invalid"},
      {"widths summing past the record", Header(0x03, 97, 10, {{"A", 'C', 5}, {"B", 'N', 250}}) + "\x1A",
       "Table Header for %s is invalid"},
      {"version 0x30 without its area", Header(0x30, 65, 6, {{"A", 'C', 5}}) + "\x1A",
       "Table Header for %s is invalid"},
      {"version 0x02", Header(0x02, 65, 6, {{"A", 'C', 5}}) + "\x1A", "Table Header for %s is invalid"},
      {"unknown version 0xFF", Header(0xFF, 65, 6, {{"A", 'C', 5}}) + "\x1A",
       "Table Header for %s is invalid"},
      {"record length beyond the file: an empty table", Header(0x03, 65, 60000, {{"A", 'C', 59999}}) + "\x1A",
       "read 0"},
      {"half a record at the end", valid + " abcde abc", "read 1"},
      {"no end byte", valid + " abcde", "read 1"},
      {"non-numeric text in N", Header(0x03, 65, 6, {{"N", 'N', 5}}) + " 12x45\x1A",
       "Invalid numeric value in field t->N(12x45)"},
      {"impossible dates read as null",
       Header(0x03, 65, 9, {{"D", 'D', 8}}) + " 20230229 99999999 2023-1-1\x1A", "read 3"},
      {"date field of odd width", Header(0x03, 65, 4, {{"D", 'D', 3}}) + " 202\x1A", "read 1"},
      {"numeric width 0 and names without terminator",
       Header(0x03, 97, 2, {{"ABCDEFGHIJK", 'N', 0}, {"L", 'L', 1}}) + " T\x1A", "read 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("t.dbf"), c.bytes);
    std::string expected = c.expected;
    const size_t p = expected.find("%s");
    if (p != std::string::npos) expected.replace(p, 2, dir.File("t.dbf"));
    EXPECT_EQ(OpenAndReadAll(dir.Path().string(), "t.dbf"), expected);
  }
}

TEST(DbfHostileFile, DirectoryGivenAsFileIsDenied) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("d.dbf"));
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    EXPECT_EQ(OpenAndReadAll(dir.Path().string(), "d.dbf", readOnly),
              "Access denied to file " + dir.File("d.dbf"));
  }
}

TEST(DbfHostileFile, RandomDamageNeverReadsOutsideTheFile) {
  // A valid file with every field type, then bytes overwritten or cut at random.
  TempDir dir;
  {
    DbfTable table;
    CreateTable(table, dir.Path().string(), "good.dbf",
                {"N_PP;N;11;0", "FAM;C;40;0", "SUM_L;N;15;2", "DR;D;0;0", "OK;L;1;0", "WIDE;C;300;0"});
    for (int i = 0; i < 3; ++i) {
      table.Append();
      table.FieldByName("N_PP").SetInt(i);
      table.FieldByName("FAM").SetText("Петров");
      table.FieldByName("DR").SetDate(Date::FromYmd(1980, 1, 1 + i));
      table.Post();
    }
  }
  const std::string good = ReadBytes(dir.File("good.dbf"));
  std::mt19937 rng(20240305);
  for (int round = 0; round < 1500; ++round) {
    std::string bytes = good;
    const int damage = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < damage; ++k) {
      const size_t at = rng() % (round % 3 == 0 ? 64 : bytes.size());  // the header more often
      bytes[at] = static_cast<char>(rng());
    }
    if (round % 5 == 0) bytes.resize(rng() % bytes.size());
    // A new file each round: rewriting one file in place makes the file system flush it every time.
    const std::string name = "bad" + std::to_string(round) + ".dbf";
    WriteBytes(dir.File(name), bytes);
    OpenAndReadAll(dir.Path().string(), name);  // any DbfError is fine; a crash is not
    std::filesystem::remove(dir.File(name));
  }
}
