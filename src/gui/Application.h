#pragma once
#include <QApplication>
#include <exception>

namespace fssreg::gui {

// The application title: the program's name on the taskbar and the title of the application's
// error box. It is not set as Qt's display name, which the platform would append to every window
// title.
inline constexpr char kApplicationTitle[] = "Регистр несчастных случаев";

// The program's application object. An error that an event handler does not handle reaches the
// application's error box with its own text, and the program goes on.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // The application's error box: the error's own text, the error icon, the application title.
  static void ShowError(const std::exception& error);
  static void ShowError(const QString& text);
};

// Runs one command of a window handler; an error it does not handle is shown in the
// application's error box and the window goes on.
template <typename F>
void RunCommand(F&& command) {
  try {
    command();
  } catch (const std::exception& error) {
    Application::ShowError(error);
  }
}

}  // namespace fssreg::gui
