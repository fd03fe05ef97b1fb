/*
 * A small modal year chooser. The constructor builds a label, a year spin box bounded by the
 * search's first and last years, and OK and Cancel buttons, then fixes the dialog at its layout's
 * size. Execute presets the year, centres the dialog over the parent's window and runs it; Year
 * then reads the value left in the spin box.
 */
#include "gui/TfmSelY.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "search/SearchCases.h"

namespace fssreg::gui {

TfmSelY::TfmSelY(QWidget* parent) : QDialog(parent) {
  setObjectName("fmSelY");
  setWindowTitle(QStringLiteral("Выбор года"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* label = new QLabel(QStringLiteral("Искать случаи оказания \nмедицинской помощи за: "), this);
  label->setObjectName("Label1");
  seYear_ = new QSpinBox(this);
  seYear_->setObjectName("seYear");
  // Any preset outside this range is clamped by QSpinBox::setValue, so Execute never shows a year
  // the search cannot use.
  seYear_->setRange(kFirstSearchYear, kLastSearchYear);
  seYear_->setMinimumWidth(80);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("btOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
  cancel->setObjectName("btCancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QHBoxLayout;
  fields->addWidget(label);
  fields->addWidget(seYear_, 0, Qt::AlignBottom);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addLayout(fields);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // The size is fixed once, from the finished layout, so the user cannot resize the dialog and
  // rect() is already final when Execute centres it.
  setFixedSize(sizeHint());
}

bool TfmSelY::Execute(int year) {
  seYear_->setValue(year);
  // window() takes the parent's top-level window, so the dialog's centre lands on the main
  // window's centre even when the parent is a nested widget.
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  return exec() == QDialog::Accepted;
}

int TfmSelY::Year() const { return seYear_->value(); }

}  // namespace fssreg::gui
