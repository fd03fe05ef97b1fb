#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fssreg::reports {

// The parts of a zip package (an .xlsx or .xltx file) held in memory by name,
// in the order the file holds them.
class ZipPackage {
 public:
  // Reads every part of the zip file at `path`. ReportError when the file
  // cannot be opened or is not a zip archive; its text says why, without the path.
  static ZipPackage Read(const std::string& path);

  bool Has(std::string_view name) const;
  // The bytes of part `name`; ReportError when the package has none.
  const std::string& Part(std::string_view name) const;
  // Replaces part `name`, or adds it at the end.
  void SetPart(std::string_view name, std::string bytes);
  void RemovePart(std::string_view name);
  const std::vector<std::pair<std::string, std::string>>& Parts() const { return parts_; }

  // Writes the package as a new zip file at `path`, compressed. The file is
  // made under a temporary name in the same folder and renamed to `path` only
  // when complete, so `path` never holds a half-written package. ReportError
  // (the reason, without the path) when it cannot be written; the temporary
  // file is removed then.
  void Write(const std::string& path) const;

 private:
  std::vector<std::pair<std::string, std::string>> parts_;
};

}  // namespace fssreg::reports
