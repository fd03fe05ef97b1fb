#include "tfoms/FssXmlReader.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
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

// The file goes to the parser in blocks of this size.
constexpr size_t kBlockSize = 64 * 1024;

// Frees the parser with the document it started (which keeps the entity declarations).
void FreeParser(xmlParserCtxtPtr ctxt) {
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  xmlFreeParserCtxt(ctxt);
}

struct ParserError {
  int line = 0;
  std::string message;
  // The file's bytes are not text in the encoding the parser decodes them by.
  bool encoding = false;
};

// The errors by which the parser says that the bytes do not decode: a
// conversion from the declared encoding failed, or text read as UTF-8 is
// not UTF-8 (or holds characters no XML text may hold).
bool IsEncodingError(int domain, int code) {
  return code == XML_ERR_INVALID_CHAR || code == XML_ERR_INVALID_ENCODING || code == XML_I18N_CONV_FAILED ||
         (domain == XML_FROM_IO && code == XML_IO_ENCODER);
}

const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Walks the parser's events, keeping the chain of open elements, and fills
// the record and the cases where the mapping's paths match the chain. Element
// names are compared as small numbers: each name of the mapping gets one, and
// each name the parser reports is classified once (the parser hands out the
// same pointer for the same name).
class Walker {
 public:
  // The walker becomes the parser's `_private`, which the parser hands on to
  // the parsers of entities.
  Walker(xmlParserCtxtPtr ctxt, const FssXmlMapping& mapping)
      : ctxt_(ctxt),
        recordMap_(std::make_shared<const std::vector<XmlFieldMap>>(mapping.recordFields)),
        itemMap_(std::make_shared<const std::vector<XmlFieldMap>>(mapping.itemFields)) {
    recordPath_ = Ids(mapping.recordPath);
    listPath_ = Ids(mapping.listPath);
    for (const XmlFieldMap& f : mapping.recordFields) recordFields_.push_back(FieldOf(f));
    for (const XmlFieldMap& f : mapping.itemFields) itemFields_.push_back(FieldOf(f));
    ctxt_->_private = this;
  }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  // The parser's callbacks: the SAX2 defaults (which keep the entity
  // declarations) with the element and text events taken over.
  static xmlSAXHandler Handler() {
    xmlSAXHandler handler;
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = OnStart;
    handler.endElementNs = OnEnd;
    handler.characters = OnText;
    handler.ignorableWhitespace = OnText;
    handler.cdataBlock = OnText;
    handler.reference = nullptr;
    handler.serror = KeepFirstError;
    return handler;
  }

  const ParserError& Error() const { return error_; }
  // Keeps the first error of the file. Errors come from the parser's context
  // and, for those that libxml2 raises without it (the encoding
  // conversion's), from the reader's error scope.
  void Keep(xmlErrorPtr error) {
    if (!error || error->level < XML_ERR_ERROR || !error_.message.empty()) return;
    Guarded([&] {
      error_.line = error->line;
      error_.message = Trim(error->message ? error->message : "parser error");
      error_.encoding = IsEncodingError(error->domain, error->code);
    });
  }
  // What a walker's event threw, if anything (the parser stopped there).
  std::exception_ptr Failure() const { return failure_; }
  bool RecordFound() const { return recordFound_; }
  FssXmlFile Result() { return std::move(file_); }

 private:
  struct Field {
    std::vector<int> elements;
    std::string attribute;  // empty: the element's text
  };

  // The walker of the file's own parser. The content of an entity is parsed
  // by a parser of its own and is not taken, as a reference to an entity is
  // not replaced by its content.
  static Walker* Of(void* ctx) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    auto* walker = static_cast<Walker*>(ctxt->_private);
    return walker && walker->ctxt_ == ctxt ? walker : nullptr;
  }

  // Runs an event of the walker. An exception cannot pass through the
  // parser: it stops the parser and is thrown again once the parser has returned.
  template <class Event>
  void Guarded(Event&& event) {
    if (failure_) return;
    try {
      event();
    } catch (...) {
      failure_ = std::current_exception();
      xmlStopParser(ctxt_);
    }
  }

  // The first error of the file, wherever the parser met it: its line and its own words.
  static void KeepFirstError(void* ctx, xmlErrorPtr error) {
    if (auto* w = static_cast<Walker*>(static_cast<xmlParserCtxtPtr>(ctx)->_private)) w->Keep(error);
  }

  // Attributes that the document's DTD supplies by default come last and are
  // not the file's own: they are left out.
  static void OnStart(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int namespaceCount,
                      const xmlChar** namespaces, int attributeCount, int defaultedCount,
                      const xmlChar** attributes) {
    if (Walker* w = Of(ctx))
      w->Guarded([&] {
        w->StartElement(localName, namespaceCount, namespaces, attributeCount - defaultedCount, attributes);
      });
  }
  static void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    if (Walker* w = Of(ctx)) w->Guarded([&] { w->EndElement(); });
  }
  static void OnText(void* ctx, const xmlChar* text, int length) {
    Walker* w = Of(ctx);
    if (w && w->capture_) w->Guarded([&] { w->capture_->append(Chars(text), static_cast<size_t>(length)); });
  }

  int IdOf(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
      if (SameName(names_[i], name)) return static_cast<int>(i);
    return -1;
  }
  int AddName(const std::string& name) {
    const int id = IdOf(name);
    if (id >= 0) return id;
    names_.push_back(name);
    return static_cast<int>(names_.size() - 1);
  }
  std::vector<int> Ids(const std::vector<std::string>& path) {
    std::vector<int> ids;
    for (const std::string& name : path) ids.push_back(AddName(name));
    return ids;
  }
  Field FieldOf(const XmlFieldMap& f) { return {Ids(f.path.elements), f.path.attribute}; }

  // The number of an element name the parser reports; names seen before are
  // known by their pointer.
  int ElementId(const xmlChar* name) {
    for (const auto& [seen, id] : seen_)
      if (seen == name) return id;
    const int id = IdOf(Chars(name));
    if (seen_.size() < kSeenNames) seen_.emplace_back(name, id);
    return id;
  }

  // Whether the open elements from `from` on are exactly `path`.
  bool ChainIs(size_t from, const std::vector<int>& path) const {
    if (chain_.size() - from != path.size()) return false;
    for (size_t i = 0; i < path.size(); ++i)
      if (chain_[from + i] != path[i]) return false;
    return true;
  }

  // An attribute of the current element; namespace declarations count as
  // attributes named by their prefix ("xmlns" for the default one).
  std::string Attribute(const std::string& name, int namespaceCount, const xmlChar** namespaces,
                        int attributeCount, const xmlChar** attributes) const {
    for (int i = 0; i < namespaceCount; ++i) {
      const xmlChar* prefix = namespaces[2 * i];
      if (SameName(prefix ? Chars(prefix) : "xmlns", name))
        return namespaces[2 * i + 1] ? Chars(namespaces[2 * i + 1]) : "";
    }
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar* const* a = attributes + 5 * i;
      if (SameName(Chars(a[0]), name)) return AttributeValue(a[3], a[4]);
    }
    return {};
  }

  // The parser hands an attribute value over as written when it has no
  // reference in it; otherwise the references are still in it ("&#38;" for
  // "&") and are resolved the way the document's own tree resolves them.
  std::string AttributeValue(const xmlChar* begin, const xmlChar* end) const {
    const int length = static_cast<int>(end - begin);
    if (*end != 0) return std::string(Chars(begin), static_cast<size_t>(length));
    xmlNodePtr nodes = xmlStringLenGetNodeList(ctxt_->myDoc, begin, length);
    xmlChar* text = xmlNodeListGetString(ctxt_->myDoc, nodes, 1);
    std::string value = text ? Chars(text) : "";
    xmlFree(text);
    xmlFreeNodeList(nodes);
    return value;
  }

  // The current element, `base` elements below the record or case: takes the
  // attributes mapped to it and starts collecting the text of a field mapped to it.
  void MapElement(size_t base, const std::vector<Field>& fields, XmlFields& target, int namespaceCount,
                  const xmlChar** namespaces, int attributeCount, const xmlChar** attributes) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (!ChainIs(base, fields[i].elements)) continue;
      if (!fields[i].attribute.empty()) {
        target.Value(i) =
            Attribute(fields[i].attribute, namespaceCount, namespaces, attributeCount, attributes);
      } else if (!capture_) {
        capture_ = &target.Value(i);
        capture_->clear();
        captureDepth_ = chain_.size();
      }
    }
  }

  void StartElement(const xmlChar* localName, int namespaceCount, const xmlChar** namespaces,
                    int attributeCount, const xmlChar** attributes) {
    chain_.push_back(ElementId(localName));
    auto map = [&](size_t base, const std::vector<Field>& fields, XmlFields& target) {
      MapElement(base, fields, target, namespaceCount, namespaces, attributeCount, attributes);
    };
    if (recordDepth_ == 0) {
      if (recordFound_ || !ChainIs(0, recordPath_)) return;
      recordFound_ = true;
      recordDepth_ = chain_.size();
      file_.record = XmlFields(recordMap_);
      map(recordDepth_, recordFields_, file_.record);
    } else if (itemDepth_ == 0 && ChainIs(recordDepth_, listPath_)) {
      itemDepth_ = chain_.size();
      item_ = XmlFields(itemMap_);
      map(itemDepth_, itemFields_, item_);
    } else if (itemDepth_ != 0) {
      map(itemDepth_, itemFields_, item_);
    } else {
      map(recordDepth_, recordFields_, file_.record);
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

  static constexpr size_t kSeenNames = 64;

  xmlParserCtxtPtr ctxt_;
  ParserError error_;
  std::shared_ptr<const std::vector<XmlFieldMap>> recordMap_, itemMap_;
  std::vector<std::string> names_;
  std::vector<std::pair<const xmlChar*, int>> seen_;
  std::vector<int> recordPath_, listPath_;
  std::vector<Field> recordFields_, itemFields_;
  std::vector<int> chain_;
  size_t recordDepth_ = 0, itemDepth_ = 0, captureDepth_ = 0;
  bool recordFound_ = false;
  std::string* capture_ = nullptr;
  std::exception_ptr failure_;
  XmlFields item_;
  FssXmlFile file_;
};

// While a file is parsed, the errors that libxml2 raises outside the parser's
// context (the encoding conversion's, and its plain-text complaints) go to
// the walker or nowhere, never to standard error. The handlers are the
// calling thread's own; the former ones come back at the end.
class LibxmlErrorScope {
 public:
  explicit LibxmlErrorScope(Walker& walker)
      : generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, Ignore);
    xmlSetStructuredErrorFunc(&walker, ToWalker);
  }
  ~LibxmlErrorScope() {
    xmlSetGenericErrorFunc(genericContext_, generic_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
  }
  LibxmlErrorScope(const LibxmlErrorScope&) = delete;
  LibxmlErrorScope& operator=(const LibxmlErrorScope&) = delete;

 private:
  static void Ignore(void*, const char*, ...) {}
  static void ToWalker(void* walker, xmlErrorPtr error) { static_cast<Walker*>(walker)->Keep(error); }

  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

// The encoding the file's declaration names, or what the parser takes without one.
std::string DeclaredEncoding(xmlParserCtxtPtr ctxt, bool& declared) {
  declared = ctxt->encoding != nullptr;
  return declared ? Chars(ctxt->encoding) : "UTF-8";
}

}  // namespace

FssXmlFile ReadFssXml(const std::string& path, const FssXmlMapping& mapping) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw FssXmlError("Не удалось открыть файл " + name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FssXmlError("Не удалось открыть файл " + name);

  // The file streams through the parser in blocks; the parser finds the
  // encoding in the XML declaration.
  xmlSAXHandler handler = Walker::Handler();
  std::unique_ptr<xmlParserCtxt, decltype(&FreeParser)> ctxt(
      xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, path.c_str()), FreeParser);
  if (!ctxt) throw FssXmlError("Не удалось открыть файл " + name);
  // No XML_PARSE_NOENT, DTDLOAD or DTDVALID: entities are not expanded from
  // outside and no DTD is fetched; NONET keeps the parser off the network.
  xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  Walker walker(ctxt.get(), mapping);
  const LibxmlErrorScope errorScope(walker);

  std::vector<char> block(kBlockSize);
  int rc = 0;
  while (rc == 0 && in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const int got = static_cast<int>(in.gcount());
    if (got > 0) rc = xmlParseChunk(ctxt.get(), block.data(), got, 0);
  }
  if (rc == 0 && in.bad()) rc = -1;
  if (rc == 0) rc = xmlParseChunk(ctxt.get(), nullptr, 0, 1);

  if (walker.Failure()) std::rethrow_exception(walker.Failure());
  const ParserError& error = walker.Error();
  if (rc != 0 || !ctxt->wellFormed || !error.message.empty()) {
    const int line = error.line ? error.line : xmlSAX2GetLineNumber(ctxt.get());
    if (error.encoding || rc == XML_ERR_INVALID_ENCODING) {
      bool declared = false;
      const std::string encoding = DeclaredEncoding(ctxt.get(), declared);
      throw FssXmlError(
          "Файл " + name + ": строка " + std::to_string(line) + ": байты файла не соответствуют кодировке " +
          encoding +
          (declared ? ", объявленной в его заголовке" : " (кодировка в заголовке файла не объявлена)"));
    }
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
