#include "gui/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fssreg::gui {
namespace {

// Makes the program's application object, renames the application and ends the process with 0
// when Qt's display name followed the new name, that is when the program set no display name.
[[noreturn]] void ExitWithDisplayNameUnset() {
  static int argc = 1;
  static char name[] = "fssreg";
  static char* argv[] = {name, nullptr};
  Application app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("probe"));
  std::_Exit(QGuiApplication::applicationDisplayName() == QStringLiteral("probe") ? 0 : 1);
}

// The platform appends Qt's display name to every window title ("Ошибка — ..."), so the program
// sets none. The test needs an application object of its own: it runs in a process of its own.
TEST(Application, SetsNoDisplayNameThatWindowTitlesWouldCarry) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithDisplayNameUnset(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fssreg::gui
