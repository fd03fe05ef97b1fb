#pragma once
#include <map>
#include <optional>
#include <string>

namespace fssreg {

// A Windows profile (INI) file: sections and keys compared without regard to
// case, values trimmed and then stripped of one pair of surrounding quotes
// (' or ", the same character at both ends), lines starting with ';' ignored, the file read as
// cp1251. Text comes back as UTF-8. The file is read once, on construction;
// Reload() reads it again.
class IniFile {
 public:
  // Throws std::runtime_error when the file cannot be read.
  explicit IniFile(std::string path);

  const std::string& Path() const { return path_; }
  void Reload();
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  std::optional<std::string> Find(const std::string& section, const std::string& key) const;
  bool SectionExists(const std::string& section) const;

 private:
  std::string path_;
  // key: upper-cased section, then upper-cased key
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace fssreg
