#include "tfoms/XmlFields.h"

#include <cctype>
#include <stdexcept>

#include "util/Text.h"

namespace fssreg {

namespace {

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

// The two cases of the cp1251 repertoire have the same UTF-8 length: the
// length test spares most comparisons, and names in plain ASCII (nearly all
// of them) are compared in place.
bool SameXmlName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    if (x >= 0x80 || y >= 0x80) return EqualsIgnoreCase(a, b);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

void XmlValue::Append(std::string_view utf8, size_t limit) {
  size_t kept = cut ? 0 : utf8.size();
  if (!cut && length + utf8.size() > limit) {
    // Near the limit: count character by character up to it.
    size_t chars = length;
    for (kept = 0; kept < utf8.size(); ++kept)
      if (StartsCharacter(utf8[kept]) && ++chars > limit) break;
  }
  for (char byte : utf8)
    if (StartsCharacter(byte)) ++length;
  text.append(utf8.substr(0, kept));
  cut = cut || kept < utf8.size();
}

XmlFields::XmlFields(std::shared_ptr<const std::vector<XmlFieldMap>> map)
    : map_(std::move(map)), values_(map_->size()) {}

const XmlValue& XmlFields::Field(std::string_view name) const {
  if (map_)
    for (size_t i = 0; i < map_->size(); ++i)
      if (SameXmlName((*map_)[i].name, name)) return values_[i];
  throw std::out_of_range("field " + std::string(name) + " is not mapped in fss.xtr");
}

}  // namespace fssreg
