#pragma once

class QCoreApplication;
class QTranslator;

namespace fssreg::gui {

// Russian for Qt's own texts (file and folder dialogs, standard buttons, context menus) and the
// Russian locale for Qt's widgets (month names of calendars, dates in file lists). Qt's
// translation qtbase_ru comes from Qt's translations folder; the translator is owned by `app`.
// Null when the translation is not installed: Qt's texts then stay English.
QTranslator* InstallRussianTranslation(QCoreApplication& app);

}  // namespace fssreg::gui
