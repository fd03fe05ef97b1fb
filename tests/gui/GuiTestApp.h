#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>
#include <ostream>

// Texts in test failures as the user reads them.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace fssreg::gui::test {

// The one application object the window tests share.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "tests_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs `action` once the next modal loop is running (the dialog is shown).
inline void WhenShown(std::function<void()> action) { QTimer::singleShot(0, &TestApp(), std::move(action)); }

}  // namespace fssreg::gui::test
