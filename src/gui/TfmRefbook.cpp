/*
 * A modal reference-book dialog whose tab widget has its tabs hidden, so the page is chosen by the
 * caller: SMO requisites, persons with their cases, or the dictionary of medical organisations.
 * Run builds a fresh dialog on the stack, and ShowPage sets the caption, opens the page's data
 * from the data module, sizes, centres and execs it. On the requisites page edits are held until
 * OK posts them; the destructor cancels one still pending. The OK button is placed by hand in the
 * bottom panel, moved on each resize through an event filter.
 */
#include "gui/TfmRefbook.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/LpuDictionary.h"
#include "core/TDM.h"
#include "core/Ui.h"
#include "fb/Query.h"
#include "gui/Application.h"
#include "gui/DatasetModel.h"
#include "gui/DbGrid.h"
#include "gui/GuiText.h"
#include "gui/LpuDictModel.h"
#include "gui/LpuIdDelegate.h"
#include "gui/RowStyles.h"

namespace fssreg::gui {

namespace {

// The window's size on each page.
constexpr QSize kPageSize[] = {{600, 361}, {750, 570}, {750, 500}};
// The OK button keeps this distance from the bottom panel's right edge.
constexpr int kOkMargin = 10;

std::vector<GridColumn> RequisitesColumns() {
  return {{.field = "FNAME", .title = QStringLiteral("Наименование СМО"), .width = 304},
          {.field = "HEAD", .title = QStringLiteral("Руководитель"), .width = 122},
          {.field = "BUH", .title = QStringLiteral("Главный бухгалтер"), .width = 117}};
}

std::vector<GridColumn> PersonColumns() {
  return {{.field = "FIO", .title = QStringLiteral("ФИО"), .width = 269},
          {.field = "DR", .title = QStringLiteral("Дата рождения"), .width = 67},
          {.field = "DATA_NS", .title = QStringLiteral("Дата несчастного случая"), .width = 73},
          {.field = "D_INS", .title = QStringLiteral("Дата включения в регистр"), .width = 73}};
}

std::vector<GridColumn> CaseColumns() {
  return {{.field = "SNPOL", .title = QStringLiteral("Полис")},
          {.field = "NAME_LPU", .title = QStringLiteral("Лечебное учреждение"), .width = 171},
          {.field = "NAIM", .title = QStringLiteral("Вид мед.помощи"), .width = 83},
          {.field = "DATA_NL", .title = QStringLiteral("Период лечения|С"), .width = 69},
          {.field = "DATA_OL", .title = QStringLiteral("Период лечения|По"), .width = 68},
          {.field = "KOD_D", .title = QStringLiteral("Диагноз"), .width = 50},
          {.field = "SUM_L", .title = QStringLiteral("Стоимость лечения"), .footerSum = true, .width = 66}};
}

}  // namespace

// dictionary_ is created in the initialiser list, before BuildLpuDictionaryPage dereferences it.
TfmRefbook::TfmRefbook(TDM& dm, Ui& ui, QWidget* parent)
    : QDialog(parent), dm_(dm), ui_(ui), dictionary_(std::make_unique<LpuDictionary>(dm)) {
  setObjectName("fmRefbook");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);

  pcRef_ = new QTabWidget(this);
  pcRef_->setObjectName("pcRef");
  pcRef_->setDocumentMode(true);
  pcRef_->addTab(BuildRequisitesPage(), QStringLiteral("Реквизиты СМО"));
  pcRef_->addTab(BuildPersonsPage(), QStringLiteral("Список лиц"));
  pcRef_->addTab(BuildLpuDictionaryPage(), QStringLiteral("Словарь организаций"));
  pcRef_->tabBar()->hide();

  panel1_ = new QWidget(this);
  panel1_->setObjectName("Panel1");
  panel1_->setFixedHeight(41);
  ok_ = new QPushButton(QStringLiteral("OK"), panel1_);
  ok_->setObjectName("OK");
  ok_->resize(75, 25);
  ok_->setDefault(true);
  // Default but not auto-default, so Enter triggers OK while focus elsewhere does not move the
  // default role.
  ok_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &TfmRefbook::accept);
  panel1_->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pcRef_, 1);
  layout->addWidget(panel1_);
}

TfmRefbook::~TfmRefbook() {
  // An edit left open when the dialog closes other than by a successful OK is dropped here.
  if (page_ == kRequisites && dm_.RecSMO.IsEditing()) dm_.RecSMO.Cancel();
}

void TfmRefbook::Run(TDM& dm, Ui& ui, Page page, const QString& caption, QWidget* parent) {
  TfmRefbook window(dm, ui, parent);
  // A new dialog for every call, so no page keeps state from an earlier showing.
  RunCommand([&] { window.ShowPage(page, caption); });
}

QWidget* TfmRefbook::BuildRequisitesPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet1");
  dbGrid1_ = new DbGrid("DBGrid1", RequisitesColumns(), page);
  dbGrid1_->SetEditable(true);
  dbGrid1_->Model()->SetHoldEdits(true);  // posted by OK, dropped by any other close
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dbGrid1_);
  return page;
}

QWidget* TfmRefbook::BuildPersonsPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet2");
  // Created without a parent; the splitter below reparents both grids.
  dbGridEh1_ = new DbGrid("DBGridEh1", PersonColumns());
  dbGridEh1_->SetAutoFit(true);
  dbGridEh2_ = new DbGrid("DBGridEh2", CaseColumns());
  dbGridEh2_->SetAutoFit(true);
  dbGridEh2_->SetFooterVisible(true);
  // A case confirmed by FSS_CHECK equal to 1 gets kConfirmedRow; null or other values keep the
  // default look.
  dbGridEh2_->SetRowStyle([this](int row) -> std::optional<RowStyle> {
    const Value check = dbGridEh2_->Model()->FieldValue(row, "FSS_CHECK");
    if (!check.IsNull() && check.AsInt() == 1) return kConfirmedRow;
    return std::nullopt;
  });

  auto* split = new QSplitter(Qt::Vertical, page);
  split->setObjectName("Panel2");  // the user drags the persons' height
  split->addWidget(dbGridEh1_);
  split->addWidget(dbGridEh2_);
  split->setChildrenCollapsible(false);
  split->setSizes({300, 230});
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);

  connect(dbGridEh1_, &DbGrid::currentRowChanged, this, &TfmRefbook::OnPersonRow);
  return page;
}

QWidget* TfmRefbook::BuildLpuDictionaryPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet3");
  auto* hint = new QLabel(QStringLiteral(
      "Наименования медицинских организаций из файлов №1 ФСС, которых нет в регистре. Укажите код "
      "организации регистра: следующая загрузка примет случаи, лечившиеся в ней."));
  hint->setWordWrap(true);
  lpuFile_ = new QLabel;
  lpuFile_->setObjectName("lbLpuFile");
  lpuFile_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  lpuModel_ = new LpuDictModel(*dictionary_, ui_, this);
  dbGridLpu_ = new QTableView;
  dbGridLpu_->setObjectName("DBGridLpu");
  dbGridLpu_->setModel(lpuModel_);
  // The delegate calls the lambda each time it needs the list, so it always sees the dictionary's
  // current organisations.
  dbGridLpu_->setItemDelegateForColumn(
      LpuDictModel::kId,
      new LpuIdDelegate(
          [this]() -> const std::vector<LpuOrganisation>& { return dictionary_->Organisations(); },
          dbGridLpu_));
  dbGridLpu_->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbGridLpu_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Editing starts on a double click, the platform's edit key or any typed key.
  dbGridLpu_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
  dbGridLpu_->setAlternatingRowColors(true);
  dbGridLpu_->setWordWrap(false);
  dbGridLpu_->verticalHeader()->hide();
  // Row height is the font height plus 8 pixels.
  dbGridLpu_->verticalHeader()->setDefaultSectionSize(dbGridLpu_->fontMetrics().height() + 8);
  dbGridLpu_->horizontalHeader()->setStretchLastSection(true);
  dbGridLpu_->setColumnWidth(LpuDictModel::kName, 330);
  dbGridLpu_->setColumnWidth(LpuDictModel::kId, 90);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(hint);
  layout->addWidget(lpuFile_);
  layout->addWidget(dbGridLpu_, 1);
  return page;
}

void TfmRefbook::ShowPage(Page page, const QString& caption) {
  setWindowTitle(QStringLiteral("Справочники - ") + caption);
  page_ = page;
  pcRef_->setCurrentIndex(page);
  OpenPage(page);
  resize(kPageSize[page]);
  if (QWidget* owner = parentWidget()) move(owner->window()->geometry().center() - rect().center());
  exec();
}

void TfmRefbook::OpenPage(Page page) {
  switch (page) {
    case kRequisites:
      // The model is unbound before the query is reopened and bound again after it, then reloaded.
      dbGrid1_->Model()->SetQuery(nullptr);
      dm_.OpenRecSMO();
      dbGrid1_->Model()->SetQuery(&dm_.RecSMO);
      dbGrid1_->Reload();
      break;
    case kPersons:
      dbGridEh1_->Model()->SetQuery(nullptr);
      dbGridEh2_->Model()->SetQuery(nullptr);
      dm_.OpenEnter();
      // Both grids are unbound before OpenEnter and rebound after it, the case grid before the
      // person grid that drives it.
      dbGridEh2_->Model()->SetQuery(&dm_.Medp3);
      dbGridEh1_->Model()->SetQuery(&dm_.Enter);
      dbGridEh1_->Reload();
      break;
    case kLpuDictionary:
      lpuFile_->setText(QStringLiteral("Файл: ") + Q(dictionary_->FilePath()));
      lpuModel_->Reload();
      // The ID cell of the first row is made current, so typing at once edits its code.
      if (lpuModel_->rowCount() > 0) dbGridLpu_->setCurrentIndex(lpuModel_->index(0, LpuDictModel::kId));
      break;
  }
}

void TfmRefbook::OnPersonRow(int row) {
  RunCommand([&] {
    if (row >= 0 && dm_.Enter.RecNo() != row) dm_.Enter.MoveTo(row);
  });
  // No person: no cases of anyone else.
  if (row < 0 && dm_.Medp3.IsOpen()) dm_.Medp3.Close();
  dbGridEh2_->Reload();
}

void TfmRefbook::accept() {
  // A failed Post shows the error and returns without closing; the edit stays pending and the
  // destructor cancels it if the dialog is then closed another way.
  if (page_ == kRequisites && dm_.RecSMO.IsEditing()) {
    try {
      dm_.RecSMO.Post();
    } catch (const std::exception& e) {
      ui_.Message(MessageIcon::Error, kTitleError, e.what());
      return;
    }
  }
  QDialog::accept();
}

bool TfmRefbook::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel1_ && event->type() == QEvent::Resize) PlaceOk();
  return QDialog::eventFilter(watched, event);
}

void TfmRefbook::PlaceOk() {
  // Right-aligned with kOkMargin and centred vertically: a 600-pixel panel, 41 high, with a 75x25
  // button gives x = 515, y = 8.
  ok_->move(panel1_->width() - ok_->width() - kOkMargin, (panel1_->height() - ok_->height()) / 2);
}

}  // namespace fssreg::gui
