#include "tfoms/FssXmlReader.h"

#include <libxml/xmlreader.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "tfoms/FssXmlError.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// Case-insensitive by the cp1251 repertoire, whose two cases have the same
// UTF-8 length: the length test spares most comparisons, and names in plain
// ASCII (nearly all of them) are compared in place.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    if (x >= 0x80 || y >= 0x80) return EqualsIgnoreCase(a, b);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

}  // namespace

XmlFields::XmlFields(std::shared_ptr<const std::vector<XmlFieldMap>> map)
    : map_(std::move(map)), values_(map_->size()) {}

const std::string& XmlFields::operator[](std::string_view name) const {
  if (map_)
    for (size_t i = 0; i < map_->size(); ++i)
      if (SameName((*map_)[i].name, name)) return values_[i];
  throw std::out_of_range("field " + std::string(name) + " is not mapped in fss.xtr");
}

namespace {

struct ParserError {
  int line = 0;
  std::string message;
};

void KeepFirstError(void* arg, xmlErrorPtr error) {
  auto* first = static_cast<ParserError*>(arg);
  if (error && error->level >= XML_ERR_ERROR && first->message.empty()) {
    first->line = error->line;
    first->message = Trim(error->message ? error->message : "parser error");
  }
}

std::string Text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Walks the file element by element, keeping the chain of open elements, and
// fills the record and the cases where the mapping's paths match the chain.
class Walker {
 public:
  Walker(xmlTextReaderPtr reader, const FssXmlMapping& mapping)
      : reader_(reader),
        mapping_(mapping),
        recordMap_(std::make_shared<const std::vector<XmlFieldMap>>(mapping.recordFields)),
        itemMap_(std::make_shared<const std::vector<XmlFieldMap>>(mapping.itemFields)) {}

  // Returns libxml2's result of the last read: 0 at the end, -1 on an error.
  int Run() {
    int rc;
    while ((rc = xmlTextReaderRead(reader_)) == 1) {
      switch (xmlTextReaderNodeType(reader_)) {
        case XML_READER_TYPE_ELEMENT: {
          const bool empty = xmlTextReaderIsEmptyElement(reader_) == 1;
          StartElement();
          if (empty) EndElement();
          break;
        }
        case XML_READER_TYPE_END_ELEMENT:
          EndElement();
          break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          if (capture_) *capture_ += Text(xmlTextReaderConstValue(reader_));
          break;
        default:
          break;
      }
    }
    return rc;
  }

  bool RecordFound() const { return recordFound_; }
  FssXmlFile Result() { return std::move(file_); }

 private:
  // Whether the open elements from `from` on are exactly `path`.
  bool ChainIs(size_t from, const std::vector<std::string>& path) const {
    if (chain_.size() - from != path.size()) return false;
    for (size_t i = 0; i < path.size(); ++i)
      if (!SameName(chain_[from + i], path[i])) return false;
    return true;
  }

  std::string AttributeOfCurrent(const std::string& name) {
    std::string value;
    if (xmlTextReaderMoveToFirstAttribute(reader_) == 1) {
      do {
        if (SameName(Text(xmlTextReaderConstLocalName(reader_)), name)) {
          value = Text(xmlTextReaderConstValue(reader_));
          break;
        }
      } while (xmlTextReaderMoveToNextAttribute(reader_) == 1);
      xmlTextReaderMoveToElement(reader_);
    }
    return value;
  }

  // The current element, `base` elements below the record or case: takes the
  // attributes mapped to it and starts collecting the text of a field mapped to it.
  void MapElement(size_t base, const std::vector<XmlFieldMap>& map, XmlFields& target) {
    for (size_t i = 0; i < map.size(); ++i) {
      if (!ChainIs(base, map[i].path.elements)) continue;
      if (!map[i].path.attribute.empty()) {
        target.Value(i) = AttributeOfCurrent(map[i].path.attribute);
      } else if (!capture_) {
        capture_ = &target.Value(i);
        capture_->clear();
        captureDepth_ = chain_.size();
      }
    }
  }

  void StartElement() {
    chain_.push_back(Text(xmlTextReaderConstLocalName(reader_)));
    if (recordDepth_ == 0) {
      if (recordFound_ || !ChainIs(0, mapping_.recordPath)) return;
      recordFound_ = true;
      recordDepth_ = chain_.size();
      file_.record = XmlFields(recordMap_);
      MapElement(recordDepth_, mapping_.recordFields, file_.record);
    } else if (itemDepth_ == 0 && ChainIs(recordDepth_, mapping_.listPath)) {
      itemDepth_ = chain_.size();
      item_ = XmlFields(itemMap_);
      MapElement(itemDepth_, mapping_.itemFields, item_);
    } else if (itemDepth_ != 0) {
      MapElement(itemDepth_, mapping_.itemFields, item_);
    } else {
      MapElement(recordDepth_, mapping_.recordFields, file_.record);
    }
  }

  void EndElement() {
    if (capture_ && chain_.size() == captureDepth_) capture_ = nullptr;
    if (chain_.size() == itemDepth_) {
      file_.items.push_back(std::move(item_));
      itemDepth_ = 0;
    }
    if (chain_.size() == recordDepth_) recordDepth_ = 0;
    if (!chain_.empty()) chain_.pop_back();
  }

  xmlTextReaderPtr reader_;
  const FssXmlMapping& mapping_;
  std::shared_ptr<const std::vector<XmlFieldMap>> recordMap_, itemMap_;
  std::vector<std::string> chain_;
  size_t recordDepth_ = 0, itemDepth_ = 0, captureDepth_ = 0;
  bool recordFound_ = false;
  std::string* capture_ = nullptr;
  XmlFields item_;
  FssXmlFile file_;
};

}  // namespace

FssXmlFile ReadFssXml(const std::string& path, const FssXmlMapping& mapping) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw FssXmlError("Не удалось открыть файл " + name);
  // No XML_PARSE_NOENT, DTDLOAD or DTDVALID: entities are not expanded from
  // outside and no DTD is fetched; NONET keeps the parser off the network.
  std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
      xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeTextReader);
  if (!reader) throw FssXmlError("Не удалось открыть файл " + name);
  ParserError error;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepFirstError, &error);

  Walker walker(reader.get(), mapping);
  if (walker.Run() != 0 || !error.message.empty()) {
    const int line = error.line ? error.line : xmlTextReaderGetParserLineNumber(reader.get());
    throw FssXmlError("Ошибка в файле " + name + ", строка " + std::to_string(line) + ": " +
                      (error.message.empty() ? std::string("файл прочитан не до конца") : error.message));
  }
  if (!walker.RecordFound()) {
    std::string element;
    for (const std::string& e : mapping.recordPath) element += (element.empty() ? "" : "/") + e;
    throw FssXmlError("В файле " + name + " нет элемента " + element);
  }
  return walker.Result();
}

}  // namespace fssreg
