#pragma once
#include <string>

namespace fssreg::fb {

// How the database types a field, and the Value kind it is read as:
// Integer (SMALLINT, INTEGER, BIGINT) -> int64; Decimal (NUMERIC, DECIMAL) -> Decimal of `scale`;
// Double (FLOAT, DOUBLE PRECISION) -> double; Date and Timestamp -> Date (the date part);
// Time -> text HH:MM:SS; Text (CHAR, VARCHAR, text BLOB) -> UTF-8 text; Blob -> raw bytes;
// Boolean -> bool.
enum class FieldType { Integer, Decimal, Double, Date, Timestamp, Time, Text, Blob, Boolean, Null };

struct FieldInfo {
  std::string name;  // the column's alias as the server reports it (upper case unless quoted)
  FieldType type = FieldType::Text;
  int scale = 0;   // decimals of a Decimal
  int length = 0;  // characters of a text column
};

}  // namespace fssreg::fb
