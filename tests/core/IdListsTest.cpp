/*
 * Checks that IdLists splits ids into parenthesised comma lists of at most the limit each, with
 * none for an empty input. 2001 ids giving three pieces, the last holding a single id, means a
 * default limit of 1000.
 */
#include "core/IdLists.h"

#include <gtest/gtest.h>

namespace fssreg {

TEST(IdLists, PiecesOfAtMostTheLimitWithoutTrailingComma) {
  EXPECT_TRUE(IdLists({}).empty());
  EXPECT_EQ(IdLists({5, 9, 12}), (std::vector<std::string>{"(5,9,12)"}));
  EXPECT_EQ(IdLists({1, 2, 3, 4, 5}, 2), (std::vector<std::string>{"(1,2)", "(3,4)", "(5)"}));
  EXPECT_EQ(IdLists({1, 2, 3, 4}, 2), (std::vector<std::string>{"(1,2)", "(3,4)"}));
  std::vector<std::int64_t> many(2001, 7);
  const auto lists = IdLists(many);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[2], "(7)");
}

}  // namespace fssreg
