#pragma once
#include <QString>
#include <string>

namespace fssreg::gui {

// Texts inside the program are UTF-8 std::string; Qt wants QString. These two are the only crossing.
inline QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// The system writes a line break in a message as a line feed followed by a carriage return;
// on screen it is one break.
inline QString MessageText(const std::string& text) {
  QString q = Q(text);
  q.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.remove(QLatin1Char('\r'));
  return q;
}

}  // namespace fssreg::gui
