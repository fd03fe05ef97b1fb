/*
 * Keeps the keys in a sorted vector: Contains uses binary search, and Toggle inserts or erases at
 * the lower bound, which keeps the order.
 */
#include "core/MarkedPersons.h"

#include <algorithm>

namespace fssreg {

bool MarkedPersons::Contains(const std::string& key) const {
  return std::binary_search(keys_.begin(), keys_.end(), key);
}

void MarkedPersons::Toggle(const std::string& key) {
  const auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it != keys_.end() && *it == key)
    keys_.erase(it);
  else
    keys_.insert(it, key);
}

}  // namespace fssreg
