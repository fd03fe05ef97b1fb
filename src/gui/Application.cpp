#include "gui/Application.h"

#include <QMessageBox>

#include "gui/GuiText.h"
#include "gui/QtTranslation.h"

namespace fssreg::gui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("fssreg"));
  InstallRussianTranslation(*this);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowError(error);
  } catch (...) {
    ShowError(QStringLiteral("Неизвестная ошибка"));
  }
  return false;
}

void Application::ShowError(const std::exception& error) { ShowError(MessageText(error.what())); }

void Application::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

}  // namespace fssreg::gui
