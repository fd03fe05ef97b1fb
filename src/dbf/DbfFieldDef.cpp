/*
 * Converts between the 32-byte field descriptor and DbfFieldDef, and maps a descriptor's type
 * letter, width and decimals to the dataset kind that a declared field is checked against. Decode
 * and Encode both pass the name through CodePageTables with the same translate flag.
 */
#include "dbf/DbfFieldDef.h"

#include <algorithm>

#include "dbf/CodePageTables.h"

namespace fssreg {

const char* FieldKindName(DbfFieldKind kind) {
  switch (kind) {
    case DbfFieldKind::String:
      return "String";
    case DbfFieldKind::SmallInt:
      return "SmallInt";
    case DbfFieldKind::Integer:
      return "Integer";
    case DbfFieldKind::LargeInt:
      return "LargeInt";
    case DbfFieldKind::Float:
      return "Float";
    case DbfFieldKind::Date:
      return "Date";
    case DbfFieldKind::Boolean:
      return "Boolean";
    case DbfFieldKind::None:
      break;
  }
  // Reached for None and for any value outside the enumerators.
  return "Unknown";
}

DbfFieldDef DbfFieldDef::Decode(const unsigned char* bytes, bool translate) {
  DbfFieldDef def;
  size_t nameLength = 0;
  while (nameLength < kNameSize && bytes[nameLength] != 0) ++nameLength;
  def.name = CodePageTables::Instance().Decode(
      std::string_view(reinterpret_cast<const char*>(bytes), nameLength), translate);
  def.type = static_cast<char>(bytes[kOffType]);
  if (def.type == 'C') {
    // For character fields the decimals byte is the high byte of the width. A width byte of 0x2C
    // with a decimals byte of 0x01 gives 44 + 256 = 300.
    def.width = bytes[kOffWidth] + 256u * bytes[kOffDecimals];
    def.decimals = 0;
  } else {
    def.width = bytes[kOffWidth];
    def.decimals = bytes[kOffDecimals];
  }
  return def;
}

std::array<unsigned char, dbf::kDescriptorSize> DbfFieldDef::Encode(bool translate) const {
  std::array<unsigned char, dbf::kDescriptorSize> bytes{};
  const std::string stored = CodePageTables::Instance().Encode(name, translate);
  // At most 10 name bytes are copied, so byte 10 stays zero from the value-initialised array.
  // Longer names are cut.
  std::copy_n(stored.begin(), std::min(stored.size(), kNameSize - 1), bytes.begin());
  bytes[kOffType] = static_cast<unsigned char>(type);
  if (type == 'C') {
    // This is the inverse of Decode: a width of 300 stores 44 in the width byte and 1 in the
    // decimals byte.
    bytes[kOffWidth] = static_cast<unsigned char>(width % 256);
    bytes[kOffDecimals] = static_cast<unsigned char>(width / 256);
  } else {
    bytes[kOffWidth] = static_cast<unsigned char>(width);
    bytes[kOffDecimals] = static_cast<unsigned char>(decimals);
  }
  return bytes;
}

DbfFieldKind DbfFieldDef::Kind(LargeIntegerAs largeIntegerAs) const {
  switch (type) {
    case 'C':
      return DbfFieldKind::String;
    case 'D':
      return DbfFieldKind::Date;
    case 'L':
      return DbfFieldKind::Boolean;
    case 'N':
    case 'F':
      // Any decimals make the column Float. Otherwise the width picks the integer kind: widths up
      // to 4 give SmallInt, 5 to 9 give Integer, and 10 or more follow largeIntegerAs.
      if (decimals > 0) return DbfFieldKind::Float;
      if (width < 5) return DbfFieldKind::SmallInt;
      if (width < 10) return DbfFieldKind::Integer;
      switch (largeIntegerAs) {
        case LargeIntegerAs::asLargeInt:
          return DbfFieldKind::LargeInt;
        case LargeIntegerAs::asInteger:
          return DbfFieldKind::Integer;
        case LargeIntegerAs::asFloat:
          return DbfFieldKind::Float;
      }
      // Reached only when largeIntegerAs holds none of the three enumerators; the result is then
      // None.
      break;
    default:
      break;
  }
  return DbfFieldKind::None;
}

}  // namespace fssreg
