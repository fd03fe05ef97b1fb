// Cross-checks with shapelib, an independent DBF implementation: its dbfdump
// reads what DbfTable writes, and DbfTable reads what dbfcreate/dbfadd write.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "dbf/DbfTable.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"
#include "util/CodePage.h"
#include "util/Text.h"

using namespace fssreg;
using namespace fssreg::test;

namespace {

// Runs a shell command and returns everything it printed to standard output. The exit status is
// dropped, so an empty string comes back both when popen fails and when the command prints
// nothing.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Wraps the text in single quotes for the shell and turns each embedded quote into '\'' so that a
// surname with an apostrophe reaches the tool as one argument.
std::string Quote(const std::string& s) { return "'" + ReplaceAll(s, "'", "'\\''") + "'"; }

// dbfdump -m -r: "Record: n" then "NAME: value" per field; values with trailing blanks removed.
std::vector<std::map<std::string, std::string>> DumpRecords(const std::string& path) {
  std::vector<std::map<std::string, std::string>> records;
  for (const auto& line : Split(RunCommand("dbfdump -m -r " + Quote(path)), '\n')) {
    // Lines before the first record header are dropped because records is still empty. Each later
    // line is split at its first colon-space, so a value holding further colons stays whole.
    if (line.rfind("Record:", 0) == 0) {
      records.emplace_back();
    } else if (!records.empty()) {
      const size_t colon = line.find(": ");
      if (colon != std::string::npos) records.back()[line.substr(0, colon)] = Trim(line.substr(colon + 2));
    }
  }
  return records;
}

}  // namespace

TEST(DbfShapelibCross, DbfdumpReadsWhatDbfTableWrites) {
  TempDir dir;
  const std::vector<std::string> surnames = {"Иванов", "Щербакова-Ёлкина", "O'Neil"};
  {
    DbfTable table;
    CreateTable(table, dir.Path().string(), "medp.dbf",
                {"N_PP;N;11;0", "FAM;C;40;0", "SUM_L;N;15;2", "DR;D;0;0"});
    for (size_t i = 0; i < surnames.size(); ++i) {
      table.Append();
      table.FieldByName("N_PP").SetInt(static_cast<int64_t>(i) + 1);
      table.FieldByName("FAM").SetText(surnames[i]);
      // Decimal(123450 + i, 2) gives 1234.50, 1234.51 and 1234.52, which dbfdump prints as
      // "1234.5" followed by i.
      table.FieldByName("SUM_L").SetDecimal(Decimal(123450 + static_cast<int64_t>(i), 2));
      table.FieldByName("DR").SetDate(Date::FromYmd(1980, 3, 5));
      table.Post();
    }
    // Flushing inside the scope puts the header and records on disk before dbfdump reads the file.
    table.FlushTable();
  }
  const auto records = DumpRecords(dir.File("medp.dbf"));
  ASSERT_EQ(records.size(), surnames.size());
  for (size_t i = 0; i < surnames.size(); ++i) {
    SCOPED_TRACE(surnames[i]);
    // dbfdump prints the stored bytes as they are, so the expected value is the surname re-encoded
    // to CP866, the code page the table is asserted to write.
    EXPECT_EQ(records[i].at("FAM"), FromUtf8(surnames[i], CodePage::Cp866));
    EXPECT_EQ(records[i].at("N_PP"), std::to_string(i + 1));
    EXPECT_EQ(records[i].at("SUM_L"), "1234.5" + std::to_string(i));
    EXPECT_EQ(records[i].at("DR"), "19800305");
  }
}

TEST(DbfShapelibCross, DbfTableReadsWhatDbfaddWrites) {
  TempDir dir;
  const std::string path = dir.File("lpu.dbf");
  // The file is built by shapelib's tools alone: a 30-character NAME, ID with 9 digits and no
  // decimals, and COST with 12 digits and 2 decimals.
  RunCommand("dbfcreate " + Quote(path) + " -s NAME 30 -n ID 9 0 -n COST 12 2");
  struct Row {
    std::string name;
    std::string id, cost;
  };
  const std::vector<Row> rows = {{"Городская больница №1", "17", "1500.25"}, {"ООО \"Здоровье\"", "-3", "0"}};
  // Only the name is quoted and re-encoded to CP866; the number arguments go to dbfadd as they
  // are, the negative one included.
  for (const auto& r : rows)
    RunCommand("dbfadd " + Quote(path) + " " + Quote(FromUtf8(r.name, CodePage::Cp866)) + " " + r.id + " " +
               r.cost);

  DbfTable table;
  table.SetDatabaseName(dir.Path().string());
  table.SetTableName("lpu.dbf");
  table.Open();
  ASSERT_EQ(table.RecordCount(), rows.size());
  size_t i = 0;
  for (table.First(); !table.Eof(); table.Next(), ++i) {
    ASSERT_LT(i, rows.size());
    // The lower-case name still finds NAME, and the text is compared with the original UTF-8, so
    // reading converts CP866 back.
    EXPECT_EQ(table.FieldByName("name").AsText(), rows[i].name);
    EXPECT_EQ(table.FieldByName("ID").AsInt64(), std::stoll(rows[i].id));
    EXPECT_EQ(table.FieldByName("COST").AsDecimal(), *Decimal::Parse(rows[i].cost));
  }
  EXPECT_EQ(i, rows.size());
  // A numeric field with no decimals is reported as the integer kind.
  EXPECT_EQ(table.FieldByName("ID").Kind(), DbfFieldKind::Integer);
}
