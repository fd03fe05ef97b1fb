/*
 * Checks that ExportDispatcher shows the export dialog for the requested page. It returns the
 * chosen parameters with that page set, or no value when cancelled, and keeps the last accepted
 * values as the starting values of the next showing.
 */
#include "core/ExportDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures/ScriptedUi.h"
#include "util/Date.h"

namespace fssreg {
namespace {

TEST(ExportDispatcher, AsksThePageShownAndKeepsTheValuesForTheNextShowing) {
  test::ScriptedUi ui;
  ExportDispatcher dispatcher(ui);
  ExportParams chosen;
  chosen.dir[2] = "/out/smo2";
  ui.exportParams = chosen;
  const auto asked = dispatcher.Ask(2);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->page, 2);
  EXPECT_EQ(asked->dir[2], "/out/smo2");
  ui.exportParams.reset();  // cancelled
  EXPECT_FALSE(dispatcher.Ask(3));

  EXPECT_EQ(ui.exportPages, (std::vector<int>{2, 3}));
  EXPECT_EQ(dispatcher.Params().dir[2], "/out/smo2");  // kept for the next showing
  // Page numbers 4 and -1 are rejected with std::out_of_range.
  EXPECT_THROW(dispatcher.Ask(4), std::out_of_range);
  EXPECT_THROW(dispatcher.Ask(-1), std::out_of_range);
}

TEST(ExportDispatcher, StartsWithTheCurrentYearAndTheFirstMonth) {
  test::ScriptedUi ui;
  ExportDispatcher dispatcher(ui);
  EXPECT_EQ(dispatcher.Params().year, Date::Today().Year());
  EXPECT_EQ(dispatcher.Params().month, 1);
}

}  // namespace
}  // namespace fssreg
