/*
 * Binds the two LPU lookup tables and turns their names and typed IDs into one comparable form, so
 * that the load and the editors match a name and read an ID in the same way.
 */
#include "core/LpuTables.h"

#include "dbf/DbfField.h"
#include "dbf/DbfTable.h"
#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg {

void BindLpuTable(DbfTable& table, const std::string& dir, const char* file) {
  table.SetDatabaseName(dir);
  table.SetTableName(file);
  // Translation is switched off for these tables, while the insured-persons register tables switch
  // it on.
  table.SetTranslateASCII(false);
}

std::string LpuDictionaryKey(const std::string& name, uint32_t width) {
  return UpperCase(Trim(CharPrefix(name, width)));
}

std::string LpuDictionaryId(const DbfField& idField) {
  return idField.IsBlank() ? std::string() : Trim(idField.AsText());
}

std::optional<int> LpuRegisterId(const std::string& id) {
  const std::string digits = Trim(id);
  // Five digits are the most the 32767 limit below can need, and the cap keeps std::stoi in int
  // range: "007" gives 7, "40000" gives nullopt, " 12 " gives 12.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  const int value = std::stoi(digits);
  if (value > 32767) return std::nullopt;
  return value;
}

}  // namespace fssreg
