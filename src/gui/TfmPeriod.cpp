/*
 * A modal dialog asking for a date range: two calendar date fields and an OK button that accepts.
 * The fields get their start values once in the constructor and keep whatever the user leaves in
 * them; Execute centres the dialog over its parent's window and runs it, and From and To read the
 * fields afterwards.
 */
#include "gui/TfmPeriod.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace fssreg::gui {

namespace {

// A calendar-popup date field shown as day.month.year, at least 110 pixels wide.
QDateEdit* MakeDateField(QWidget* parent, const char* name, QDate date) {
  auto* field = new QDateEdit(date, parent);
  field->setObjectName(name);
  field->setCalendarPopup(true);
  field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  field->setMinimumWidth(110);
  return field;
}

}  // namespace

TfmPeriod::TfmPeriod(QWidget* parent) : QDialog(parent) {
  setObjectName("fmPeriod");
  setWindowTitle(QStringLiteral("Период выгрузки"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  // The first showing offers the current month up to today.
  const QDate today = QDate::currentDate();
  // The first day of the current month; the second field starts at today.
  dfom_ = MakeDateField(this, "dfom", QDate(today.year(), today.month(), 1));
  dto_ = MakeDateField(this, "dto", today);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("btOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(new QLabel(QStringLiteral("С"), this));
  layout->addWidget(dfom_);
  layout->addSpacing(8);
  layout->addWidget(new QLabel(QStringLiteral("ПО"), this));
  layout->addWidget(dto_);
  layout->addSpacing(12);
  layout->addWidget(ok);
  // The dialog is fixed at the size its layout asks for, so it cannot be resized.
  setFixedSize(sizeHint());
}

bool TfmPeriod::Execute() {
  // The fixed size set in the constructor makes rect() valid before exec; closing by the title-bar
  // button counts as rejected and gives false.
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  return exec() == QDialog::Accepted;
}

QDate TfmPeriod::From() const { return dfom_->date(); }
QDate TfmPeriod::To() const { return dto_->date(); }

}  // namespace fssreg::gui
