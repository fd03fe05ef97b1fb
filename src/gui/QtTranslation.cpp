/*
 * Makes Russian the default Qt locale and installs Qt's own qtbase translation for it from Qt's
 * translations folder.
 */
#include "gui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace fssreg::gui {

QTranslator* InstallRussianTranslation(QCoreApplication& app) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  // The default locale is set even when loading the translation fails.
  QLocale::setDefault(russian);
  auto* translator = new QTranslator(&app);
  if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return nullptr;
  }
  app.installTranslator(translator);
  return translator;
}

}  // namespace fssreg::gui
