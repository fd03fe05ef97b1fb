#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "dbf/DbfFieldDef.h"
#include "util/Date.h"
#include "util/Decimal.h"
#include "util/Value.h"

namespace fssreg {

// Reads and writes one field's content in a record buffer by the encoding
// rules of its type. All field contents are text in the file:
//   C    text, left-aligned, blank-padded, cut at the width; reads trimmed on
//        the right, an all-blank field reads as null
//   N/F  a number with exactly the field's decimals, right-aligned; a blank
//        field reads as 0
//   D    yyyymmdd; blanks, 00000000 or an impossible date read as null
//   L    T or F; true when one of "TtYyJj"
// Text crosses the code pages through CodePageTables when `translate` is set.
// The codec works on any buffer of the table's record length: the table's
// current record or a scratch record started from the blank record.
// Failures raise DbfError with the layer's texts.
class DbfFieldCodec {
 public:
  // `tableLabel` is the table's file name without directory and extension (for messages).
  DbfFieldCodec(const DbfFieldDef& def, bool translate, std::string tableLabel)
      : def_(def), translate_(translate), tableLabel_(std::move(tableLabel)) {}

  const DbfFieldDef& Def() const { return def_; }

  // A number as read from a field: exact when it fits a Decimal, otherwise approximate.
  struct Number {
    bool big = false;
    Decimal exact;
    double approx = 0;
    double ToDouble() const { return big ? approx : exact.ToDouble(); }
  };

  bool IsNull(const char* record) const;
  std::string Text(const char* record) const;  // UTF-8; null gives ""
  int64_t Int64(const char* record) const;     // numbers rounded to the nearest integer
  double Double(const char* record) const;
  Decimal DecimalValue(const char* record) const;  // N/F: scaled to the field's decimals
  Date DateValue(const char* record) const;
  bool Bool(const char* record) const;
  // Typed as the field's dataset kind (integers as int64, Float as double).
  Value ValueOf(const char* record, LargeIntegerAs largeIntegerAs) const;

  void WriteText(char* record, std::string_view utf8) const;
  void WriteInt64(char* record, int64_t value) const;
  void WriteDouble(char* record, double value) const;
  void WriteDecimal(char* record, const Decimal& value) const;
  void WriteDate(char* record, const Date& value) const;
  void WriteBool(char* record, bool value) const;
  void WriteNull(char* record) const;
  void WriteValue(char* record, const Value& value) const;

  // The blank-record content of this field: zero in the field's format for
  // N/F, blanks for every other type.
  void WriteBlank(char* record) const;

 private:
  std::string_view Raw(const char* record) const { return {record + def_.offset, def_.width}; }

 public:
  // Nothing but blanks in the field, whatever its type (a numeric field reads such bytes as 0).
  bool IsBlank(const char* record) const;
  Number ReadNumber(const char* record) const;
  void PutNumberText(char* record, const std::string& text) const;
  void PutRightAligned(char* record, std::string_view text) const;
  void PutLeftAligned(char* record, std::string_view bytes) const;
  void RequireNumeric() const;

  DbfFieldDef def_;
  bool translate_;
  std::string tableLabel_;
};

}  // namespace fssreg
