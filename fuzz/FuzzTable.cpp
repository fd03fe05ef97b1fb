/*
 * Builds one persons table through DbfTableCreator in a temporary folder, keeps its file bytes,
 * its field layouts and its raw records, and then deletes the folder. The result is built once per
 * process, on the first call of any FuzzTable method, and shared by every later call. Write copies
 * the kept bytes out, while ExpressionFields and RawRecords return copies of the kept vectors.
 */
#include "FuzzTable.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"

namespace fssreg::fuzz {

namespace {

const std::vector<std::string> kFields = {"FAMILY;C;20;0", "NAME;C;12;0", "BIRTHDAY;D;8;0", "NUMCONTR;C;6;0",
                                          "SUMMA;N;10;2",  "KOL;N;5;0",   "FLAG;L;1;0"};
const char* const kFamilies[] = {"Иванов", "Петров", "Сидорова", "Ёлкин", "Кузнецов", "Smith", "", "Орлова"};
const char* const kNames[] = {"Иван", "Анна", "Пётр", "Ольга", "John"};

struct Made {
  std::string bytes;
  std::vector<XbaseField> fields;
  std::vector<std::string> records;
};

void Fill(DbfTable& table) {
  for (int i = 0; i < 40; ++i) {
    table.Append();
    table.FieldByName("FAMILY").SetText(kFamilies[i % 8]);
    table.FieldByName("NAME").SetText(kNames[i % 5]);
    // BIRTHDAY is left unset on records 3, 10, 17, 24, 31 and 38, the values of i where i % 7 ==
    // 3.
    if (i % 7 != 3) table.FieldByName("BIRTHDAY").SetDate(Date::FromYmd(1950 + i, 1 + i % 12, 1 + i % 28));
    table.FieldByName("NUMCONTR").SetText("C" + std::to_string(i % 6));
    table.FieldByName("SUMMA").SetDouble((i - 20) * 123.25);
    table.FieldByName("KOL").SetInt(i % 9 - 4);
    table.FieldByName("FLAG").SetBool(i % 3 == 0);
    table.Post();
    // Records 5 and 17 get '*' in the first byte of their buffer, the xBase deletion flag, which
    // gives the table its two deleted records.
    if (i == 5 || i == 17) {
      table.Edit();
      table.EditBuffer()[0] = '*';
      table.Post();
    }
  }
}

// Creates the table in a folder of its own, reads it back and removes it.
Made Make() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fssreg-fuzz-table-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Made made;
  {
    DbfTable table;
    table.SetDatabaseName(dir.string());
    table.SetTableName("persons.dbf");
    DbfTableCreator creator;
    creator.SetDBFTable(&table);
    creator.SetAutoOverwrite(true);
    creator.SetCreateFields(kFields);
    creator.CreateTable();
    Fill(table);
    // The scan runs with SetUseDeleted(true) and copies each record's raw bytes, flag byte
    // included; the blank record is added after them.
    table.SetUseDeleted(true);
    for (table.First(); !table.Eof(); table.Next())
      made.records.emplace_back(table.RecordBuffer(), table.RecordLength());
    made.records.push_back(table.BlankRecord());
    for (const DbfFieldDef& def : table.FieldDefs())
      made.fields.push_back({def.name, def.type, def.offset, def.width, static_cast<int>(def.decimals)});
  }
  std::ifstream in(dir / "persons.dbf", std::ios::binary);
  made.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove_all(dir);
  return made;
}

const Made& Table() {
  static const Made made = Make();
  return made;
}

}  // namespace

void FuzzTable::Write(const std::string& dir, const std::string& name) {
  std::ofstream(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc) << Table().bytes;
}

std::vector<XbaseField> FuzzTable::ExpressionFields() { return Table().fields; }

std::vector<std::string> FuzzTable::RawRecords() { return Table().records; }

}  // namespace fssreg::fuzz
