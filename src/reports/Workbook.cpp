/*
 * Opens a spreadsheet package as a new workbook and saves it once filled. Load follows the
 * package's relationships to reach the workbook part, its relationships part, the first worksheet,
 * the styles and the shared strings. It adds a shared strings part when the template has none and
 * drops any calculation chain. It then writes the changed workbook, relationships and content
 * types parts back into the package straight away. After that, only the worksheet, styles and
 * strings objects hold pending changes, and Save serialises those three into the package before
 * writing it out.
 */
#include "reports/Workbook.h"

#include <vector>

#include "reports/ReportError.h"
#include "reports/XmlDocument.h"

namespace fssreg::reports {

namespace {

// Fixed part names that every Office Open XML package has at its root.
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kPackageRelsPart = "_rels/.rels";
constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Relationship types, by their last path segment.
constexpr const char* kOfficeDocumentRel = "/officeDocument";
constexpr const char* kStylesRel = "/styles";
constexpr const char* kSharedStringsRel = "/sharedStrings";
constexpr const char* kCalcChainRel = "/calcChain";
// Lookups compare only the end of a relationship type, but a relationship written here needs the
// full type URI.
constexpr const char* kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
// Content types.
constexpr const char* kWorkbookContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
// The content type the Override for a newly created shared strings part gets.
constexpr const char* kSharedStringsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// True when `text` ends with `tail`; an empty tail always matches, and a tail longer than the text
// never does.
bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The folder of a part, with its trailing slash ("xl/" for "xl/workbook.xml").
std::string FolderOf(const std::string& part) {
  // A part at the package root has no slash, so its folder is the empty string.
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships part of `part` ("xl/_rels/workbook.xml.rels").
std::string RelsPartOf(const std::string& part) {
  // For "xl/workbook.xml" this gives "xl/" + "_rels/" + "workbook.xml" + ".rels"; a root part
  // "book.xml" gives "_rels/book.xml.rels".
  return FolderOf(part) + "_rels/" + part.substr(FolderOf(part).size()) + ".rels";
}

// The part a relationship target names, seen from `folder`: "/x" from the root, "../" a level up.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
  // Worked example: folder "xl/" and target "../docProps/app.xml" give the path
  // "xl/../docProps/app.xml", whose segments reduce to "docProps/app.xml"; the target
  // "/xl/styles.xml" gives "xl/styles.xml".
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> segments;
  size_t start = 0;
  // The loop runs while start <= size so that the last segment, which has no slash after it, is
  // still taken; empty segments from doubled or trailing slashes are skipped.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    // A ".." that would climb above the package root is dropped rather than rejected.
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string resolved;
  // Joins the kept segments with single slashes, so the result never starts with one, matching how
  // ZipPackage parts are named here.
  for (const auto& segment : segments) resolved += (resolved.empty() ? "" : "/") + segment;
  return resolved;
}

// The relationship of `rels` whose type ends with `typeTail`, or nullptr.
xmlNode* FindRelationship(const XmlDocument& rels, std::string_view typeTail) {
  // The first matching relationship in document order wins.
  for (xmlNode* rel : ChildElements(rels.Root(), "Relationship"))
    if (EndsWith(Attribute(rel, "Type"), typeTail)) return rel;
  return nullptr;
}

// The Override of the content types for `part`, made when missing.
xmlNode* ContentTypeOverride(XmlDocument& types, const std::string& part) {
  // Override part names are absolute, so the package-relative name gets a leading slash.
  const std::string name = "/" + part;
  for (xmlNode* node : ChildElements(types.Root(), "Override"))
    if (Attribute(node, "PartName") == name) return node;
  // A new Override has only its PartName; each caller sets its ContentType right after.
  xmlNode* node = InsertElement(types.Root(), "Override", nullptr);
  SetAttribute(node, "PartName", name);
  return node;
}

// Removes every Override for the part, not only the first.
void RemoveContentTypeOverride(XmlDocument& types, const std::string& part) {
  for (xmlNode* node : ChildElements(types.Root(), "Override")) {
    if (Attribute(node, "PartName") == "/" + part) {
      xmlUnlinkNode(node);
      xmlFreeNode(node);
    }
  }
}

// A relationship id the part's relationships do not use yet.
std::string FreeRelationshipId(const XmlDocument& rels) {
  // Picks the lowest free number, e.g. with rId1 and rId2 taken it returns "rId3"; the loop ends
  // because the relationships are finite.
  for (int n = 1;; ++n) {
    const std::string id = "rId" + std::to_string(n);
    bool used = false;
    for (xmlNode* rel : ChildElements(rels.Root(), "Relationship")) used = used || Attribute(rel, "Id") == id;
    if (!used) return id;
  }
}

// Asks every program that opens the workbook to compute its formulas: the
// workbook holds formulas without their results.
void RequestFullCalculation(XmlDocument& workbook) {
  xmlNode* root = workbook.Root();
  // Sets fullCalcOnLoad on the existing calcPr when there is one, and creates calcPr only when it
  // is missing.
  xmlNode* calcPr = ChildElement(root, "calcPr");
  if (!calcPr) {
    // It follows the sheets and the defined names.
    xmlNode* after = ChildElement(root, "definedNames");
    if (!after) after = ChildElement(root, "sheets");
    // Inserted right after definedNames when present, else right after sheets.
    calcPr = InsertElement(root, "calcPr", after ? after->next : nullptr);
  }
  SetAttribute(calcPr, "fullCalcOnLoad", "1");
}

}  // namespace

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

// When Load throws, the partly loaded local workbook is discarded, so callers never receive a
// half-loaded workbook.
Workbook Workbook::FromTemplate(const std::string& path) {
  Workbook workbook;
  workbook.package_ = ZipPackage::Read(path);
  workbook.Load();
  return workbook;
}

// The order is fixed: the worksheet refers to styles_ and strings_, so both must exist before it
// is built, and the three XML parts edited here are written back only at the end.
void Workbook::Load() {
  if (!package_.Has(kContentTypesPart) || !package_.Has(kPackageRelsPart))
    throw ReportError("это не книга Office Open XML (нет описания частей)");
  XmlDocument types(package_.Part(kContentTypesPart), kContentTypesPart);

  const XmlDocument packageRels(package_.Part(kPackageRelsPart), kPackageRelsPart);
  const xmlNode* officeDocument = FindRelationship(packageRels, kOfficeDocumentRel);
  if (!officeDocument) throw ReportError("в шаблоне нет книги");
  // The package relationships sit at the root, so the target resolves from an empty folder.
  workbookPart_ = ResolveTarget("", Attribute(officeDocument, "Target"));
  if (!package_.Has(workbookPart_)) throw ReportError("в шаблоне нет книги " + workbookPart_);
  XmlDocument workbook(package_.Part(workbookPart_), workbookPart_);

  const std::string relsPart = RelsPartOf(workbookPart_);
  if (!package_.Has(relsPart)) throw ReportError("в шаблоне нет связей книги " + relsPart);
  XmlDocument rels(package_.Part(relsPart), relsPart);
  const std::string folder = FolderOf(workbookPart_);

  // Only the first sheet element of the sheets list is used; its relationship id links it to its
  // part.
  const xmlNode* sheets = ChildElement(workbook.Root(), "sheets");
  const xmlNode* firstSheet = sheets ? ChildElement(sheets, "sheet") : nullptr;
  if (!firstSheet) throw ReportError("в шаблоне нет листа");
  const std::string sheetId = NsAttribute(firstSheet, "id", kRelationshipsNs);
  // Every relationship is checked; when several share the id, the last one wins.
  for (xmlNode* rel : ChildElements(rels.Root(), "Relationship"))
    if (Attribute(rel, "Id") == sheetId) sheetPart_ = ResolveTarget(folder, Attribute(rel, "Target"));
  if (sheetPart_.empty() || !package_.Has(sheetPart_)) throw ReportError("в шаблоне нет листа");

  const xmlNode* stylesRel = FindRelationship(rels, kStylesRel);
  if (!stylesRel) throw ReportError("в шаблоне нет таблицы стилей");
  stylesPart_ = ResolveTarget(folder, Attribute(stylesRel, "Target"));
  // A styles part is required, since every format change goes through CellStyles.
  styles_ = std::make_unique<CellStyles>(package_.Part(stylesPart_), stylesPart_);

  // The shared strings start empty when the template has none, and the strings the reports add go
  // into a part created here.
  strings_ = std::make_unique<SharedStrings>();
  if (const xmlNode* stringsRel = FindRelationship(rels, kSharedStringsRel)) {
    stringsPart_ = ResolveTarget(folder, Attribute(stringsRel, "Target"));
    strings_->Load(package_.Part(stringsPart_), stringsPart_);
  } else {
    // This part does not exist in the package yet; Save writes it through SetPart.
    stringsPart_ = folder + "sharedStrings.xml";
    xmlNode* rel = InsertElement(rels.Root(), "Relationship", nullptr);
    SetAttribute(rel, "Id", FreeRelationshipId(rels));
    SetAttribute(rel, "Type", kSharedStringsType);
    SetAttribute(rel, "Target", "sharedStrings.xml");
    // Registers the new part's content type, so that the package declares every part it contains.
    SetAttribute(ContentTypeOverride(types, stringsPart_), "ContentType", kSharedStringsContentType);
  }

  // A template's calculation chain names cells the reports change: it goes, and is rebuilt by the reader.
  if (xmlNode* calcChain = FindRelationship(rels, kCalcChainRel)) {
    // The calculation chain part, its content type Override and its relationship are all removed,
    // so nothing points to a missing part.
    const std::string part = ResolveTarget(folder, Attribute(calcChain, "Target"));
    package_.RemovePart(part);
    RemoveContentTypeOverride(types, part);
    xmlUnlinkNode(calcChain);
    xmlFreeNode(calcChain);
  }

  // Built only after the calculation chain is dropped and the strings exist, because it keeps
  // references to styles_ and strings_.
  sheet_ = std::make_unique<Worksheet>(package_.Part(sheetPart_), sheetPart_, *styles_, *strings_);

  RequestFullCalculation(workbook);
  // Gives the workbook part the ordinary workbook content type, so a template (.xltx) is saved as
  // a workbook (.xlsx).
  SetAttribute(ContentTypeOverride(types, workbookPart_), "ContentType", kWorkbookContentType);
  // These three parts are final here: later changes touch only the worksheet, styles and strings.
  package_.SetPart(workbookPart_, workbook.ToString());
  package_.SetPart(relsPart, rels.ToString());
  package_.SetPart(kContentTypesPart, types.ToString());
}

void Workbook::Save(const std::string& path) {
  // The worksheet is serialised before the styles and strings, since all three are the in-memory
  // objects that took the reports' changes.
  package_.SetPart(sheetPart_, sheet_->ToXml());
  package_.SetPart(stylesPart_, styles_->ToXml());
  package_.SetPart(stringsPart_, strings_->ToXml());
  package_.Write(path);
}

}  // namespace fssreg::reports
