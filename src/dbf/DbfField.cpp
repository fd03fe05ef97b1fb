/*
 * Binds a field's codec to its table. Reads go to the table's current record buffer and writes to
 * its edit buffer. Both buffers are fetched again on each call, so the field follows the table's
 * position. Every accessor except SetBlank delegates to DbfFieldCodec.
 */
#include "dbf/DbfField.h"

#include <cstring>
#include <limits>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"

namespace fssreg {

const char* DbfField::Record() const { return table_->RecordBuffer(); }
char* DbfField::EditRecord() { return table_->EditBuffer(); }

bool DbfField::IsNull() const { return codec_.IsNull(Record()); }
bool DbfField::IsBlank() const { return codec_.IsBlank(Record()); }
std::string DbfField::AsText() const { return codec_.Text(Record()); }

int32_t DbfField::AsInt() const {
  const int64_t v = codec_.Int64(Record());
  // The full 64-bit value is parsed first, and anything outside int32 throws: 3000000000 in field
  // SUM of table T gives the text T->SUM(3000000000).
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw DbfError("Invalid numeric value in field %s",
                   {table_->TableLabel() + "->" + Name() + "(" + std::to_string(v) + ")"});
  return static_cast<int32_t>(v);
}

int64_t DbfField::AsInt64() const { return codec_.Int64(Record()); }
double DbfField::AsDouble() const { return codec_.Double(Record()); }
Decimal DbfField::AsDecimal() const { return codec_.DecimalValue(Record()); }
Date DbfField::AsDate() const { return codec_.DateValue(Record()); }
bool DbfField::AsBool() const { return codec_.Bool(Record()); }
// The table's large-integer setting picks the field's dataset kind, which decides the Value's
// type.
Value DbfField::AsValue() const { return codec_.ValueOf(Record(), table_->GetLargeIntegerAs()); }

void DbfField::SetText(std::string_view utf8) { codec_.WriteText(EditRecord(), utf8); }
void DbfField::SetInt(int64_t value) { codec_.WriteInt64(EditRecord(), value); }
void DbfField::SetDouble(double value) { codec_.WriteDouble(EditRecord(), value); }
void DbfField::SetDecimal(const Decimal& value) { codec_.WriteDecimal(EditRecord(), value); }
void DbfField::SetDate(const Date& value) { codec_.WriteDate(EditRecord(), value); }
void DbfField::SetBool(bool value) { codec_.WriteBool(EditRecord(), value); }
void DbfField::SetNull() { codec_.WriteNull(EditRecord()); }
// Writes blanks straight into the edit buffer at the field's offset and bypasses the codec, so a
// numeric field gets no zero.
void DbfField::SetBlank() { std::memset(EditRecord() + Def().offset, ' ', Def().width); }
void DbfField::SetValue(const Value& value) { codec_.WriteValue(EditRecord(), value); }

}  // namespace fssreg
