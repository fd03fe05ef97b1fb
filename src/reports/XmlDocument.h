#pragma once
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fssreg::reports {

// One XML part of a workbook package parsed into a libxml2 tree, owned here.
// Parsing never reads the network or an external entity. Element names are
// matched by their local name: a package's parts each use one namespace.
class XmlDocument {
 public:
  // Parses `bytes`; ReportError naming `partName` when the text is not
  // well-formed XML or has no root element.
  XmlDocument(std::string_view bytes, const std::string& partName);

  xmlNode* Root() const { return xmlDocGetRootElement(doc_.get()); }
  // The document as text, with its XML declaration.
  std::string ToString() const;

 private:
  struct Freer {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
  };
  std::unique_ptr<xmlDoc, Freer> doc_;
};

// The first child element of `parent` named `name`, or nullptr.
xmlNode* ChildElement(const xmlNode* parent, std::string_view name);
// Every child element of `parent` named `name`, in order.
std::vector<xmlNode*> ChildElements(const xmlNode* parent, std::string_view name);
// The value of attribute `name` (without a namespace prefix), empty when absent.
std::string Attribute(const xmlNode* node, const char* name);
// The value of the attribute `name` in namespace `nsHref`, empty when absent.
std::string NsAttribute(const xmlNode* node, const char* name, const char* nsHref);
void SetAttribute(xmlNode* node, const char* name, const std::string& value);
// A new element `name` in the namespace of `parent`, inserted before `before`
// (a child of `parent`) or appended when `before` is nullptr.
xmlNode* InsertElement(xmlNode* parent, const char* name, xmlNode* before);
// The element serialised as text: a key that tells equal elements apart.
std::string ElementText(xmlNode* node);

}  // namespace fssreg::reports
