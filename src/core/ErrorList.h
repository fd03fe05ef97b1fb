#pragma once
#include <string>
#include <vector>

namespace fssreg {

// The lines a command collects for the error-list window "Обнаружены
// некорректные записи": one text a line, an empty text for a blank separator
// line. The window shows them in order; the command line prints them.
class ErrorList {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // A blank separator line, as the loads put between the blocks of two records.
  void AddBlank() { lines_.emplace_back(); }
  // Appends every line of `other`.
  void Append(const ErrorList& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
  }

  bool Empty() const { return lines_.empty(); }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace fssreg
