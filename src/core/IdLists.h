#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fssreg {

// The server refuses IN lists beyond 1,500 values: marking statements take their ids in pieces of this size.
inline constexpr std::size_t kMaxIdsPerStatement = 1000;

// "(id,id,...)" texts for the id-list slots of the marking statements, at most
// `maxPerList` ids each, in the order given; none for no ids.
std::vector<std::string> IdLists(const std::vector<std::int64_t>& ids,
                                 std::size_t maxPerList = kMaxIdsPerStatement);

}  // namespace fssreg
