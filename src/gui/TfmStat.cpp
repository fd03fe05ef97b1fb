/*
 * A modal dialog that gathers the parameters of the withholdings report: a month range and a year,
 * an insurer and one of three kinds of report. The insurer list mirrors the data module's SMO
 * dataset row for row: FillInsurers reloads that dataset before each showing, and picking a row in
 * the list moves the dataset onto it. OK stays enabled only while the from-month is not after the
 * to-month. Run makes the dialog on the stack, and on OK asks for the report's remaining input and
 * runs the report.
 */
#include "gui/TfmStat.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/TDM.h"
#include "core/WorkflowResult.h"
#include "gui/Application.h"
#include "gui/GuiText.h"

namespace fssreg::gui {

namespace {

// Each item's text is the month name and its data is the month id, which FromMonth and ToMonth
// read back. A preset id not in the list gives findData -1, so max falls back to the first item.
QComboBox* MonthList(QWidget* parent, const char* name,
                     const std::vector<std::pair<int, std::string>>& months, int preset) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  for (const auto& [id, monthName] : months) list->addItem(Q(monthName), id);
  list->setCurrentIndex(std::max(0, list->findData(preset)));
  return list;
}

}  // namespace

TfmStat::TfmStat(TDM& dm, const QString& caption, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("fmStat");
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* period = new QGroupBox(QStringLiteral("Период"), this);
  const auto months = dm_.MonthList();
  // The list starts at id 1 and ends at id 12, so the widest period is preselected when the month
  // list holds those ids.
  lcFrom_ = MonthList(period, "lcFrom", months, 1);
  lcTo_ = MonthList(period, "lcTo", months, 12);
  seYear_ = new QSpinBox(period);
  seYear_->setObjectName("seYear");
  seYear_->setRange(2010, 3010);
  seYear_->setValue(2010);
  auto* periodLayout = new QHBoxLayout(period);
  periodLayout->addWidget(new QLabel(QStringLiteral("с"), period));
  periodLayout->addWidget(lcFrom_, 1);
  periodLayout->addWidget(new QLabel(QStringLiteral("по"), period));
  periodLayout->addWidget(lcTo_, 1);
  periodLayout->addWidget(seYear_);

  dblcSMO_ = new QComboBox(this);
  dblcSMO_->setObjectName("dblcSMO");
  dblcSMO_->setMinimumWidth(280);
  auto* smoLine = new QFormLayout;
  smoLine->addRow(QStringLiteral("СМО:"), dblcSMO_);

  auto* kinds = new QGroupBox(QStringLiteral("Тип выборки"), this);
  kinds->setObjectName("rgQType");
  rgQType_ = new QButtonGroup(kinds);
  auto* kindsLayout = new QVBoxLayout(kinds);
  const char* const items[] = {"Удержания по ЛПУ", "Удержания по физ.лицам", "Отказы по удержаниям"};
  // The button ids 0..2 are the values Kind casts to WithholdingsKind, so the order of these
  // captions must follow that enum.
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(QString::fromUtf8(items[i]), kinds);
    rgQType_->addButton(item, i);
    kindsLayout->addWidget(item);
  }
  rgQType_->button(static_cast<int>(reports::WithholdingsKind::ByPerson))->setChecked(true);

  btOK_ = new QPushButton(QStringLiteral("OK"), this);
  btOK_->setObjectName("btOK");
  btOK_->setDefault(true);
  connect(btOK_, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
  cancel->setObjectName("btCancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btOK_);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->addWidget(period);
  layout->addLayout(smoLine);
  layout->addWidget(kinds);
  layout->addLayout(buttons);

  connect(lcFrom_, &QComboBox::currentIndexChanged, this, &TfmStat::UpdateOk);
  connect(lcTo_, &QComboBox::currentIndexChanged, this, &TfmStat::UpdateOk);
  connect(dblcSMO_, &QComboBox::currentIndexChanged, this, [this](int row) {
    // row is -1 when the list is emptied. FillInsurers blocks this signal while it refills, so
    // only a choice made by the user moves the dataset.
    if (row >= 0) RunCommand([&] { dm_.SMO.MoveTo(row); });
  });
  UpdateOk();
}

void TfmStat::FillInsurers() {
  // The list is read again; it keeps standing on the insurer it stood on.
  std::string current;
  // SMO_ID is read before Close, while the old record is still current. After Open, SelectInsurer
  // restores that position. On the first showing, or with an empty dataset, the position Open
  // gives is kept.
  if (dm_.SMO.IsOpen() && !dm_.SMO.IsEmpty()) current = dm_.SMO.FieldByName("SMO_ID").AsText();
  dm_.SMO.Close();
  dm_.SMO.Open();
  if (!current.empty()) reports::SelectInsurer(dm_, current);
  const QSignalBlocker quiet(dblcSMO_);
  dblcSMO_->clear();
  const int name = dm_.SMO.FieldIndex("NAME");
  for (int row = 0; row < dm_.SMO.RecordCount(); ++row)
    dblcSMO_->addItem(Q(dm_.SMO.Cell(row, name).AsText()));
  // Dataset row i is combo row i, so the dataset's current record becomes the selected item; -1
  // leaves nothing selected when there are no insurers.
  dblcSMO_->setCurrentIndex(dm_.SMO.IsEmpty() ? -1 : dm_.SMO.RecNo());
}

bool TfmStat::Execute() {
  // The insurers are refreshed on every showing, so the list matches the dataset as it stands now.
  FillInsurers();
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  return exec() == QDialog::Accepted;
}

// From April to March disables OK; equal months, as in March to March, are allowed.
void TfmStat::UpdateOk() { btOK_->setEnabled(FromMonth() <= ToMonth()); }

// A button is checked from construction, and the group stays exclusive, so checkedId is always one
// of 0..2.
reports::WithholdingsKind TfmStat::Kind() const {
  return static_cast<reports::WithholdingsKind>(rgQType_->checkedId());
}
int TfmStat::Year() const { return seYear_->value(); }
int TfmStat::FromMonth() const { return lcFrom_->currentData().toInt(); }
int TfmStat::ToMonth() const { return lcTo_->currentData().toInt(); }

void TfmStat::Run(TDM& dm, Ui& ui, const QString& caption, QWidget* parent) {
  TfmStat fmStat(dm, caption, parent);
  if (!fmStat.Execute()) return;
  // AskWithholdings may return nothing, and then no report runs and nothing is shown.
  if (auto input =
          reports::AskWithholdings(dm, fmStat.Kind(), fmStat.Year(), fmStat.FromMonth(), fmStat.ToMonth()))
    ShowResult(ui, reports::RunWithholdings(dm, ui, *input));
}

}  // namespace fssreg::gui
