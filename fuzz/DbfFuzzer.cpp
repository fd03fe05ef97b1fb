// Fuzz target: a table file as DbfTable opens it, reads every record through
// every field accessor, and appends a record to it.
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"

namespace fssreg::fuzz {
namespace {

constexpr int kRecordsRead = 16;

// Each accessor of each field of the current record; a value the layer
// refuses raises DbfError, which is an answer, not a fault.
void ReadFields(DbfTable& table) {
  for (size_t i = 0; i < table.FieldCount(); ++i) {
    DbfField& field = table.Field(i);
    const auto read = [](auto&& get) {
      try {
        get();
      } catch (const DbfError&) {
      }
    };
    read([&] { field.IsNull(); });
    read([&] { field.IsBlank(); });
    read([&] { field.AsText(); });
    read([&] { field.AsInt(); });
    read([&] { field.AsInt64(); });
    read([&] { field.AsDouble(); });
    read([&] { field.AsDecimal(); });
    read([&] { field.AsDate(); });
    read([&] { field.AsBool(); });
    read([&] { field.AsValue(); });
  }
}

void ReadAndAppend(const FuzzFile& file, bool translate) {
  DbfTable table;
  table.SetDatabaseName(file.Dir().string());
  table.SetTableName(file.Name());
  table.SetTranslateASCII(translate);
  table.SetUseDeleted(!translate);
  try {
    table.Open();
    table.RecordCount();
    // Every accessor on the first records (a refusal is an exception, which
    // costs), navigation alone over the rest.
    int records = 0;
    for (table.First(); !table.Eof(); table.Next())
      if (++records <= kRecordsRead) ReadFields(table);
    table.Append();
    for (size_t i = 0; i < table.FieldCount(); ++i) {
      try {
        table.Field(i).SetText("12");
      } catch (const DbfError&) {
      }
    }
    table.Post();
    table.FlushTable();
    table.Close();
  } catch (const DbfError&) {
  }
}

}  // namespace
}  // namespace fssreg::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fssreg::fuzz::FuzzFile file("table.dbf");
  file.Write(data, size);
  // The code-page translation on for inputs of even length, off for the others.
  fssreg::fuzz::ReadAndAppend(file, size % 2 == 0);
  return 0;
}
