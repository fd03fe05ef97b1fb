#pragma once
#include <QApplication>
#include <exception>

#include "core/StopRequest.h"

class QSocketNotifier;

namespace fssreg::gui {

// The application title: the program's name on the taskbar and the title of the application's
// error box. It is not set as Qt's display name, which the platform would append to every window
// title.
inline constexpr char kApplicationTitle[] = "Регистр несчастных случаев";

// The program's application object. An error that an event handler does not handle reaches the
// application's error box with its own text, and the program goes on.
//
// SIGTERM, SIGINT and SIGHUP end the program as if the user had closed its windows: every window
// and dialog is closed, the event loops end, and a command still running unwinds at its next
// cancellation point (QtUi::ProcessEvents).
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // The application's error box: the error's own text, the error icon, the application title.
  static void ShowError(const std::exception& error);
  static void ShowError(const QString& text);

 private:
  void InstallStopSignals();
  void Stop();

  int wakeFds_[2] = {-1, -1};  // the self-pipe the signal handler writes to
  QSocketNotifier* wake_ = nullptr;
};

// Runs one command of a window handler; an error it does not handle is shown in the
// application's error box and the window goes on.
template <typename F>
void RunCommand(F&& command) {
  try {
    command();
  } catch (const Interrupted&) {
    // A stop of the session: the windows are closing already.
  } catch (const std::exception& error) {
    Application::ShowError(error);
  }
}

}  // namespace fssreg::gui
