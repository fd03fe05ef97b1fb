#pragma once
#include <string>
#include <vector>

namespace fssreg {

// The persons the user marked in the person list: register numbers as decimal texts, kept in
// text order without duplicates. It lives for the whole run, outlives period changes and is
// cleared only by the user; the printout of the marked persons reads it.
class MarkedPersons {
 public:
  bool Contains(const std::string& key) const;
  // Adds the key when absent, removes it when present.
  void Toggle(const std::string& key);
  void Clear() { keys_.clear(); }
  bool Empty() const { return keys_.empty(); }
  const std::vector<std::string>& Keys() const { return keys_; }

 private:
  std::vector<std::string> keys_;
};

}  // namespace fssreg
