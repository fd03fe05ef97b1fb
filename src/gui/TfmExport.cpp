/*
 * Builds a fixed-size export dialog with four pages in a QStackedWidget, each with a folder field
 * and a browse button; page 0 adds month and year, and page 3 adds a print check box. Execute
 * shows the page named in ExportParams, centres the dialog, runs it modally and then copies every
 * field back into the params, accepted or not. OK accepts only when the current page's folder
 * exists. Browsing goes through chooseFolder, a public function member that the constructor sets
 * to Qt's non-native folder dialog.
 */
#include "gui/TfmExport.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/GuiText.h"

namespace fssreg::gui {

namespace {

// Browse button names per page, as the dialog names them.
const char* const kBrowseNames[4] = {"RzBitBtn1", "RzBitBtn4", "RzBitBtn5", "RzBitBtn6"};
// Object names of the folder fields, indexed by page like kBrowseNames.
const char* const kDirNames[4] = {"edDir", "edDir2", "edDir3", "edDir4"};

}  // namespace

TfmExport::TfmExport(QWidget* parent) : QDialog(parent) {
  setObjectName("fmExport");
  setWindowTitle(QStringLiteral("Выгрузка данных"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(427, 178);

  // The pages without tabs: the program chooses the page, the user sees only its fields.
  pcExport_ = new QStackedWidget(this);
  pcExport_->setObjectName("pcExport");

  // Fills two grid rows starting at row: the label, then the field with its browse button. index
  // is captured by value, so each button browses its own page.
  auto dirRow = [this](QWidget* page, QGridLayout* grid, int row, int index) {
    grid->addWidget(new QLabel(QStringLiteral("Каталог выгрузки:"), page), row, 0, 1, 2);
    dirs_[index] = new QLineEdit(page);
    dirs_[index]->setObjectName(kDirNames[index]);
    auto* browse = new QToolButton(page);
    browse->setObjectName(kBrowseNames[index]);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Выбрать каталог"));
    connect(browse, &QToolButton::clicked, this, [this, index] { Browse(index); });
    auto* line = new QHBoxLayout;
    line->addWidget(dirs_[index], 1);
    line->addWidget(browse);
    grid->addLayout(line, row + 1, 0, 1, 2);
  };
  // The page index i is the page number that ShowPage, OnOk and CopyTo use.
  for (int i = 0; i < 4; ++i) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->setColumnStretch(1, 1);
    int row = 0;
    if (i == 0) {
      grid->addWidget(new QLabel(QStringLiteral("Месяц выгрузки:"), page), row, 0, 1, 2);
      dblcMonth_ = new QComboBox(page);
      dblcMonth_->setObjectName("dblcMonth");
      dblcMonth_->setMaxVisibleItems(12);
      expYear_ = new QSpinBox(page);
      expYear_->setObjectName("expYear");
      // The year is limited to 2010..3010, and the current year is clamped into that range as the
      // default.
      expYear_->setRange(2010, 3010);
      expYear_->setValue(std::clamp(QDate::currentDate().year(), 2010, 3010));
      auto* line = new QHBoxLayout;
      line->addWidget(dblcMonth_, 1);
      line->addWidget(expYear_);
      grid->addLayout(line, row + 1, 0, 1, 2);
      // Month and year take two rows, so on page 0 the folder rows start at row 2.
      row += 2;
    }
    dirRow(page, grid, row, i);
    row += 2;
    if (i == 3) {
      cbPrint_ = new QCheckBox(QStringLiteral("Печать в Excel после выгрузки"), page);
      cbPrint_->setObjectName("cbPrint");
      cbPrint_->setChecked(true);
      grid->addWidget(cbPrint_, row++, 0, 1, 2);
    }
    // The stretch row after the last field keeps the fields at the top of the page.
    grid->setRowStretch(row, 1);
    pcExport_->addWidget(page);
  }

  auto* bottom = new QWidget(this);
  bottom->setObjectName("Panel1");
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(8, 4, 10, 8);
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("OK"), bottom);
  ok->setObjectName("RzBitBtn3");
  ok->setDefault(true);
  // OK is the default button, so Enter runs OnOk; Cancel is not auto-default, so focusing it does
  // not take Enter away from OK.
  ok->setAutoDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), bottom);
  cancel->setObjectName("BitBtn1");
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, &TfmExport::OnOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pcExport_, 1);
  layout->addWidget(bottom);

  // Browse only calls chooseFolder, so replacing this public member changes how folders are
  // chosen.
  chooseFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("Выбор каталога"), start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  };
}

void TfmExport::SetMonths(const std::vector<std::pair<int, std::string>>& months) {
  // The selected month's id survives a refill. If nothing was selected before, id 1 is sought, and
  // an id missing from the new list falls back to the first item.
  const QVariant current = dblcMonth_->currentData();
  dblcMonth_->clear();
  for (const auto& [id, name] : months) dblcMonth_->addItem(Q(name), id);
  const int index = dblcMonth_->findData(current.isValid() ? current : QVariant(1));
  dblcMonth_->setCurrentIndex(index >= 0 ? index : 0);
}

// Page numbers outside 0..3 are clamped: 7 shows page 3 and -1 shows page 0.
void TfmExport::ShowPage(int page) { pcExport_->setCurrentIndex(std::clamp(page, 0, 3)); }

bool TfmExport::Execute(ExportParams& params) {
  ShowPage(params.page);
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  const bool ok = exec() == QDialog::Accepted;
  // Fields are copied even on Cancel, so params keep the edited folders; callers go by the
  // returned flag.
  CopyTo(params);
  return ok;
}

void TfmExport::OnOk() {
  // Only the shown page's folder is checked; an empty or non-existent folder leaves the dialog
  // open with no message.
  const QString dir = dirs_[pcExport_->currentIndex()]->text();
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) accept();
}

void TfmExport::Browse(int page) {
  const QString chosen = chooseFolder(dirs_[page]->text());
  // A cancelled chooser returns an empty string, and the field keeps its text.
  if (!chosen.isEmpty()) dirs_[page]->setText(chosen);
}

void TfmExport::CopyTo(ExportParams& params) const {
  params.page = pcExport_->currentIndex();
  // All four folders are copied, not only the one on the shown page.
  for (int i = 0; i < 4; ++i) params.dir[i] = S(dirs_[i]->text());
  // With no month selected, for example when the month list is empty, the month is 1.
  params.month = dblcMonth_->currentData().isValid() ? dblcMonth_->currentData().toInt() : 1;
  params.year = expYear_->value();
  params.print = cbPrint_->isChecked();
}

}  // namespace fssreg::gui
