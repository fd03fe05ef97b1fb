/*
 * Covers ExportDispatcher, which keeps one export callback per page together with the export
 * parameters. Its Run shows the export dialog on the requested page through the Ui and, if the
 * dialog returns values, runs that page's callback with them. It also covers SaveSMO1, which runs
 * page 0 with the tool panel disabled around the export. ScriptedUi records the pages shown and
 * the panel states; a set exportParams stands for a confirmed dialog and an empty one for a
 * cancel.
 */
#include "tfoms/ExportDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures/ScriptedUi.h"
#include "tfoms/SaveSMO1.h"
#include "util/Date.h"

namespace fssreg {
namespace {

// A page without a callback makes Run return false without showing the dialog. A page number
// outside the pages, such as 4 or -1, throws std::out_of_range from both Run and SetPageExport.
TEST(ExportDispatcher, AnUnwiredPageShowsNoDialogAndDoesNothing) {
  test::ScriptedUi ui;
  ui.exportParams = ExportParams();
  ExportDispatcher dispatcher(ui);
  for (int page = 0; page < ExportDispatcher::kPageCount; ++page) EXPECT_FALSE(dispatcher.Run(page));
  EXPECT_TRUE(ui.exportPages.empty());
  EXPECT_THROW(dispatcher.Run(4), std::out_of_range);
  EXPECT_THROW(dispatcher.SetPageExport(-1, [](const ExportParams&) {}), std::out_of_range);
}

// Each callback captures its own page, so the recorded pair shows which callback ran and which
// directory it received.
TEST(ExportDispatcher, RunsTheExportOfThePageShownWithTheDialogValues) {
  test::ScriptedUi ui;
  ExportDispatcher dispatcher(ui);
  std::vector<std::pair<int, std::string>> runs;
  for (int page = 0; page < ExportDispatcher::kPageCount; ++page)
    dispatcher.SetPageExport(page,
                             [&runs, page](const ExportParams& p) { runs.emplace_back(page, p.dir[page]); });

  ExportParams chosen;
  chosen.dir[2] = "/out/smo2";
  ui.exportParams = chosen;
  EXPECT_TRUE(dispatcher.Run(2));
  // The cancelled dialog is still shown (page 3 appears in exportPages), but its callback is not
  // run and Run returns false.
  ui.exportParams.reset();  // cancelled
  EXPECT_FALSE(dispatcher.Run(3));

  EXPECT_EQ(ui.exportPages, (std::vector<int>{2, 3}));
  EXPECT_EQ(runs, (std::vector<std::pair<int, std::string>>{{2, "/out/smo2"}}));
  EXPECT_EQ(dispatcher.Params().dir[2], "/out/smo2");  // kept for the next showing
}

// Fresh parameters hold the current year and month 1.
TEST(ExportDispatcher, StartsWithTheCurrentYearAndTheFirstMonth) {
  test::ScriptedUi ui;
  ExportDispatcher dispatcher(ui);
  EXPECT_EQ(dispatcher.Params().year, Date::Today().Year());
  EXPECT_EQ(dispatcher.Params().month, 1);
}

// SaveSMO1 disables the panel before the page 0 export and re-enables it afterwards, also when the
// export throws; the exception reaches the caller. It processes UI events at least once.
TEST(SaveSMO1, DisablesTheToolPanelWhileTheExportRunsAndEnablesItAgainAlsoOnError) {
  test::ScriptedUi ui;
  ui.exportParams = ExportParams();
  ExportDispatcher dispatcher(ui);
  std::vector<bool> panelDuringExport;
  // Copies the state list from inside the export, when only the disabling call has happened.
  dispatcher.SetPageExport(0, [&](const ExportParams&) { panelDuringExport = ui.toolPanelStates; });
  SaveSMO1(dispatcher, ui);
  EXPECT_EQ(panelDuringExport, std::vector<bool>{false});
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
  EXPECT_GE(ui.processEventsCalls, 1);

  // Cleared so that the second run's two states are counted on their own.
  ui.toolPanelStates.clear();
  dispatcher.SetPageExport(0, [](const ExportParams&) { throw std::runtime_error("lost connection"); });
  EXPECT_THROW(SaveSMO1(dispatcher, ui), std::runtime_error);
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace fssreg
