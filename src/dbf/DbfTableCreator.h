#pragma once
#include <functional>
#include <string>
#include <vector>

#include "dbf/DbfFieldDef.h"

namespace fssreg {

class DbfTable;

// The file flavour CreateTable writes. DBaseIII and Clipper write the same
// dBase III file; DBaseIV and FoxPro2 differ only in the version byte of a
// file with memo fields.
enum class DbfType { DBaseIII, Clipper, DBaseIV, FoxPro2 };

// Creates an empty table file from a field-definition list ("NAME;T;width;decimals",
// one field a line) at the path of the bound DbfTable, then opens that table.
class DbfTableCreator {
 public:
  static constexpr const char* kOverwriteQuestion = "Table exists.  Do you want to overwrite?";

  void SetDBFTable(DbfTable* table) { table_ = table; }
  DbfTable* DBFTable() const { return table_; }
  void SetDBFType(DbfType type) { type_ = type; }
  DbfType GetDBFType() const { return type_; }
  // True: an existing file is replaced without asking.
  void SetAutoOverwrite(bool on) { autoOverwrite_ = on; }
  bool AutoOverwrite() const { return autoOverwrite_; }
  void SetCreateFields(std::vector<std::string> lines) { createFields_ = std::move(lines); }
  const std::vector<std::string>& CreateFields() const { return createFields_; }
  // Asks the user kOverwriteQuestion (a warning with OK and Cancel); true for OK.
  // Without an asker an existing file is never replaced unless AutoOverwrite is on.
  void SetOverwriteAsker(std::function<bool(const std::string& question)> asker) {
    asker_ = std::move(asker);
  }

  // True when the file was created and the bound table opened; false when the
  // user declined to overwrite (nothing is touched then). Raises DbfError
  // otherwise; a malformed list writes nothing.
  bool CreateTable();

  // The descriptors a definition list gives (offsets set); "Field list is invalid"
  // for an empty or malformed list or a repeated name.
  static std::vector<DbfFieldDef> ParseDefinitionList(const std::vector<std::string>& lines);

 private:
  unsigned char VersionByte(bool hasMemo) const;
  DbfTable* table_ = nullptr;
  DbfType type_ = DbfType::DBaseIII;
  bool autoOverwrite_ = false;
  std::vector<std::string> createFields_;
  std::function<bool(const std::string&)> asker_;
};

}  // namespace fssreg
