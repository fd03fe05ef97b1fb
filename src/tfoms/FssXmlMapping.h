#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace fssreg {

// Where a field comes from, relative to the element it belongs to: a chain of
// child elements, and an attribute of the last one (empty: the element's text).
struct XmlPath {
  std::vector<std::string> elements;
  std::string attribute;
};

struct XmlFieldMap {
  std::string name;
  XmlPath path;
};

// The mapping file fss.xtr: which element of FSS file #1 is the record, where
// the record's fields come from, which element below it is repeated once per
// case and where each field of a case comes from. Names are compared without
// regard to case, in the file being read as well as by the field lookups.
class FssXmlMapping {
 public:
  // Reads the mapping file. Throws FssXmlError when it is missing, not
  // well-formed, or lacks the record, the list or a path.
  static FssXmlMapping Load(const std::string& path);

  std::vector<std::string> recordPath;  // from the document's root
  std::vector<XmlFieldMap> recordFields;
  std::string listName;
  std::vector<std::string> listPath;  // below the record element
  std::vector<XmlFieldMap> itemFields;

  // Whether a case field of this name is mapped.
  bool HasItemField(std::string_view name) const;
};

}  // namespace fssreg
