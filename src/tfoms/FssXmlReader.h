#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tfoms/FssXmlMapping.h"

namespace fssreg {

// The fields of one element of FSS file #1 as the mapping names them. A field
// is read by its mapped name without regard to case; one that the file lacks
// reads as empty text.
class XmlFields {
 public:
  XmlFields() = default;
  explicit XmlFields(std::shared_ptr<const std::vector<XmlFieldMap>> map);

  // Throws std::out_of_range for a name the mapping does not have.
  const std::string& operator[](std::string_view name) const;
  std::string& Value(size_t index) { return values_[index]; }

 private:
  std::shared_ptr<const std::vector<XmlFieldMap>> map_;
  std::vector<std::string> values_;
};

// FSS file #1 as read: the record's own fields and its cases, in file order.
struct FssXmlFile {
  XmlFields record;
  std::vector<XmlFields> items;
};

// Reads the whole file through the mapping, honouring the encoding its XML
// declaration names; no network, no external entities, no DTD loading. Throws
// FssXmlError naming the file and the parser's line when the file is not
// well-formed, and when it has no record element, so that nothing is stored
// from a file that cannot be read to its end.
FssXmlFile ReadFssXml(const std::string& path, const FssXmlMapping& mapping);

}  // namespace fssreg
