/*
 * Derives new cell formats by editing a workbook's styles part in place. The constructor finds the
 * font, border and cell-format lists and indexes every entry by its serialized XML. Each With*
 * call copies an existing cell format, changes one aspect and interns the result, so identical
 * formats share one index. Results are also cached by source format, kind of change and argument.
 * The shown code only appends entries, so indexes handed out stay valid.
 */
#include "reports/CellStyles.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "reports/ReportError.h"

namespace fssreg::reports {

namespace {

// Built-in number format ids every spreadsheet program knows.
constexpr int kGeneralFormatId = 0;
constexpr int kTwoDecimalsFormatId = 2;  // "0.00"
// Ids from here on are free for a workbook's own formats.
constexpr int kFirstCustomFormatId = 164;
constexpr const char* kDateFormatCode = "dd.mm.yyyy";

// The order of a border's lines in the styles part.
constexpr std::array<const char*, 7> kBorderLineOrder = {"left",     "right",    "top",       "bottom",
                                                         "diagonal", "vertical", "horizontal"};

// An absent or non-numeric attribute gives def. std::stoi also accepts leading digits, so "12x"
// reads as 12.
int IntAttribute(const xmlNode* node, const char* name, int def) {
  const std::string text = Attribute(node, name);
  if (text.empty()) return def;
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return def;
  }
}

// Each child is unlinked before it is freed, so the parent never keeps a pointer to freed memory.
void RemoveChildren(xmlNode* node) {
  while (node->children) {
    xmlNode* child = node->children;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
}

void UnsetAttribute(xmlNode* node, const char* name) {
  xmlUnsetProp(node, reinterpret_cast<const xmlChar*>(name));
}

// The line `name` of a border element, made in its place when missing.
xmlNode* BorderLine(xmlNode* border, const char* name) {
  if (xmlNode* line = ChildElement(border, name)) return line;
  // The new line is inserted before the first later line that exists, so the schema's order holds.
  // Adding "top" to a border holding left, right and bottom places it before bottom; with no later
  // line it is appended.
  const auto at = std::find_if(kBorderLineOrder.begin(), kBorderLineOrder.end(),
                               [&](const char* n) { return std::strcmp(n, name) == 0; });
  for (auto later = at + 1; later != kBorderLineOrder.end(); ++later)
    if (xmlNode* next = ChildElement(border, *later)) return InsertElement(border, name, next);
  return InsertElement(border, name, nullptr);
}

}  // namespace

CellStyles::CellStyles(const std::string& xml, const std::string& partName) : doc_(xml, partName) {
  xmlNode* root = doc_.Root();
  fontList_ = ChildElement(root, "fonts");
  borderList_ = ChildElement(root, "borders");
  xfList_ = ChildElement(root, "cellXfs");
  if (!fontList_ || !borderList_ || !xfList_)
    throw ReportError("в части " + partName + " нет списков шрифтов, границ и форматов ячеек");
  auto load = [](xmlNode* list, const char* name, std::vector<xmlNode*>& nodes,
                 std::unordered_map<std::string, int>& index) {
    nodes = ChildElements(list, name);
    // emplace keeps the first index for duplicate text, so a duplicated entry maps to the earliest
    // copy.
    for (size_t i = 0; i < nodes.size(); ++i) index.emplace(ElementText(nodes[i]), static_cast<int>(i));
  };
  load(fontList_, "font", fonts_, fontIndex_);
  load(borderList_, "border", borders_, borderIndex_);
  load(xfList_, "xf", xfs_, xfIndex_);
  // The lists must not be empty, because a format, font or border id that is out of range falls
  // back to entry 0.
  if (fonts_.empty() || borders_.empty() || xfs_.empty())
    throw ReportError("в части " + partName + " пустой список шрифтов, границ или форматов ячеек");
}

int CellStyles::Intern(xmlNode* list, std::vector<xmlNode*>& nodes,
                       std::unordered_map<std::string, int>& index, xmlNode* node) {
  // When an identical entry exists, the new node is freed and the existing index returned. The
  // caller must not use node after this call. Otherwise the node is appended, and the list's count
  // attribute is kept equal to the number of entries.
  const auto [it, added] = index.emplace(ElementText(node), static_cast<int>(nodes.size()));
  if (!added) {
    xmlFreeNode(node);
    return it->second;
  }
  xmlAddChild(list, node);
  nodes.push_back(node);
  SetAttribute(list, "count", std::to_string(nodes.size()));
  return it->second;
}

template <typename Edit>
int CellStyles::Derive(int xf, Change change, unsigned argument, Edit edit) {
  // An out-of-range source format falls back to format 0.
  if (xf < 0 || xf >= Count()) xf = 0;
  // The source format takes the high 32 bits, the change bits 24 to 31, and the argument the low
  // 24 bits. Arguments must stay below 2^24 so that two requests never share a key.
  const uint64_t key = (static_cast<uint64_t>(xf) << 32) | (static_cast<uint64_t>(change) << 24) | argument;
  if (const auto found = derived_.find(key); found != derived_.end()) return found->second;
  xmlNode* copy = xmlDocCopyNode(xfs_[xf], xfs_[xf]->doc, 1);
  edit(copy);
  // The edited copy may equal a format already present. For example, asking for bold on a format
  // that already has <b/> and applyFont="1" returns that same format's index.
  const int result = Intern(xfList_, xfs_, xfIndex_, copy);
  derived_.emplace(key, result);
  return result;
}

int CellStyles::WithBold(int xf) {
  return Derive(xf, Change::Bold, 0, [this](xmlNode* copy) {
    // A format with no fontId uses font 0, as does one with an out-of-range id.
    int fontId = IntAttribute(copy, "fontId", 0);
    if (fontId < 0 || fontId >= static_cast<int>(fonts_.size())) fontId = 0;
    xmlNode* font = xmlDocCopyNode(fonts_[fontId], fonts_[fontId]->doc, 1);
    if (xmlNode* bold = ChildElement(font, "b")) {
      // An existing <b> may carry val="0", which turns bold off; without val, <b> means bold.
      UnsetAttribute(bold, "val");
    } else {
      InsertElement(font, "b", font->children);
    }
    // The font is interned first, so the derived cell format points at a shared font entry.
    SetAttribute(copy, "fontId", std::to_string(Intern(fontList_, fonts_, fontIndex_, font)));
    SetAttribute(copy, "applyFont", "1");
  });
}

int CellStyles::WithBorders(int xf, unsigned edges) {
  return Derive(xf, Change::Borders, edges, [this, edges](xmlNode* copy) {
    int borderId = IntAttribute(copy, "borderId", 0);
    if (borderId < 0 || borderId >= static_cast<int>(borders_.size())) borderId = 0;
    xmlNode* border = xmlDocCopyNode(borders_[borderId], borders_[borderId]->doc, 1);
    const std::array<std::pair<unsigned, const char*>, 4> lines = {
        {{kEdgeLeft, "left"}, {kEdgeRight, "right"}, {kEdgeTop, "top"}, {kEdgeBottom, "bottom"}}};
    for (const auto& [bit, name] : lines) {
      // edges is a bit mask: each set bit gets a thin line with automatic colour. Bits that are
      // clear leave the source border's line unchanged.
      if (!(edges & bit)) continue;
      xmlNode* line = BorderLine(border, name);
      SetAttribute(line, "style", "thin");
      // Old children such as a previous color are removed, so the line ends up with exactly one
      // color element.
      RemoveChildren(line);
      SetAttribute(InsertElement(line, "color", nullptr), "auto", "1");
    }
    SetAttribute(copy, "borderId", std::to_string(Intern(borderList_, borders_, borderIndex_, border)));
    SetAttribute(copy, "applyBorder", "1");
  });
}

int CellStyles::WithNumberFormat(int xf, NumberFormat format) {
  // The resolved id, not the enum, is the cache argument, so Money and General map to the built-in
  // ids 2 and 0.
  const int id = format == NumberFormat::Money  ? kTwoDecimalsFormatId
                 : format == NumberFormat::Date ? DateFormatId()
                                                : kGeneralFormatId;
  return Derive(xf, Change::NumberFormat, static_cast<unsigned>(id), [id](xmlNode* copy) {
    SetAttribute(copy, "numFmtId", std::to_string(id));
    SetAttribute(copy, "applyNumberFormat", "1");
  });
}

// The date format is looked up at most once. An existing numFmt with the same code is reused.
// Otherwise the new id is one above the highest id present, and at least 164: with 164 and 165
// present it is 166, and with none it is 164.
int CellStyles::DateFormatId() {
  if (dateFormatId_ >= 0) return dateFormatId_;
  xmlNode* root = doc_.Root();
  xmlNode* list = ChildElement(root, "numFmts");
  // A new numFmts list is placed as the first child of the root.
  if (!list) list = InsertElement(root, "numFmts", root->children);
  int lastId = kFirstCustomFormatId - 1;
  for (xmlNode* format : ChildElements(list, "numFmt")) {
    const int id = IntAttribute(format, "numFmtId", -1);
    if (Attribute(format, "formatCode") == kDateFormatCode) return dateFormatId_ = id;
    lastId = std::max(lastId, id);
  }
  dateFormatId_ = lastId + 1;
  xmlNode* format = InsertElement(list, "numFmt", nullptr);
  SetAttribute(format, "numFmtId", std::to_string(dateFormatId_));
  SetAttribute(format, "formatCode", kDateFormatCode);
  // The count is recounted from the list, which stays correct even if the existing count attribute
  // was absent.
  SetAttribute(list, "count", std::to_string(ChildElements(list, "numFmt").size()));
  return dateFormatId_;
}

bool CellStyles::Wraps(int xf) const {
  if (xf < 0 || xf >= Count()) xf = 0;
  // wraps_ caches one entry per format: -1 for unread, 0 or 1 once read. It grows when formats
  // have been added since the last call.
  if (static_cast<int>(wraps_.size()) < Count()) wraps_.resize(Count(), -1);
  if (wraps_[xf] < 0) {
    const xmlNode* alignment = ChildElement(xfs_[xf], "alignment");
    const std::string wrap = alignment ? Attribute(alignment, "wrapText") : "";
    wraps_[xf] = wrap == "1" || wrap == "true";
  }
  return wraps_[xf] == 1;
}

xmlNode* CellStyles::Alignment(xmlNode* xf) {
  if (xmlNode* alignment = ChildElement(xf, "alignment")) return alignment;
  return InsertElement(xf, "alignment", xf->children);  // the first element of a cell format
}

int CellStyles::WithHorizontal(int xf, HorizontalAlignment alignment) {
  // kNames is indexed by the enum's value, so its order must follow HorizontalAlignment.
  static constexpr const char* kNames[] = {"general", "left", "center", "right"};
  return Derive(xf, Change::Horizontal, static_cast<unsigned>(alignment), [alignment](xmlNode* copy) {
    xmlNode* node = Alignment(copy);
    if (alignment == HorizontalAlignment::General) {
      // General is written by removing the attribute, since an absent horizontal means general
      // alignment.
      UnsetAttribute(node, "horizontal");
    } else {
      SetAttribute(node, "horizontal", kNames[static_cast<int>(alignment)]);
    }
    SetAttribute(copy, "applyAlignment", "1");
  });
}

int CellStyles::WithWrap(int xf, bool wrap) {
  return Derive(xf, Change::Wrap, wrap ? 1 : 0, [wrap](xmlNode* copy) {
    xmlNode* node = Alignment(copy);
    if (wrap) {
      SetAttribute(node, "wrapText", "1");
    } else {
      // Turning wrap off removes the attribute rather than writing "0"; Wraps reads an absent
      // attribute as no wrap.
      UnsetAttribute(node, "wrapText");
    }
    SetAttribute(copy, "applyAlignment", "1");
  });
}

}  // namespace fssreg::reports
