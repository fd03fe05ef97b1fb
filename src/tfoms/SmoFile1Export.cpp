#include "tfoms/SmoFile1Export.h"

#include <cstdio>
#include <filesystem>

namespace fssreg {

SmoFile1Export::SmoFile1Export(TDM& dm, Ui& ui) : dm_(dm), ui_(ui) {}

std::string SmoFile1Export::FileName(int month, int year) {
  char monthText[4];
  std::snprintf(monthText, sizeof monthText, "%02d", month);
  return "fss_" + std::string(monthText) + std::to_string(year % 2000) + ".dbf";
}

std::string SmoFile1Export::FullFileName(const std::string& dir, const std::string& fileName) {
  const bool endsWithSeparator =
      !dir.empty() && (dir.back() == std::filesystem::path::preferred_separator || dir.back() == '/');
  return endsWithSeparator ? dir + fileName
                           : dir + char(std::filesystem::path::preferred_separator) + fileName;
}

std::vector<std::string> SmoFile1Export::IdLists(const std::vector<std::int64_t>& ids,
                                                 std::size_t maxPerList) {
  std::vector<std::string> lists;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i % maxPerList == 0) {
      if (!lists.empty()) lists.back() += ')';
      lists.emplace_back("(");
    } else {
      lists.back() += ',';
    }
    lists.back() += std::to_string(ids[i]);
  }
  if (!lists.empty()) lists.back() += ')';
  return lists;
}

}  // namespace fssreg
