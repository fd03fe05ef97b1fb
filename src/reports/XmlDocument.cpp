/*
 * Wraps libxml2 for the report code. The constructor parses one part into a tree that the class
 * owns. Free helpers then walk, read and change the element nodes of that tree in place.
 * ChildElement and ChildElements look only at direct children and match element nodes by the name
 * libxml2 stores, skipping text and comments. The attribute readers return std::string and free
 * libxml2's copy, while ToString and ElementText serialise the tree or one node back to text.
 */
#include "reports/XmlDocument.h"

#include <libxml/parser.h>

#include "reports/ReportError.h"

namespace fssreg::reports {

namespace {

// Text, comment and other non-element nodes never match, whatever their name field holds.
bool Named(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

// Takes a string that libxml2 allocated, copies it and frees it; a null pointer, as for an absent
// attribute, becomes an empty string.
std::string TakeXmlString(xmlChar* text) {
  if (!text) return {};
  std::string result(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return result;
}

}  // namespace

XmlDocument::XmlDocument(std::string_view bytes, const std::string& partName)
    : doc_(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), partName.c_str(), nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE)) {
  // A parse that succeeds but has no root element is rejected too, so Root() is non-null right
  // after construction.
  if (!doc_ || !Root()) throw ReportError("часть " + partName + " не является документом XML");
}

std::string XmlDocument::ToString() const {
  xmlChar* text = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc_.get(), &text, &size, "UTF-8");
  std::string result(reinterpret_cast<const char*>(text), size);
  xmlFree(text);
  return result;
}

// Only direct children are searched, not deeper descendants.
xmlNode* ChildElement(const xmlNode* parent, std::string_view name) {
  for (xmlNode* child = parent->children; child; child = child->next)
    if (Named(child, name)) return child;
  return nullptr;
}

std::vector<xmlNode*> ChildElements(const xmlNode* parent, std::string_view name) {
  std::vector<xmlNode*> result;
  for (xmlNode* child = parent->children; child; child = child->next)
    if (Named(child, name)) result.push_back(child);
  return result;
}

std::string Attribute(const xmlNode* node, const char* name) {
  // xmlGetNoNsProp matches only an attribute with no namespace, so a prefixed attribute with the
  // same local name is not returned.
  return TakeXmlString(xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name)));
}

std::string NsAttribute(const xmlNode* node, const char* name, const char* nsHref) {
  return TakeXmlString(
      xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(nsHref)));
}

void SetAttribute(xmlNode* node, const char* name, const std::string& value) {
  xmlSetProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

xmlNode* InsertElement(xmlNode* parent, const char* name, xmlNode* before) {
  // The new element takes the parent's namespace, so it serialises in the same namespace as its
  // siblings.
  xmlNode* node = xmlNewDocNode(parent->doc, parent->ns, reinterpret_cast<const xmlChar*>(name), nullptr);
  if (before) return xmlAddPrevSibling(before, node);
  return xmlAddChild(parent, node);
}

std::string ElementText(xmlNode* node) {
  std::unique_ptr<xmlBuffer, void (*)(xmlBuffer*)> buffer(xmlBufferCreate(), xmlBufferFree);
  // Level 0 with formatting off dumps the node as it stands, with no added indentation, so two
  // elements give equal text only when their serialised content is identical.
  xmlNodeDump(buffer.get(), node->doc, node, 0, 0);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     xmlBufferLength(buffer.get()));
}

}  // namespace fssreg::reports
