#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tfoms/FssXmlMapping.h"

namespace fssreg {

// Names of the file and of the mapping compared without regard to case (by
// the cp1251 repertoire).
bool SameXmlName(std::string_view a, std::string_view b);

// One value of FSS file #1 as read: its text, kept up to a limit of
// characters, and its whole length in the file. A value longer than the
// limit keeps only its start, so that no value of the file costs more memory
// than the limit, whatever its length.
struct XmlValue {
  std::string text;   // UTF-8
  size_t length = 0;  // characters of the whole value
  bool cut = false;   // the text is only the start of the value

  // Appends UTF-8 text, keeping whole characters while `text` holds at most
  // `limit` characters; the length counts every character.
  void Append(std::string_view utf8, size_t limit);
};

// The fields of one element of FSS file #1 as the mapping names them. A field
// is read by its mapped name without regard to case; one that the file lacks
// reads as empty text.
class XmlFields {
 public:
  XmlFields() = default;
  explicit XmlFields(std::shared_ptr<const std::vector<XmlFieldMap>> map);

  // The field's text. Throws std::out_of_range for a name the mapping does not have.
  const std::string& operator[](std::string_view name) const { return Field(name).text; }
  // The field with its length. Throws std::out_of_range as above.
  const XmlValue& Field(std::string_view name) const;
  XmlValue& Value(size_t index) { return values_[index]; }

 private:
  std::shared_ptr<const std::vector<XmlFieldMap>> map_;
  std::vector<XmlValue> values_;
};

}  // namespace fssreg
