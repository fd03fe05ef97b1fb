#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fssreg::reports {

// The shared string table of a workbook: every text a cell shows, each stored
// once and named by its index. Items read from a template keep their XML as it
// was (formatted runs included); texts added later are plain.
class SharedStrings {
 public:
  // Takes the items of a shared strings part; ReportError naming `partName` when it is not one.
  void Load(const std::string& xml, const std::string& partName);
  // The index of `text`, added when new.
  int Add(std::string_view text);
  int Count() const { return static_cast<int>(items_.size()); }
  // The text item `index` shows (the runs of a formatted item joined); empty when out of range.
  const std::string& Text(int index) const;
  // The whole shared strings part.
  std::string ToXml() const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> items_;  // the XML of each <si> element
  std::vector<std::string> texts_;  // the text of each item
  std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
};

}  // namespace fssreg::reports
