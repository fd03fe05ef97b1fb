// The pieces every command is built from: the tool-panel guard, the progress
// gauge, the result shown, the exit status, the message formatter.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ProgressGauge.h"
#include "core/ToolPanelGuard.h"
#include "core/WorkflowResult.h"
#include "fixtures/ScriptedUi.h"
#include "util/MessageFormat.h"

namespace fssreg {
namespace {

// The guard records false when built and true when destroyed, and it processes events at least
// once.
TEST(ToolPanelGuard, DisablesThePanelWhileTheCommandRunsAndEnablesItAgainAlsoOnError) {
  test::ScriptedUi ui;
  std::vector<bool> during;
  {
    ToolPanelGuard guard(ui);
    during = ui.toolPanelStates;
  }
  EXPECT_EQ(during, std::vector<bool>{false});
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
  EXPECT_GE(ui.processEventsCalls, 1);

  ui.toolPanelStates.clear();
  // The destructor re-enables the panel even when an exception unwinds the scope.
  EXPECT_THROW(
      {
        ToolPanelGuard guard(ui);
        throw std::runtime_error("lost connection");
      },
      std::runtime_error);
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
}

// The gauge reports {0,3} when built and {n,3} for each Step. It reports {0,0} when destroyed,
// here during exception unwinding.
TEST(ProgressGauge, ShowsTheMaximumEachStepAndHidesItselfAlsoOnError) {
  test::ScriptedUi ui;
  try {
    ProgressGauge gauge(ui, 3);
    gauge.Step(1);
    gauge.Step(2);
    throw std::runtime_error("broken off");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ui.progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {0, 0}}));
}

// A refusal shows its error list first, blank entry included, then one error message titled
// "Ошибка".
TEST(WorkflowResult, IsShownAsTheErrorListThenTheMessage) {
  test::ScriptedUi ui;
  WorkflowResult refused = WorkflowResult::Refused("Файл отклонён");
  refused.errors.Add("Иванов Иван Иванович не найден в базе застрахованных");
  refused.errors.AddBlank();
  ShowResult(ui, refused);
  ASSERT_EQ(ui.errorLists.size(), 1u);
  EXPECT_EQ(ui.errorLists[0],
            (std::vector<std::string>{"Иванов Иван Иванович не найден в базе застрахованных", ""}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
  EXPECT_EQ(ui.LastMessage().title, "Ошибка");

  // Cancelled shows nothing. Done shows only an information message and adds no error list.
  ShowResult(ui, WorkflowResult::Cancelled());  // nothing at all
  ShowResult(ui, WorkflowResult::Done("Успешно загружено!"));
  EXPECT_EQ(ui.errorLists.size(), 1u);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.LastMessage().title, "Информация");
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Information);
}

// Refused, Cancelled and Failed all map to 1.
TEST(WorkflowResult, OnlyADoneCommandExitsWithZero) {
  EXPECT_EQ(ExitStatus(Outcome::Done), 0);
  for (Outcome o : {Outcome::Refused, Outcome::Cancelled, Outcome::Failed}) EXPECT_EQ(ExitStatus(o), 1);
}

// %s and %d are filled from the arguments in order. A placeholder with no argument left stays as
// written, "% " is plain text, and extra arguments are ignored.
TEST(FormatMessage, FillsEachPlaceholderInOrder) {
  struct Case {
    const char* pattern;
    std::initializer_list<std::string> args;
    std::string text;
  } cases[] = {
      {"Успешно выгружено %s записей\n\rФайл: %s",
       {"3", "/out/fss_0713.dbf"},
       "Успешно выгружено 3 записей\n\rФайл: /out/fss_0713.dbf"},
      {"Record %d of %s", {"7", "a.dbf"}, "Record 7 of a.dbf"},
      {"%s and %s", {"one"}, "one and %s"},  // a placeholder without an argument stays
      {"100% done %s", {"x"}, "100% done x"},
      {"no placeholders", {"dropped"}, "no placeholders"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMessage(c.pattern, c.args), c.text) << c.pattern;
}

}  // namespace
}  // namespace fssreg
