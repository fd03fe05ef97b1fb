/*
 * Reads the mapping file fss.xtr with libxml2 into an FssXmlMapping. The last record element under
 * the document's root gives the record's path and fields, and the last list element inside that
 * record gives the case path and the case fields. Each path text is split on '/', blank segments
 * are dropped, and only a field's path may end in an '@' attribute segment. Every structural fault
 * throws FssXmlError through Refuse, which names only the file's base name.
 */
#include "tfoms/FssXmlMapping.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <memory>

#include "tfoms/FssXmlError.h"
#include "util/Text.h"

namespace fssreg {

namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
  throw FssXmlError("Некорректный файл " + FileName(path) + ": " + what);
}

// Trims the value, so a missing attribute and a blank one both come back empty and callers cannot
// tell them apart.
std::string Attribute(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return Trim(text);
}

bool IsElement(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && EqualsIgnoreCase(reinterpret_cast<const char*>(node->name), name);
}

XmlPath ParsePath(const std::string& file, const std::string& text, bool attributeAllowed) {
  XmlPath path;
  for (const std::string& part : Split(text, '/')) {
    const std::string segment = Trim(part);
    if (segment.empty()) continue;
    // Once an attribute is set, any further segment is refused: "a/@b/c" fails when it reaches
    // "c".
    if (!path.attribute.empty()) Refuse(file, "атрибут не последний в пути \"" + text + "\"");
    if (segment[0] == '@') {
      // Refuses a lone "@", and any attribute at all in the element-only paths of record and list.
      if (!attributeAllowed || segment.size() == 1) Refuse(file, "недопустимый путь \"" + text + "\"");
      path.attribute = segment.substr(1);
    } else {
      path.elements.push_back(segment);
    }
  }
  // A path such as " / " or an absent path attribute leaves nothing and is refused.
  if (path.elements.empty() && path.attribute.empty()) Refuse(file, "пустой путь \"" + text + "\"");
  return path;
}

std::vector<std::string> ParseElementPath(const std::string& file, xmlNode* node) {
  return ParsePath(file, Attribute(node, "path"), false).elements;
}

XmlFieldMap ParseField(const std::string& file, xmlNode* node) {
  XmlFieldMap field{Attribute(node, "name"), {}};
  if (field.name.empty()) Refuse(file, "у поля нет имени");
  field.path = ParsePath(file, Attribute(node, "path"), true);
  return field;
}

}  // namespace

FssXmlMapping FssXmlMapping::Load(const std::string& path) {
  // NOERROR and NOWARNING keep libxml2 silent, so a failure is reported only from the context's
  // last error below.
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) throw FssXmlError("Не удалось прочитать файл " + FileName(path));
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlCtxtReadFile(ctxt.get(), path.c_str(), nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!doc) {
    const xmlError* error = xmlCtxtGetLastError(ctxt.get());
    // Without a line number the message cannot point anywhere, so only the file is named.
    if (!error || error->line == 0) throw FssXmlError("Не удалось прочитать файл " + FileName(path));
    throw FssXmlError("Ошибка в файле " + FileName(path) + ", строка " + std::to_string(error->line) + ": " +
                      Trim(error->message ? error->message : ""));
  }

  FssXmlMapping mapping;
  xmlNode* record = nullptr;
  // Each match overwrites the previous one, so a later record element wins; the same holds for
  // list below.
  for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next)
    if (IsElement(n, "record")) record = n;
  if (!record) Refuse(path, "нет элемента record");
  mapping.recordPath = ParseElementPath(path, record);

  xmlNode* list = nullptr;
  for (xmlNode* n = record->children; n; n = n->next) {
    if (IsElement(n, "field")) mapping.recordFields.push_back(ParseField(path, n));
    if (IsElement(n, "list")) list = n;
  }
  if (!list) Refuse(path, "нет элемента list");
  // The list's name may be empty; only its path is required.
  mapping.listName = Attribute(list, "name");
  mapping.listPath = ParseElementPath(path, list);
  for (xmlNode* n = list->children; n; n = n->next)
    if (IsElement(n, "field")) mapping.itemFields.push_back(ParseField(path, n));
  return mapping;
}

bool FssXmlMapping::HasItemField(std::string_view name) const {
  for (const XmlFieldMap& field : itemFields)
    if (EqualsIgnoreCase(field.name, name)) return true;
  return false;
}

}  // namespace fssreg
