/*
 * Builds a resizable modal dialog with a read-only monospace text area over an OK bar. ShowLines
 * clears the text, appends each line as its own paragraph, centres the dialog on its parent's
 * window and blocks in exec until the dialog is closed. Text reads the shown lines back
 * afterwards.
 */
#include "gui/TfmErr.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/GuiText.h"

namespace fssreg::gui {

TfmErr::TfmErr(QWidget* parent) : QDialog(parent) {
  setObjectName("fmErr");
  setWindowTitle(QStringLiteral("Обнаружены некорректные записи"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  resize(640, 360);

  mmErr_ = new QPlainTextEdit(this);
  mmErr_->setObjectName("mmErr");
  mmErr_->setReadOnly(true);
  // With no wrapping and both scroll bars always shown, each line stays whole and long lines are
  // reached by scrolling.
  mmErr_->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmErr_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmErr_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font(QStringLiteral("Courier New"));
  // The style hint lets Qt pick another fixed-width font where Courier New is missing.
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(8);
  mmErr_->setFont(font);

  auto* bottom = new QWidget(this);
  bottom->setObjectName("Panel1");
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 6, 10, 6);  // OK stays 10 px from the right edge
  bottomLayout->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), bottom);
  ok->setObjectName("btOK");
  ok->setDefault(true);
  bottomLayout->addWidget(ok);
  // OK only accepts; closing the dialog in any way leaves the text in place.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(mmErr_, 1);
  layout->addWidget(bottom);
}

void TfmErr::Clear() { mmErr_->clear(); }

void TfmErr::AddLine(const std::string& line) { mmErr_->appendPlainText(Q(line)); }

void TfmErr::ShowLines(const std::vector<std::string>& lines) {
  Clear();
  for (const auto& line : lines) AddLine(line);
  // Centring uses the dialog's current size; without a parent the position is left to the
  // platform.
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  exec();
}

QString TfmErr::Text() const { return mmErr_->toPlainText(); }

}  // namespace fssreg::gui
