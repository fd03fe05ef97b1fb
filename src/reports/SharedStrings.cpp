/*
 * Keeps a workbook's shared string table as three parallel pieces: the raw <si> XML of each item
 * for writing back, its plain text for reading, and a map from text to index for reuse. Load
 * replaces all three from a template's part. Add reuses or appends. ToXml writes the items in
 * index order, so the indices that Load and Add hand out stay the ones the cells refer to.
 */
#include "reports/SharedStrings.h"

#include "reports/XmlDocument.h"
#include "reports/XmlText.h"

namespace fssreg::reports {

namespace {

constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// xmlNodeGetContent can return null, which is read as an empty text; the buffer is freed with
// xmlFree after it is copied.
std::string Content(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// The text of an item: its own <t>, or the <t> of each of its runs.
std::string ItemText(const xmlNode* item) {
  // A direct <t> wins; any runs beside it are then ignored.
  if (const xmlNode* t = ChildElement(item, "t")) return Content(t);
  std::string text;
  for (const xmlNode* run : ChildElements(item, "r"))
    if (const xmlNode* t = ChildElement(run, "t")) text += Content(t);
  return text;
}

// Text returns a reference, so an out-of-range index needs an empty string that outlives the call.
const std::string kNoText;

}  // namespace

void SharedStrings::Load(const std::string& xml, const std::string& partName) {
  XmlDocument doc(xml, partName);
  items_.clear();
  texts_.clear();
  index_.clear();
  // When a template holds the same plain text twice, emplace keeps the first index, so Add returns
  // the earlier item.
  for (xmlNode* item : ChildElements(doc.Root(), "si")) {
    items_.push_back(ElementText(item));
    texts_.push_back(ItemText(item));
    // A plain item serves later cells of the same text; a formatted one only the cells that name it.
    if (!ChildElement(item, "r")) index_.emplace(texts_.back(), Count() - 1);
  }
}

int SharedStrings::Add(std::string_view text) {
  // The transparent hash and std::equal_to<> let a string_view be looked up without building a
  // std::string.
  if (const auto found = index_.find(text); found != index_.end()) return found->second;
  std::string item = "<si><t xml:space=\"preserve\">";
  AppendCellText(item, text);
  item += "</t></si>";
  items_.push_back(std::move(item));
  texts_.emplace_back(text);
  index_.emplace(texts_.back(), Count() - 1);
  return Count() - 1;
}

const std::string& SharedStrings::Text(int index) const {
  // A negative index, or one at or past Count, yields the shared empty string rather than failing.
  return index >= 0 && index < Count() ? texts_[index] : kNoText;
}

std::string SharedStrings::ToXml() const {
  size_t size = 256;
  for (const auto& item : items_) size += item.size();
  std::string xml;
  xml.reserve(size);
  xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
  xml += kMainNamespace;
  xml += "\" count=\"" + std::to_string(items_.size()) + "\" uniqueCount=\"" + std::to_string(items_.size()) +
         "\">";
  for (const auto& item : items_) xml += item;
  xml += "</sst>";
  return xml;
}

}  // namespace fssreg::reports
