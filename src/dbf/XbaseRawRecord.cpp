/*
 * Decodes one field of a stored record by its type letter, cutting its bytes at the field's offset
 * and width.
 */
#include "dbf/XbaseRawRecord.h"

#include <cstdlib>
#include <string>

#include "dbf/DbfError.h"

namespace fssreg {

XbaseValue XbaseRawRecord::FieldValue(size_t fieldIndex) const {
  const XbaseField& f = fields_.at(fieldIndex);
  // An offset past the end gives empty bytes, and substr cuts the width to what remains.
  const std::string_view raw =
      f.offset < bytes_.size() ? bytes_.substr(f.offset, f.width) : std::string_view();
  switch (f.type) {
    case 'N':
    case 'F': {
      const std::string text(raw);
      if (text.find_first_not_of(' ') == std::string::npos) return XbaseValue::Number(0);
      char* end = nullptr;
      const double n = std::strtod(text.c_str(), &end);
      // Only trailing spaces may follow the number; anything else raises.
      if (end == text.c_str() || std::string_view(end).find_first_not_of(' ') != std::string_view::npos)
        throw DbfError("Invalid numeric value in field " + f.name);
      return XbaseValue::Number(n);
    }
    case 'D': {
      if (raw.find_first_not_of(' ') == std::string_view::npos || raw == "00000000")
        return XbaseValue::OfDate(Date());
      const auto d = raw.size() == 8 ? Date::ParseYmd(std::string(raw)) : std::nullopt;
      if (!d) throw DbfError("Invalid date in field " + f.name);
      return XbaseValue::OfDate(*d);
    }
    case 'L':
      // True only for T, Y or J in either case; blank or any other byte is false.
      return XbaseValue::Logical(!raw.empty() &&
                                 std::string_view("TtYyJj").find(raw[0]) != std::string_view::npos);
    default:
      return XbaseValue::Text(std::string(raw));
  }
}

}  // namespace fssreg
