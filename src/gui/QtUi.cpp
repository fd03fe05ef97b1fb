/*
 * Implements the Ui port with Qt windows. Every message and question goes through ShowBox,
 * choosing a file goes through Qt's non-native open dialog, and the program's dialogs come from
 * the Windows set passed to SetWindows. Window-bound calls use windows_.main as the parent and use
 * the dialog pointers directly, so SetWindows must come first. The two callbacks are optional and
 * are skipped when empty. progressMaximum_ keeps the maximum so each step reports its position
 * against it.
 */
#include "gui/QtUi.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <utility>

#include "core/StopRequest.h"
#include "gui/GuiText.h"
#include "gui/TfmErr.h"
#include "gui/TfmExport.h"
#include "gui/TfmPeriod.h"
#include "gui/TfmSelY.h"

namespace fssreg::gui {

namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Information:
      // Information falls through to the final return, which also covers any value outside the
      // three enumerators.
      break;
  }
  return QMessageBox::Information;
}

// A message box with the standard buttons named in Russian, whether or not Qt's translation is
// installed.
int ShowBox(QWidget* parent, QMessageBox::Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  // The four standard buttons this file uses, with their Russian texts.
  static const std::pair<QMessageBox::StandardButton, const char*> kNames[] = {
      {QMessageBox::Yes, "Да"},
      {QMessageBox::No, "Нет"},
      {QMessageBox::Ok, "OK"},
      {QMessageBox::Cancel, "Отмена"}};
  QMessageBox box(icon, Q(title), MessageText(text), buttons, parent);
  // button() returns null for buttons not in this box, so they are skipped and one table serves
  // every button set.
  for (const auto& [button, name] : kNames)
    if (QAbstractButton* shown = box.button(button)) shown->setText(QString::fromUtf8(name));
  box.setDefaultButton(defaultButton);
  // Returns the StandardButton value that exec() gives for the button pressed.
  return box.exec();
}

}  // namespace

QString QtFileFilter(const std::string& filter) {
  // Parts pair up as caption then patterns: "Text (*.txt)|*.txt;*.csv" becomes "Text (*.txt
  // *.csv)".
  const QStringList parts = Q(filter).split(QLatin1Char('|'));
  QStringList lines;
  // A trailing part with no partner is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i].trimmed();
    // Removes a trailing parenthesised group and the blanks around it, so the caption's written
    // pattern list is replaced by the real patterns.
    caption.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    lines << caption + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  // A filter with no "|" is passed through whole as its single line.
  if (lines.isEmpty() && !parts.isEmpty()) lines << parts[0];
  return lines.join(QStringLiteral(";;"));
}

void QtUi::Message(MessageIcon icon, const std::string& title, const std::string& text) {
  ShowBox(windows_.main, IconOf(icon), title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUi::AskOkCancel(const std::string& title, const std::string& text) {
  return ShowBox(windows_.main, QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                 QMessageBox::Ok) == QMessageBox::Ok;
}

bool QtUi::AskYesNo(const std::string& title, const std::string& text) {
  return ShowBox(windows_.main, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Yes) == QMessageBox::Yes;
}

std::optional<std::string> QtUi::OpenFile(const std::string& filter) {
  // Qt's own dialog, in Russian with Qt's translation: the platform's may speak another language.
  const QString path =
      QFileDialog::getOpenFileName(windows_.main, QStringLiteral("Открыть"), QString(), QtFileFilter(filter),
                                   nullptr, QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return std::nullopt;
  return S(path);
}

bool QtUi::EditExportParams(ExportParams& params) { return windows_.fmExport->Execute(params); }

// Both dates are read back even when the dialog was cancelled, as two-digit day, two-digit month
// and four-digit year separated by dots.
bool QtUi::EditPeriod(std::string& from, std::string& to) {
  const bool ok = windows_.fmPeriod->Execute();
  from = S(windows_.fmPeriod->From().toString(QStringLiteral("dd.MM.yyyy")));
  to = S(windows_.fmPeriod->To().toString(QStringLiteral("dd.MM.yyyy")));
  return ok;
}

// The dialog lives only for this call; year both seeds it and receives the choice, and stays
// untouched on cancel.
bool QtUi::ChooseYear(int& year) {
  TfmSelY fmSelY(windows_.main);
  if (!fmSelY.Execute(year)) return false;
  year = fmSelY.Year();
  return true;
}

void QtUi::ShowErrorList(const std::vector<std::string>& lines) { windows_.fmErr->ShowLines(lines); }

void QtUi::SetToolPanelEnabled(bool enabled) {
  if (windows_.setToolPanelEnabled) windows_.setToolPanelEnabled(enabled);
}

void QtUi::ProgressStart(int maximum) {
  // ProgressStep(0) reports position 0 against the new maximum.
  progressMaximum_ = maximum;
  ProgressStep(0);
}

void QtUi::ProgressStep(int position) {
  if (windows_.setProgress) windows_.setProgress(position, progressMaximum_);
}

void QtUi::ProgressDone() {
  // Reports position 0 against maximum 0 once the work is over.
  progressMaximum_ = 0;
  ProgressStep(0);
}

void QtUi::ProcessEvents() {
  QCoreApplication::processEvents();
  // The stop check comes after the events are processed, so a stop request made by a click handled
  // just now takes effect at once.
  ThrowIfStopRequested();
}

bool QtUi::OpenDocument(const std::string& path) {
  // Opens the file with the platform's default application; returns false when that fails.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

}  // namespace fssreg::gui
