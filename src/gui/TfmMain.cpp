/*
 * Builds the main window: a period tree on the left and a two-page tab widget, each page holding a
 * tool panel over a vertical splitter of a person grid, a case grid and that grid's detail panel,
 * plus the menus and the status bar. The constructor builds every widget first, then SettleRunMode
 * picks the page from the run mode and may stop creation; only while started_ stays true are the
 * grids bound to the data module's queries, the commands wired and the tree loaded. Tool-button
 * commands go through OnCommand, which reads the tree and the person grids again afterwards, and a
 * row change in a person grid moves its query and reloads the case grid under it. The marked set
 * marked_ is shared by both person grids' row styles, the double-click toggle, the "print marked"
 * item and the Escape key, which clears it.
 */
#include "gui/TfmMain.h"

#include <algorithm>

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/SignTool.h"
#include "admin/UpdateDb.h"
#include "core/ExportDispatcher.h"
#include "core/FileVersion.h"
#include "core/TDM.h"
#include "core/ToolPanelGuard.h"
#include "core/Ui.h"
#include "core/WorkflowResult.h"
#include "fb/Query.h"
#include "gui/Application.h"
#include "gui/DatasetModel.h"
#include "gui/DbGrid.h"
#include "gui/GuiText.h"
#include "gui/MainGridColumns.h"
#include "gui/PeriodTree.h"
#include "gui/RowStyles.h"
#include "gui/TfmRefbook.h"
#include "gui/ToolPanel.h"
#include "reports/PrintRegister.h"
#include "search/SearchCases.h"
#include "search/ServiceMatching.h"
#include "smo/ExportAnswer.h"
#include "smo/LoadTfoms.h"
#include "tfoms/ExportFss.h"
#include "tfoms/ExportSmo1.h"
#include "tfoms/ExportSmo2.h"
#include "tfoms/LoadAnswer.h"
#include "tfoms/LoadFss1.h"
#include "tfoms/LoadFss2.h"

namespace fssreg::gui {

namespace {

// Commands whose workflow is not built yet: their buttons and menu items stay disabled, so that
// no click does nothing. Wiring a command in WireCommands takes its name off this list.
const char* const kNotBuiltYet[] = {"RzBitBtn6", "N12", "N13"};

// Linear search of kNotBuiltYet by object name; true when the name is absent, so an object with an
// empty or unlisted name counts as built.
bool IsBuilt(const QObject* command) {
  return std::find(std::begin(kNotBuiltYet), std::end(kNotBuiltYet), command->objectName()) ==
         std::end(kNotBuiltYet);
}

QIcon Icon(QStyle::StandardPixmap pixmap) { return QApplication::style()->standardIcon(pixmap); }

// Null is tested before AsInt, so a row whose flag field is empty gets no style instead of being
// read as a number.
bool IsOne(const Value& v) { return !v.IsNull() && v.AsInt() == 1; }

}  // namespace

// Widgets are created in a fixed order: the pages and menus must exist before SettleRunMode and
// WireCommands, which find buttons, actions and menus by object name.
TfmMain::TfmMain(TDM& dm, Ui& ui, QWidget* parent) : QMainWindow(parent), dm_(dm), ui_(ui) {
  setObjectName("fmMain");
  setWindowTitle(QStringLiteral(
      "Регистр лиц, получивших повреждения здоровья вследствие тяжелых несчастных случаев на производстве"));
  setWindowIconText(QString::fromUtf8(kApplicationTitle));  // the program's name on the taskbar

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  dbTree_ = new PeriodTree(central);
  // The tree keeps a fixed width; the tab widget added next with stretch 1 takes all the remaining
  // width.
  dbTree_->setFixedWidth(121);
  layout->addWidget(dbTree_);

  pcMain_ = new QTabWidget(central);
  pcMain_->setObjectName("pcMain");
  pcMain_->setDocumentMode(true);
  // Created without a parent; addTab reparents each sheet into pcMain_.
  auto* tabSheet1 = new QWidget;
  tabSheet1->setObjectName("TabSheet1");
  auto* tabSheet2 = new QWidget;
  tabSheet2->setObjectName("TabSheet2");
  pcMain_->addTab(tabSheet1, QStringLiteral("ТФОМС"));
  pcMain_->addTab(tabSheet2, QStringLiteral("СМО"));
  layout->addWidget(pcMain_, 1);
  setCentralWidget(central);

  // BuildMenus has to run before SettleRunMode, which looks up N4, N15, N9 and N11 with findChild
  // and dereferences the result.
  BuildTfomsPage(tabSheet1);
  BuildSmoPage(tabSheet2);
  BuildMenus();
  BuildStatusBar();

  // The size is set before centring because the offset uses rect(): the 941x544 rectangle is what
  // gets centred on the primary screen's available area.
  resize(941, 544);
  setMinimumSize(814, 452);
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  // When the SMO code check fails, started_ becomes false and the constructor returns here with no
  // query bound, nothing wired and no filter installed; showEvent then skips its work too.
  SettleRunMode();
  if (!started_) return;

  // The grid models keep pointers to queries owned by dm_: the TFOMS page shows Enter_fss, MedP
  // and findedusl, the SMO page Enter_smo, Medp2 and findedusl1.
  dbGridEh1_->Model()->SetQuery(&dm_.Enter_fss);
  dbGridEh3_->Model()->SetQuery(&dm_.MedP);
  dbGridEhDetail_->Model()->SetQuery(&dm_.findedusl);
  dbGridEh2_->Model()->SetQuery(&dm_.Enter_smo);
  dbGridEh4_->Model()->SetQuery(&dm_.Medp2);
  dbGridEhDetail1_->Model()->SetQuery(&dm_.findedusl1);
  WireServiceMatching();
  // The listener captures this; the destructor clears it so the data module never calls into a
  // destroyed window.
  dm_.SetPrintMenuListener([this](bool enabled) { EnablePrintMenu(enabled); });
  WireCommands();
  // Runs after WireCommands, so a listed name stays disabled even if wiring enabled it.
  DisableCommandsNotBuilt();
  connect(dbTree_, &PeriodTree::periodChosen, this, &TfmMain::OnPeriodChosen);
  qApp->installEventFilter(this);  // keys reach the window before its controls
  // First read of the period tree; RefreshGrids then reloads both person grids and sets the print
  // items.
  RunCommand([&] { dbTree_->Load(dm_.Tree); });
  RefreshGrids();
}

// Undoes the two registrations made by the constructor: the application-wide filter and the
// print-menu listener.
TfmMain::~TfmMain() {
  qApp->removeEventFilter(this);
  dm_.SetPrintMenuListener(nullptr);
}

// Only the buttons kept in members are used directly later; btSaveSMO2, RzBitBtn5 and btSearch are
// found again by object name in WireCommands, so those names must match.
void TfmMain::BuildTfomsPage(QWidget* page) {
  toolPanel_ = new ToolPanel("toolPanel", 57, page);
  rzBitBtn1_ = toolPanel_->AddButton("RzBitBtn1", {"Загрузить", "из файла", "№1 от ФСС"},
                                     {"Загрузить данные от ФСС", "(файл RT99000YYMMDD.dbf)"},
                                     Icon(QStyle::SP_DialogOpenButton));
  btSaveSMO1_ =
      toolPanel_->AddButton("btSaveSMO1", {"Выгрузить ", "файл №1 ", "для СМО"},
                            {"Получить файл для СМО", "(fss_mmyy.dbf)"}, Icon(QStyle::SP_DialogSaveButton));
  toolPanel_
      ->AddButton("btSearch", {"Поиск ", "оказанной ", "мед.помощи"},
                  {"Поиск случаев оказанной медицинской помощи", "за выбранный год"},
                  Icon(QStyle::SP_FileDialogContentsView))
      ->setEnabled(false);
  btFSSUpload_ = toolPanel_->AddButton("btFSSUpload", {"Выгрузить ", "файл для ", "ФСС"},
                                       {"Выгрузить файл оказанной медицинской помощи", "(RS99000YYMMDD.dbf)"},
                                       Icon(QStyle::SP_DialogSaveButton));
  rzBitBtn4_ = toolPanel_->AddButton("RzBitBtn4", {"Загрузить ", "из файла ", "№2 от ФСС"},
                                     {"Загрузить данные от ФСС", "(файл PR99000YYMMDD.dbf)"},
                                     Icon(QStyle::SP_DialogOpenButton));
  toolPanel_->AddButton("btSaveSMO2", {"Выгрузить ", "файл №2 ", "для СМО"},
                        {"Получить файл для СМО", "(medp_XXXX_fss_mmyy.dbf)"},
                        Icon(QStyle::SP_DialogSaveButton));
  toolPanel_->AddButton("RzBitBtn5", {"Загрузить ", "из файла от ", "СМО"},
                        {"Загрузить данные от СМО", "(файл opl_XXXX_mmyy.dbf)"},
                        Icon(QStyle::SP_DialogOpenButton));
  toolPanel_->AddSpacer();
  toolPanel_->AddButton("RzBitBtn6", {}, {"Контроль записей"}, Icon(QStyle::SP_DialogApplyButton));

  dbGridEh1_ = new DbGrid("DBGridEh1", TfomsPersonColumns());
  // The lambda reads dbGridEh1_ at call time, after the assignment on the line above has happened.
  dbGridEh1_->SetRowStyle([this](int row) { return MarkedRowStyle(dbGridEh1_, row); });
  dbGridEh3_ = new DbGrid("DBGridEh3", TfomsCaseColumns());
  dbGridEh3_->SetFooterVisible(true);
  // A case row with FSS_CHECK equal to 1 gets kConfirmedRow; a null or any other value leaves the
  // grid's default look.
  dbGridEh3_->SetRowStyle([this](int row) -> std::optional<RowStyle> {
    if (IsOne(dbGridEh3_->Model()->FieldValue(row, "FSS_CHECK"))) return kConfirmedRow;
    return std::nullopt;
  });
  dbGridEhDetail_ = new DbGrid("DBGridEhdetail", TfomsDetailColumns());
  // Opening this panel emits detailShown, handled by OnTfomsDetailShown, which fills findedusl for
  // the row's ID.
  dbGridEh3_->SetDetailPanel(dbGridEhDetail_);

  auto* split = new QSplitter(Qt::Vertical, page);
  split->setObjectName("Panel1");
  split->addWidget(dbGridEh1_);
  split->addWidget(dbGridEh3_);
  split->setChildrenCollapsible(false);
  // Starting heights of 226 and 200 pixels; stretch factor 1 on the case grid gives it any extra
  // height when the window grows, and no pane can be collapsed to zero.
  split->setSizes({226, 200});
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolPanel_);
  layout->addWidget(split, 1);

  connect(dbGridEh1_, &DbGrid::currentRowChanged, this, &TfmMain::OnTfomsPersonRow);
  // A double click marks or unmarks the person under the key MarkKeyField names.
  connect(dbGridEh1_, &DbGrid::rowDoubleClicked, this, [this](int row) { ToggleMark(dbGridEh1_, row); });
  connect(dbGridEh3_, &DbGrid::currentRowChanged, this, [this](int row) { OnCaseRow(dbGridEh3_, row); });
  connect(dbGridEh3_, &DbGrid::detailShown, this, &TfmMain::OnTfomsDetailShown);
}

void TfmMain::BuildSmoPage(QWidget* page) {
  rzPanel2_ = new ToolPanel("RzPanel2", 57, page);
  rzPanel2_->AddButton("RzBitBtn2", {"Загрузить из ", "файла от ", "ТФОМС"},
                       {"Загрузить данные из файла от ТФОМС"}, Icon(QStyle::SP_DialogOpenButton));
  rzPanel2_->AddButton("RzBitBtn3", {"Выгрузить ", "файл для ", "ТФОМС"}, {"Получить файл для ТФОМС"},
                       Icon(QStyle::SP_DialogSaveButton));

  dbGridEh2_ = new DbGrid("DBGridEh2", SmoPersonColumns());
  dbGridEh2_->SetRowStyle([this](int row) { return MarkedRowStyle(dbGridEh2_, row); });
  dbGridEh4_ = new DbGrid("DBGridEh4", SmoCaseColumns());
  dbGridEh4_->SetEditable(true);
  // Column 3 shows NAIM from dm_.type_h for the entry whose ID equals the row's TYPE_H.
  dbGridEh4_->Model()->SetLookup(
      3, {.keyField = "TYPE_H", .list = &dm_.type_h, .listKey = "ID", .listResult = "NAIM"});
  dbGridEh4_->SetFooterVisible(true);
  dbGridEh4_->SetRowStyle([this](int row) -> std::optional<RowStyle> {
    // The same rule as the TFOMS case grid, keyed on OMS_UPLOAD2 instead of FSS_CHECK.
    if (IsOne(dbGridEh4_->Model()->FieldValue(row, "OMS_UPLOAD2"))) return kConfirmedRow;
    return std::nullopt;
  });
  dbGridEhDetail1_ = new DbGrid("DBGridEhdetail1", SmoDetailColumns());
  dbGridEh4_->SetDetailPanel(dbGridEhDetail1_);

  auto* split = new QSplitter(Qt::Vertical, page);
  split->setObjectName("RzPanel3");
  split->addWidget(dbGridEh2_);
  split->addWidget(dbGridEh4_);
  split->setChildrenCollapsible(false);
  split->setSizes({198, 220});
  split->setStretchFactor(1, 1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(rzPanel2_);
  layout->addWidget(split, 1);

  connect(dbGridEh2_, &DbGrid::currentRowChanged, this, &TfmMain::OnSmoPersonRow);
  connect(dbGridEh2_, &DbGrid::rowDoubleClicked, this, [this](int row) { ToggleMark(dbGridEh2_, row); });
  // A single click on an SMO person is reported to the data module by row index; showEvent does
  // the same for the row current at first showing.
  connect(dbGridEh2_, &DbGrid::cellClicked, this, [this](int row, int) { dm_.RememberSmoPerson(row); });
  connect(dbGridEh4_, &DbGrid::currentRowChanged, this, [this](int row) { OnCaseRow(dbGridEh4_, row); });
}

void TfmMain::BuildMenus() {
  // The object name is set on both the QMenu and its menuAction, so a lookup as either type finds
  // it by the same name.
  auto menu = [this](const char* name, const QString& caption) {
    QMenu* m = menuBar()->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
  };
  auto item = [](QMenu* m, const char* name, const QString& caption) {
    QAction* a = m->addAction(caption);
    a->setObjectName(name);
    return a;
  };
  QMenu* n1 = menu("N1", QStringLiteral("Действия"));
  n2_ = item(n1, "N2", QStringLiteral("Обновление базы данных..."));
  item(n1, "N14", QStringLiteral("ЭЦП"));
  QMenu* n3 = menu("N3", QStringLiteral("Справочники"));
  item(n3, "N4", QStringLiteral("Реквизиты СМО..."));
  item(n3, "N5", QStringLiteral("Список лиц получивших повреждения здоровья"));
  item(n3, "N15", QStringLiteral("Словарь медицинских организаций ФСС..."));
  QMenu* n6 = menu("N6", QStringLiteral("Печать"));
  n7_ = item(n6, "N7", QStringLiteral("Печать всех"));
  n8_ = item(n6, "N8", QStringLiteral("Печать отмеченных"));
  QMenu* n9 = menu("N9", QStringLiteral("Вид"));
  n10_ = item(n9, "N10", QStringLiteral("Только подтвержденные ФСС"));
  n10_->setCheckable(true);
  // The only checkable item; each toggle re-runs the data module's confirmed-only filter through
  // OnConfirmedOnly.
  connect(n10_, &QAction::toggled, this, &TfmMain::OnConfirmedOnly);
  QMenu* n11 = menu("N11", QStringLiteral("Выборки"));
  item(n11, "N12", QStringLiteral("Статистика ФСС"));
  item(n11, "N13", QStringLiteral("Удержания..."));
}

// Left to right: the version label, the database path stretching over the free width, and the
// progress bar kept at the right edge as a permanent widget.
void TfmMain::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("RzStatusBar1");
  bar->setFixedHeight(19);
  panelV_ = new QLabel(bar);
  panelV_->setObjectName("panelV");
  panelV_->setFixedWidth(137);
  spDBPath_ = new QLabel(bar);
  spDBPath_->setObjectName("spDBPath");
  spDBPath_->setEnabled(false);
  statPr_ = new QProgressBar(bar);
  statPr_->setObjectName("statPr");
  statPr_->setFixedWidth(370);
  statPr_->setTextVisible(false);
  // A neutral 0..100 range at zero until SetProgress is first called.
  statPr_->setRange(0, 100);
  statPr_->setValue(0);
  bar->addWidget(panelV_);
  bar->addWidget(spDBPath_, 1);
  bar->addPermanentWidget(statPr_);
}

void TfmMain::SettleRunMode() {
  pcMain_->tabBar()->hide();  // the program chooses the page, not the user
  mode_ = dm_.GetRunMode();
  // Two separate tests: the page index follows IsSmoPrefix, while the menu visibility below
  // follows IsTfoms.
  if (mode_.IsSmoPrefix()) {
    // Index 1 is the SMO page, index 0 the TFOMS page, as added in the constructor.
    pcMain_->setCurrentIndex(1);
    // An unknown SMO code has been reported and the register closed: the program ends.
    if (!dm_.CheckSmoCode(ui_)) {
      started_ = false;
      return;
    }
  } else {
    pcMain_->setCurrentIndex(0);
  }

  const bool tfoms = mode_.IsTfoms();
  // Requisites of an SMO are offered outside TFOMS mode; the dictionary item and the View and
  // Selections menus only in TFOMS mode.
  findChild<QAction*>("N4")->setVisible(!tfoms);
  findChild<QAction*>("N15")->setVisible(tfoms);
  findChild<QMenu*>("N9")->menuAction()->setVisible(tfoms);
  findChild<QMenu*>("N11")->menuAction()->setVisible(tfoms);

  const std::string exe = QApplication::applicationFilePath().toStdString();
  const Date fileDate = ExeFileDate();
  // The label joins the executable's file version with its file date.
  panelV_->setText(Q("v." + FileVersionText(exe) + " от " + fileDate.ToDmy()));
  spDBPath_->setText(Q(dm_.dbFSS.DatabaseName()));
  marked_.Clear();
}

// The commands built so far; the other buttons and items are wired as their workflows arrive.
// Each handler asks, runs and shows the result; errors it does not handle reach the error box.
void TfmMain::WireCommands() {
  // Every export lambda below dereferences this dispatcher, so it must exist before any of them
  // can be clicked.
  exportDispatcher_ = std::make_unique<ExportDispatcher>(ui_);
  OnCommand(btSaveSMO1_, [this] {
    // The guard lives for the whole lambda; the export commands here take one, the load commands
    // do not.
    ToolPanelGuard panel(ui_);
    // Each Ask function returns an empty optional when the user cancels, and then nothing is run
    // or shown.
    if (auto input = AskExportSmo1(*exportDispatcher_)) ShowResult(ui_, RunExportSmo1(dm_, ui_, *input));
  });
  OnCommand(rzBitBtn1_, [this] {
    if (auto input = AskLoadFss1(dm_, ui_)) ShowResult(ui_, RunLoadFss1(dm_, ui_, *input));
  });
  // The claims loop with FSS is the fund's: both buttons are enabled in TFOMS mode.
  btFSSUpload_->setEnabled(mode_.IsTfoms());
  rzBitBtn4_->setEnabled(mode_.IsTfoms());
  OnCommand(btFSSUpload_, [this] {
    ToolPanelGuard panel(ui_);
    if (auto input = AskExportFss(*exportDispatcher_)) ShowResult(ui_, RunExportFss(dm_, ui_, *input));
  });
  OnCommand(rzBitBtn4_, [this] {
    if (auto input = AskLoadFss2(ui_)) ShowResult(ui_, RunLoadFss2(dm_, ui_, *input));
  });
  // Looked up by the object name given in BuildTfomsPage; renaming the button there breaks this
  // lookup.
  OnCommand(findChild<QToolButton*>("btSaveSMO2"), [this] {
    ToolPanelGuard panel(ui_);
    if (auto input = AskExportSmo2(*exportDispatcher_)) ShowResult(ui_, RunExportSmo2(dm_, ui_, *input));
  });
  OnCommand(findChild<QToolButton*>("RzBitBtn5"), [this] {
    if (auto input = AskLoadAnswer(ui_)) ShowResult(ui_, RunLoadAnswer(dm_, ui_, *input));
  });
  OnCommand(findChild<QToolButton*>("RzBitBtn3"), [this] { ExportAnswer(); });
  OnCommand(findChild<QToolButton*>("RzBitBtn2"), [this] {
    if (auto input = AskLoadTfoms(dm_, ui_)) ShowResult(ui_, RunLoadTfoms(dm_, ui_, *input));
  });
  // The case search starts disabled and nothing else enables it: it is the fund's command.
  auto* btSearch = findChild<QToolButton*>("btSearch");
  btSearch->setEnabled(mode_.IsTfoms());
  OnCommand(btSearch, [this] {
    if (auto input = AskSearchCases(dm_, ui_)) ShowResult(ui_, RunSearchCases(dm_, ui_, *input));
  });
  connect(n2_, &QAction::triggered, this, [this] {
    // Declared outside RunCommand so it survives the lambda: it stays empty when the user cancels
    // or the update throws, and only a finished update can end the program.
    std::optional<WorkflowResult> result;
    RunCommand([&] {
      // The assignment stores the update's result and the dereference passes the same value to
      // ShowResult.
      if (auto input = AskUpdateDb(ui_)) ShowResult(ui_, *(result = RunUpdateDb(dm_, ui_, *input)));
    });
    if (result && ProgramMustEnd(*result)) close();  // the next start works against the changed register
  });
  connect(n7_, &QAction::triggered, this, [this] {
    RunCommand([&] {
      if (auto input = reports::AskPrintRegister(dm_))
        ShowResult(ui_, reports::RunPrintRegister(dm_, ui_, *input));
    });
  });
  connect(n8_, &QAction::triggered, this, [this] {
    RunCommand([&] {
      // Unlike N7, the marked set is passed, so only the persons marked with double clicks are
      // printed.
      if (auto input = reports::AskPrintRegister(dm_, marked_))
        ShowResult(ui_, reports::RunPrintRegister(dm_, ui_, *input));
    });
  });
  // Each call binds one menu item to a fresh TfmRefbook; the item's own text becomes the dialog's
  // caption.
  auto refbook = [this](const char* item, TfmRefbook::Page page) {
    QAction* action = findChild<QAction*>(item);
    connect(action, &QAction::triggered, this,
            [=, this] { TfmRefbook::Run(dm_, ui_, page, action->text(), this); });
  };
  refbook("N4", TfmRefbook::kRequisites);
  refbook("N5", TfmRefbook::kPersons);
  refbook("N15", TfmRefbook::kLpuDictionary);
  // Menu commands run through RunCommand only; unlike the tool buttons, none of them reloads the
  // tree or the grids afterwards.
  connect(findChild<QAction*>("N14"), &QAction::triggered, this,
          [this] { RunCommand([&] { ShowResult(ui_, RunSignTool(dm_)); }); });
}

// A button's command; afterwards the tree and the lists are read again, as the command may have changed them.
void TfmMain::OnCommand(QToolButton* button, std::function<void()> command) {
  // The command is moved into the lambda; the reload runs after every click once RunCommand
  // returns, including a cancelled one.
  connect(button, &QToolButton::clicked, this, [this, command = std::move(command)] {
    RunCommand(command);
    ReloadAfterLoad();
  });
}

// The key is compared as text with the marked set, so a null key is never shown as marked.
std::optional<RowStyle> TfmMain::MarkedRowStyle(DbGrid* grid, int row) const {
  const Value key = grid->Model()->FieldValue(row, dm_.MarkKeyField());
  if (!key.IsNull() && marked_.Contains(key.AsText())) return kMarkedRow;
  return std::nullopt;
}

void TfmMain::DisableCommandsNotBuilt() {
  // A listed name may belong to a button or to a menu action; both lookups are tried and a miss is
  // skipped.
  for (const char* name : kNotBuiltYet) {
    if (auto* button = findChild<QToolButton*>(name)) button->setEnabled(false);
    if (auto* action = findChild<QAction*>(name)) action->setEnabled(false);
  }
}

// A load may add periods and persons: the tree and the lists are read again.
void TfmMain::ReloadAfterLoad() {
  RunCommand([&] { dbTree_->Load(dm_.Tree); });
  RefreshGrids();
}

// shown_ limits this work to the first showing; later shows, and any show after a failed start,
// only run the base handler.
void TfmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_ || !started_) return;
  shown_ = true;
  // Expands the tree node whose text is the current year followed by " год".
  dbTree_->ExpandNode(QString::number(QDate::currentDate().year()) + QStringLiteral(" год"));
  // Uses MedP's current ID when MedP is open, otherwise a null Value.
  RunCommand([&] { dm_.OpenFoundServices(dm_.MedP.IsOpen() ? dm_.MedP.FieldByName("ID") : Value()); });
  // The detail panel of the visible case grid; the SMO one also remembers the current person.
  if (mode_.IsSmoPrefix()) dm_.RememberSmoPerson(dbGridEh2_->CurrentRow());
}

// Installed on the application, so it sees key presses for every object; a key event propagated to
// parents reaches it again, and only the focus widget in this window is counted, so each press is
// handled once.
bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this && widget == QApplication::focusWidget()) {
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) marked_.Clear();
      // Any key press repaints the person grid; Escape first empties the marked set.
      PersonGrid()->RepaintRows();
    }
  }
  // The base result is returned, so no key is swallowed here.
  return QMainWindow::eventFilter(watched, event);
}

// DBGridEh1 in TFOMS mode, DBGridEh2 otherwise.
DbGrid* TfmMain::PersonGrid() const { return mode_.IsTfoms() ? dbGridEh1_ : dbGridEh2_; }

void TfmMain::SetToolPanelEnabled(bool enabled) {
  (pcMain_->currentIndex() == 1 ? rzPanel2_ : toolPanel_)->setEnabled(enabled);
}

void TfmMain::SetProgress(int position, int max) {
  // A max of zero or below shows an empty bar: SetProgress(5, 0) gives range 0..100 at 0,
  // SetProgress(30, 120) gives range 0..120 at 30.
  statPr_->setRange(0, max > 0 ? max : 100);
  statPr_->setValue(max > 0 ? position : 0);
}

void TfmMain::OnPeriodChosen() { RefreshGrids(); }

void TfmMain::RefreshGrids() {
  // Only the person grids are reloaded here; the case grids follow their person-row handlers.
  dbGridEh1_->Reload();
  dbGridEh2_->Reload();
  UpdatePrintMenu();
}

void TfmMain::OnTfomsPersonRow(int row) {
  RunCommand([&] {
    // The query is moved only when its record differs from the row, so a repeated signal for the
    // same row causes no repositioning.
    if (row >= 0 && dm_.Enter_fss.RecNo() != row) dm_.Enter_fss.MoveTo(row);
  });
  // An empty person list leaves the case list closed: no rows of another person or period.
  if (row < 0 && dm_.MedP.IsOpen()) dm_.MedP.Close();
  dbGridEh3_->Reload();
}

void TfmMain::OnSmoPersonRow(int row) {
  RunCommand([&] {
    if (row >= 0 && dm_.Enter_smo.RecNo() != row) dm_.Enter_smo.MoveTo(row);
  });
  if (row < 0 && dm_.Medp2.IsOpen()) dm_.Medp2.Close();
  dbGridEh4_->Reload();
}

// Returns early when no query is bound, the row is negative or the query already stands on it.
void TfmMain::OnCaseRow(DbGrid* grid, int row) {
  fb::Query* query = grid->Model()->Query();
  if (!query || row < 0 || query->RecNo() == row) return;
  RunCommand([&] { query->MoveTo(row); });
}

void TfmMain::ToggleMark(DbGrid* grid, int row) {
  const Value key = grid->Model()->FieldValue(row, dm_.MarkKeyField());
  // A row with a null key cannot be marked.
  if (key.IsNull()) return;
  marked_.Toggle(key.AsText());
  grid->RepaintRows();
}

void TfmMain::OnConfirmedOnly(bool checked) {
  RunCommand([&] { dm_.SetConfirmedOnly(checked); });
  // The filter only affects the TFOMS case grid, so only that grid is reloaded.
  dbGridEh3_->Reload();
}

void TfmMain::OnTfomsDetailShown(int row) {
  // The ID comes from the row that opened the panel, not from the query's current record.
  RunCommand([&] { dm_.OpenFoundServices(dbGridEh3_->Model()->FieldValue(row, "ID")); });
  dbGridEhDetail_->Reload();
}

// The SMO case grid's panel lists the insurer's services of the case; a tick is saved at once.
void TfmMain::WireServiceMatching() {
  matching_ = std::make_unique<ServiceMatching>(dm_, ui_);
  dbGridEhDetail1_->SetEditable(true);
  connect(dbGridEh4_, &DbGrid::detailShown, this, [this](int row) {
    RunCommand([&] {
      OnCaseRow(dbGridEh4_, row);
      matching_->DetailShown();
    });
    dbGridEhDetail1_->Reload();
  });
  connect(dbGridEh4_, &DbGrid::detailHidden, this, [this] { matching_->DetailClosed(); });
  connect(dbGridEh4_, &DbGrid::cellClicked, this, [this](int row, int) {
    bool reread = false;
    RunCommand([&] {
      OnCaseRow(dbGridEh4_, row);
      // CaseClicked's result decides whether the case grid is read again after RunCommand.
      reread = matching_->CaseClicked();
    });
    if (reread) dbGridEh4_->Reload();
  });
  connect(dbGridEhDetail1_, &DbGrid::cellClicked, this, [this](int row, int) {
    RunCommand([&] {
      // The service query is moved only when open and on another row, then the tick of that
      // service is saved.
      if (row >= 0 && dm_.findedusl1.IsOpen() && dm_.findedusl1.RecNo() != row) dm_.findedusl1.MoveTo(row);
      matching_->SaveTick();
    });
  });
}

// The answer for the fund: the check first, then the dialog's page, the export and the printout.
void TfmMain::ExportAnswer() {
  ToolPanelGuard panel(ui_);
  const WorkflowResult check = CheckExportAnswer(dm_, ui_);
  if (check.outcome != Outcome::Done) return ShowResult(ui_, check);
  const std::optional<ExportAnswerInput> input = AskExportAnswer(*exportDispatcher_);
  if (!input) return;
  const ExportAnswerResult exported = RunExportAnswer(dm_, ui_, *input);
  ShowResult(ui_, exported);
  // The printout is tried only after the export result has been shown, and its result is shown
  // only when one is returned.
  if (auto printed = PrintExportedAnswer(dm_, ui_, *input, exported)) ShowResult(ui_, *printed);
}

void TfmMain::UpdatePrintMenu() { EnablePrintMenu(dm_.PrintMenuEnabled()); }

void TfmMain::EnablePrintMenu(bool enabled) {
  // IsBuilt keeps the items off while their names are on kNotBuiltYet, whatever the data module
  // reports.
  n7_->setEnabled(enabled && IsBuilt(n7_));
  n8_->setEnabled(enabled && IsBuilt(n8_));
}

}  // namespace fssreg::gui
