#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/DbfFieldCodec.h"

namespace fssreg {

class DbfTable;

// A dataset field of an open DbfTable: reads the table's current record and
// writes the record being appended or edited. Obtained from the table by name
// and valid until the table closes. Text is UTF-8.
class DbfField {
 public:
  DbfField(DbfTable& table, DbfFieldCodec codec, DbfFieldKind kind)
      : table_(&table), codec_(std::move(codec)), kind_(kind) {}

  const DbfFieldDef& Def() const { return codec_.Def(); }
  const std::string& Name() const { return codec_.Def().name; }
  DbfFieldKind Kind() const { return kind_; }
  const DbfFieldCodec& Codec() const { return codec_; }

  bool IsNull() const;
  // Nothing but blanks, whatever the type: a blank numeric field is 0 to AsInt but blank here.
  bool IsBlank() const;
  std::string AsText() const;
  int32_t AsInt() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  Decimal AsDecimal() const;
  Date AsDate() const;
  bool AsBool() const;
  Value AsValue() const;

  // Writes need the table inserting or editing ("Dataset not in edit or insert mode").
  void SetText(std::string_view utf8);
  void SetInt(int64_t value);
  void SetDouble(double value);
  void SetDecimal(const Decimal& value);
  void SetDate(const Date& value);
  void SetBool(bool value);
  void SetNull();
  // Fills the field with blanks whatever its type: a numeric field then reads as blank (IsBlank),
  // where SetNull writes 0 into it.
  void SetBlank();
  void SetValue(const Value& value);

 private:
  const char* Record() const;
  char* EditRecord();

  DbfTable* table_;
  DbfFieldCodec codec_;
  DbfFieldKind kind_;
};

}  // namespace fssreg
