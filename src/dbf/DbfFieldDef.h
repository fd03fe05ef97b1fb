#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dbf/DbfHeader.h"

namespace fssreg {

// How wide integer columns (width 10 and more, no decimals) are exposed.
enum class LargeIntegerAs { asInteger, asLargeInt, asFloat };

// The dataset kind of a column, as a declared field must match it.
enum class DbfFieldKind { None, String, SmallInt, Integer, LargeInt, Float, Date, Boolean };
const char* FieldKindName(DbfFieldKind kind);  // "String", "SmallInt", ...

// One 32-byte field descriptor of the header, and where the field lies in a record.
//   0  11  name, zero-padded (byte 10 always zero)
//  11   1  type letter
//  12   4  zero (offsets are computed, this word is ignored)
//  16   1  width (C: low byte of the width)
//  17   1  decimals (C: high byte of the width)
//  18  14  zero
struct DbfFieldDef {
  std::string name;  // UTF-8, as stored (upper case when this layer wrote it)
  char type = 'C';
  uint32_t width = 0;
  uint32_t decimals = 0;
  uint32_t offset = 0;  // from the start of the record (the deletion flag is byte 0)

  static constexpr size_t kNameSize = 11;
  static constexpr size_t kOffType = 11;
  static constexpr size_t kOffWidth = 16;
  static constexpr size_t kOffDecimals = 17;

  // Decodes a descriptor; the offset is left for the caller. The name bytes
  // go through the same code-page translation as field text.
  static DbfFieldDef Decode(const unsigned char* bytes, bool translate);
  std::array<unsigned char, dbf::kDescriptorSize> Encode(bool translate) const;

  bool IsNumeric() const { return type == 'N' || type == 'F'; }
  // The dataset kind of this column; None for types the layer does not read (memo and others).
  DbfFieldKind Kind(LargeIntegerAs largeIntegerAs) const;
};

}  // namespace fssreg
