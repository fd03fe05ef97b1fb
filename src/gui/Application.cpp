#include "gui/Application.h"

#include <QMessageBox>
#include <QSocketNotifier>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/DbErrorText.h"
#include "gui/GuiText.h"
#include "gui/QtTranslation.h"

namespace fssreg::gui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("fssreg"));
  InstallRussianTranslation(*this);
  InstallStopSignals();
}

Application::~Application() {
#ifndef _WIN32
  for (int fd : wakeFds_)
    if (fd >= 0) close(fd);
#endif
}

void Application::InstallStopSignals() {
#ifndef _WIN32
  // The handler only writes a byte; the event loop (a dialog's as well) reads it and stops.
  if (pipe(wakeFds_) == 0) {
    for (int fd : wakeFds_) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wake_ = new QSocketNotifier(wakeFds_[0], QSocketNotifier::Read, this);
    connect(wake_, &QSocketNotifier::activated, this, [this] { Stop(); });
  }
#endif
  fssreg::InstallStopSignals(wakeFds_[1]);
}

void Application::Stop() {
#ifndef _WIN32
  char bytes[64];
  while (read(wakeFds_[0], bytes, sizeof bytes) > 0) {
  }
#endif
  // Every window is closed as its close button would close it: a dialog as cancelled.
  closeAllWindows();
  quit();
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const Interrupted&) {
    // A stop of the session: the windows are closing already.
  } catch (const std::exception& error) {
    ShowError(error);
  } catch (...) {
    ShowError(QStringLiteral("Неизвестная ошибка"));
  }
  return false;
}

void Application::ShowError(const std::exception& error) { ShowError(MessageText(DbErrorText(error))); }

void Application::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

}  // namespace fssreg::gui
