// fssreg [--home DIR] [--screenshot FILE]
// The desktop program: the data module first, then the main window, the error-list window, the
// export parameters dialog and the period dialog; then the message loop until the main window closes.
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "core/ProgramDir.h"
#include "core/TDM.h"
#include "fb/EngineShutdown.h"
#include "gui/Application.h"
#include "gui/QtUi.h"
#include "gui/TfmErr.h"
#include "gui/TfmExport.h"
#include "gui/TfmMain.h"
#include "gui/TfmPeriod.h"

using namespace fssreg;
using namespace fssreg::gui;

int main(int argc, char** argv) {
  Application app(argc, argv);
  // Destroyed after the data module, before the application object: the engine is shut down here.
  const fb::EngineShutdown engine;
  std::string home;
  QString screenshot;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QStringLiteral("--home")) home = args[i + 1].toStdString();
    if (args[i] == QStringLiteral("--screenshot")) screenshot = args[i + 1];
  }

  QtUi ui;
  TDM dm;
  if (!dm.Start(ProgramDir(home, argv[0]), ui)) return 1;
  auto fmMain = std::make_unique<TfmMain>(dm, ui);
  if (!fmMain->Started()) return 1;
  auto* fmErr = new TfmErr(fmMain.get());
  auto* fmExport = new TfmExport(fmMain.get());
  auto* fmPeriod = new TfmPeriod(fmMain.get());
  RunCommand([&] { fmExport->SetMonths(dm.MonthList()); });
  TfmMain* window = fmMain.get();
  ui.SetWindows({.main = window,
                 .fmErr = fmErr,
                 .fmExport = fmExport,
                 .fmPeriod = fmPeriod,
                 .setToolPanelEnabled = [window](bool enabled) { window->SetToolPanelEnabled(enabled); },
                 .setProgress = [window](int position, int max) { window->SetProgress(position, max); }});
  fmMain->show();

  if (!screenshot.isEmpty()) {
    // For the documentation: the window as it is drawn once the first period is shown.
    QTimer::singleShot(800, window, [window, screenshot] {
      window->grab().save(screenshot);
      QApplication::quit();
    });
  }
  return app.exec();
}
