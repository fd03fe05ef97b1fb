#include "util/Ini.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// A value written between a pair of the same quote character, ' or ", loses
// them, as the platform's profile reader does; the text between stays as it is.
std::string Unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) { Reload(); }

void IniFile::Reload() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + path_);
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read " + path_);
  sections_.clear();
  std::string line;
  std::string section;
  std::string bytes = ss.str();
  // A file saved by a Unicode editor starts with a UTF-8 byte-order mark; the
  // rest of it is then UTF-8, not cp1251.
  const bool utf8 = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
  std::istringstream lines(utf8 ? bytes.substr(3) : Cp1251ToUtf8(bytes));
  bool inSection = false;
  while (std::getline(lines, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      const size_t close = t.find(']');
      section = UpperCase(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      sections_[section];
      inSection = true;
      continue;
    }
    const size_t eq = t.find('=');
    if (!inSection || eq == std::string::npos) continue;
    const std::string key = UpperCase(Trim(t.substr(0, eq)));
    auto& keys = sections_[section];
    if (!key.empty() && !keys.count(key)) keys[key] = Unquote(Trim(t.substr(eq + 1)));
  }
}

std::optional<std::string> IniFile::Find(const std::string& section, const std::string& key) const {
  auto s = sections_.find(UpperCase(section));
  if (s == sections_.end()) return std::nullopt;
  auto k = s->second.find(UpperCase(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  auto v = Find(section, key);
  return v ? *v : def;
}

bool IniFile::SectionExists(const std::string& section) const {
  return sections_.count(UpperCase(section)) > 0;
}

}  // namespace fssreg
