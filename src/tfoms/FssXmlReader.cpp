#include "tfoms/FssXmlReader.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tfoms/FssXmlError.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// The file goes to the parser in blocks of this size.
constexpr size_t kBlockSize = 64 * 1024;
// The longest element name a message repeats whole.
constexpr size_t kShownNameBytes = 40;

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
  // The file ended inside an element: libxml2 words it as "Extra content at
  // the end of the document", which misleads about a file cut short.
  bool cutShort = false;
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
// same pointer for the same name). Cases go to the list it is given, or are
// only counted while it has none.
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
  // declarations) with the element and text events taken over, and comments
  // and processing instructions dropped rather than kept in the document.
  static xmlSAXHandler Handler() {
    xmlSAXHandler handler;
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = OnStart;
    handler.endElementNs = OnEnd;
    handler.characters = OnText;
    handler.ignorableWhitespace = OnText;
    handler.cdataBlock = OnText;
    handler.reference = nullptr;
    handler.comment = nullptr;
    handler.processingInstruction = nullptr;
    handler.serror = KeepFirstError;
    return handler;
  }

  // Where the cases go from now on; nullptr: they are only counted.
  void KeepCasesIn(std::vector<XmlFields>* cases) { cases_ = cases; }
  size_t CasesSeen() const { return casesSeen_; }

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
      error_.cutShort = error->code == XML_ERR_DOCUMENT_END && ctxt_->nameNr > 0;
    });
  }
  // What a walker's event threw, if anything (the parser stopped there).
  std::exception_ptr Failure() const { return failure_; }
  bool RecordFound() const { return recordFound_; }
  const XmlFields& Record() const { return record_; }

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
    if (w && w->capture_)
      w->Guarded([&] {
        w->capture_->Append(std::string_view(Chars(text), static_cast<size_t>(length)),
                            FssXmlReader::kMaxKeptChars);
      });
  }

  int IdOf(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
      if (SameXmlName(names_[i], name)) return static_cast<int>(i);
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
      if (SameXmlName(prefix ? Chars(prefix) : "xmlns", name))
        return namespaces[2 * i + 1] ? Chars(namespaces[2 * i + 1]) : "";
    }
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar* const* a = attributes + 5 * i;
      if (SameXmlName(Chars(a[0]), name)) return AttributeValue(a[3], a[4]);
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
        XmlValue& value = target.Value(i);
        value = XmlValue();
        value.Append(Attribute(fields[i].attribute, namespaceCount, namespaces, attributeCount, attributes),
                     FssXmlReader::kMaxKeptChars);
      } else if (!capture_) {
        capture_ = &target.Value(i);
        *capture_ = XmlValue();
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
      record_ = XmlFields(recordMap_);
      map(recordDepth_, recordFields_, record_);
    } else if (itemDepth_ == 0 && ChainIs(recordDepth_, listPath_)) {
      itemDepth_ = chain_.size();
      keepingItem_ = cases_ != nullptr;
      if (!keepingItem_) return;
      item_ = XmlFields(itemMap_);
      map(itemDepth_, itemFields_, item_);
    } else if (itemDepth_ != 0) {
      if (keepingItem_) map(itemDepth_, itemFields_, item_);
    } else {
      map(recordDepth_, recordFields_, record_);
    }
  }

  void EndElement() {
    if (capture_ && chain_.size() == captureDepth_) capture_ = nullptr;
    if (chain_.size() == itemDepth_) {
      if (keepingItem_ && cases_) cases_->push_back(std::move(item_));
      ++casesSeen_;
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
  bool keepingItem_ = false;
  XmlValue* capture_ = nullptr;
  std::exception_ptr failure_;
  XmlFields record_;
  XmlFields item_;
  std::vector<XmlFields>* cases_ = nullptr;
  size_t casesSeen_ = 0;
};

// While a block of the file is parsed, the errors that libxml2 raises outside
// the parser's context (the encoding conversion's, and its plain-text
// complaints) go to the walker or nowhere, never to standard error. The
// handlers are the calling thread's own; the former ones come back at the end.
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

// The push parser over the file and its walker: feeds the file block by block
// and turns what went wrong into the reader's errors.
class FssXmlReader::Parser {
 public:
  Parser(const std::string& path, const FssXmlMapping& mapping)
      : name_(std::filesystem::path(path).filename().string()),
        recordPath_(mapping.recordPath),
        handler_(Walker::Handler()),
        ctxt_(nullptr, FreeParser) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw FssXmlError("Не удалось открыть файл " + name_);
    in_.open(path, std::ios::binary);
    if (!in_) throw FssXmlError("Не удалось открыть файл " + name_);
    // The parser finds the encoding in the XML declaration.
    ctxt_.reset(xmlCreatePushParserCtxt(&handler_, nullptr, nullptr, 0, path.c_str()));
    if (!ctxt_) throw FssXmlError("Не удалось открыть файл " + name_);
    // No XML_PARSE_NOENT, DTDLOAD or DTDVALID: entities are not expanded from
    // outside and no DTD is fetched; NONET keeps the parser off the network.
    xmlCtxtUseOptions(ctxt_.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    walker_.emplace(ctxt_.get(), mapping);
  }

  Walker& Events() { return *walker_; }

  // Feeds blocks of the file until `enough` holds or the file has ended.
  template <class Enough>
  void Feed(Enough&& enough) {
    const LibxmlErrorScope errorScope(*walker_);
    while (!ended_ && !enough()) {
      in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
      const int got = static_cast<int>(in_.gcount());
      int rc = got > 0 ? xmlParseChunk(ctxt_.get(), block_.data(), got, 0) : 0;
      if (rc == 0 && in_.bad()) rc = -1;
      if (rc == 0 && !in_) {
        rc = xmlParseChunk(ctxt_.get(), nullptr, 0, 1);
        ended_ = true;
      }
      Check(rc);
    }
  }

 private:
  // The document's element, as "<FSS>": its first 40 bytes when its name is longer.
  std::string RootElement() const {
    std::string name =
        ctxt_->nameNr > 0 && ctxt_->nameTab[0] ? reinterpret_cast<const char*>(ctxt_->nameTab[0]) : "";
    if (name.size() > kShownNameBytes) {
      size_t cut = kShownNameBytes;
      while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a letter
      name = name.substr(0, cut) + "…";
    }
    return "<" + name + ">";
  }

  // Throws what went wrong in the last block; at the end, a file without its record.
  void Check(int rc) {
    if (walker_->Failure()) std::rethrow_exception(walker_->Failure());
    const ParserError& error = walker_->Error();
    if (rc != 0 || !ctxt_->wellFormed || !error.message.empty()) {
      const int line = error.line ? error.line : xmlSAX2GetLineNumber(ctxt_.get());
      if (error.encoding || rc == XML_ERR_INVALID_ENCODING) {
        bool declared = false;
        const std::string encoding = DeclaredEncoding(ctxt_.get(), declared);
        throw FssXmlError(
            "Файл " + name_ + ": строка " + std::to_string(line) +
            ": байты файла не соответствуют кодировке " + encoding +
            (declared ? ", объявленной в его заголовке" : " (кодировка в заголовке файла не объявлена)"));
      }
      if (error.cutShort)
        throw FssXmlError("Ошибка в файле " + name_ + ", строка " + std::to_string(line) +
                          ": файл обрывается, не закрыт элемент " + RootElement());
      throw FssXmlError("Ошибка в файле " + name_ + ", строка " + std::to_string(line) + ": " +
                        (error.message.empty() ? std::string("файл прочитан не до конца") : error.message));
    }
    if (ended_ && !walker_->RecordFound()) {
      std::string element;
      for (const std::string& e : recordPath_) element += (element.empty() ? "" : "/") + e;
      throw FssXmlError("В файле " + name_ + " нет элемента " + element);
    }
  }

  std::string name_;
  std::vector<std::string> recordPath_;
  std::ifstream in_;
  xmlSAXHandler handler_;
  std::unique_ptr<xmlParserCtxt, decltype(&FreeParser)> ctxt_;
  std::optional<Walker> walker_;
  std::vector<char> block_ = std::vector<char>(kBlockSize);
  bool ended_ = false;
};

FssXmlReader::FssXmlReader(const std::string& path, const FssXmlMapping& mapping)
    : parser_(std::make_unique<Parser>(path, mapping)) {}

FssXmlReader::~FssXmlReader() = default;

bool FssXmlReader::ReadCases(std::vector<XmlFields>& cases, size_t count) {
  cases.clear();
  Walker& walker = parser_->Events();
  walker.KeepCasesIn(&cases);
  try {
    parser_->Feed([&] { return cases.size() >= count; });
  } catch (...) {
    walker.KeepCasesIn(nullptr);
    throw;
  }
  walker.KeepCasesIn(nullptr);
  return !cases.empty();
}

size_t FssXmlReader::CountCases() {
  Walker& walker = parser_->Events();
  const size_t before = walker.CasesSeen();
  parser_->Feed([] { return false; });
  return walker.CasesSeen() - before;
}

const XmlFields& FssXmlReader::Record() const { return parser_->Events().Record(); }

}  // namespace fssreg
