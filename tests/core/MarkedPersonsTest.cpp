/*
 * Checks that MarkedPersons toggles keys in and out and lists them in text order, so "100" comes
 * before "12". A key toggled twice is dropped.
 */
#include "core/MarkedPersons.h"

#include <gtest/gtest.h>

namespace fssreg {
namespace {

TEST(MarkedPersons, ToggleKeepsTextOrderWithoutDuplicatesAndTwiceUndoes) {
  MarkedPersons marked;
  for (const char* key : {"12", "3", "100", "3"}) marked.Toggle(key);
  EXPECT_EQ(marked.Keys(), (std::vector<std::string>{"100", "12"}));  // "3" toggled twice
  EXPECT_TRUE(marked.Contains("12"));
  EXPECT_FALSE(marked.Contains("3"));
  marked.Clear();
  EXPECT_TRUE(marked.Empty());
}

}  // namespace
}  // namespace fssreg
