/*
 * Splits ids into parenthesised comma lists: with maxPerList 2, ids 1, 2, 3 give "(1,2)" and
 * "(3)"; each new list closes the one before.
 */
#include "core/IdLists.h"

namespace fssreg {

std::vector<std::string> IdLists(const std::vector<std::int64_t>& ids, std::size_t maxPerList) {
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
