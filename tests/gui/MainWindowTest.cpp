/*
 * Runs the main window end to end over a fresh register. Each test fills the database through
 * RegisterFiller, writes FSS.ini with the register path and a RunMode line, starts the TDM and
 * builds TfmMain over it, then works through real clicks, keys and menu actions. The ScriptedUi
 * passed to both answers the requests for files, years and export settings from its fields and
 * records what was asked and shown. The tests therefore read ui.messages, exportPages,
 * openFileFilters and toolPanelStates instead of driving modal windows. Grids are checked through
 * their models, the pixels they paint and their geometry.
 */
#include "gui/TfmMain.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/TDM.h"
#include "fb/Connection.h"
#include "fixtures/RegisterFiller.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestRegister.h"
#include "fixtures/TfomsFiles.h"
#include "fixtures/TreatmentYear.h"
#include "fixtures/WorkbookReader.h"
#include "gui/DatasetModel.h"
#include "gui/DbGrid.h"
#include "gui/GroupHeaderView.h"
#include "gui/GuiTestApp.h"
#include "gui/PeriodTree.h"

namespace fssreg::gui {
namespace {

using fssreg::test::RegisterFiller;

// The filled data uses the current year, and expected names such as register_<year>-03_ are built
// from it.
const int kYear = QDate::currentDate().year();

// A program directory with FSS.ini over a fresh register, the data module and the main window.
class MainWindow : public ::testing::Test {
 protected:
  // Opens its own connection to the register file and commits one write transaction, so the rows
  // are in the database before Start opens it; every test calls it before Start.
  void Fill(const std::function<void(RegisterFiller&)>& fill) {
    fb::Connection db;
    db.SetDatabaseName(reg.Path());
    db.Open();
    fb::Transaction write(db, fb::TransactionKind::Write);
    RegisterFiller filler(write);
    fill(filler);
    filler.Commit();
  }
  // Each call rewrites FSS.ini, so a test can start again after resetting window and dm; false
  // from TDM::Start or from Started means the start was refused, and window may then still be
  // null.
  bool Start(const std::string& runModeLine) {
    // runModeLine may hold several lines, as the search test appends an ini section after RunMode.
    std::ofstream(home.File("FSS.ini")) << "[Options]\nFSSDb=" << reg.Path() << "\n" << runModeLine << "\n";
    dm = std::make_unique<TDM>();
    if (!dm->Start(home.Path().string(), ui)) return false;
    window = std::make_unique<TfmMain>(*dm, ui);
    if (!window->Started()) return false;
    // The window is shown and its events processed, so the visibility, size and pixel checks see a
    // laid-out window.
    window->show();
    QApplication::processEvents();
    return true;
  }
  template <typename T = QWidget>
  T* Child(const char* name) {
    auto* child = window->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  DbGrid* Grid(const char* name) { return Child<DbGrid>(name); }
  // Reads the display text of one column for every row, top to bottom in the model's current
  // order.
  QStringList Column(DbGrid* grid, int column) {
    QStringList values;
    for (int r = 0; r < grid->RowCount(); ++r) values << grid->Model()->index(r, column).data().toString();
    return values;
  }
  // ASSERT in a void helper only leaves the helper, so the test goes on with the period it had
  // before.
  void ChoosePeriod(const QString& caption) { ASSERT_TRUE(Child<PeriodTree>("DBTree")->SelectNode(caption)); }
  // The colour the grid paints in the middle of a row's first visible column.
  QColor RowColour(DbGrid* grid, int row, int column = 1) {
    // The pixel is read 2 px inside the top-left corner of the cell, from a grab of the viewport,
    // so the row must be in view.
    QTableView* view = grid->View();
    const QRect cell = view->visualRect(grid->Model()->index(row, column));
    return view->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 2);
  }
  // A single click first makes the row current, then the double click follows on the centre of the
  // same column-1 cell.
  void DoubleClick(DbGrid* grid, int row) {
    QTableView* view = grid->View();
    const QRect cell = view->visualRect(grid->Model()->index(row, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // A menu counts as visible by its menuAction, the entry that shows or hides it in the menu bar.
  bool MenuVisible(const char* name) { return Child<QMenu>(name)->menuAction()->isVisible(); }

  // Declared first so the application exists before any widget or database object below.
  QApplication& app = test::TestApp();
  fssreg::test::TempDir home;
  fssreg::test::TestRegister reg;
  fssreg::test::ScriptedUi ui;
  std::unique_ptr<TDM> dm;
  // Declared after dm, so it is destroyed first; the tests that start several times reset window
  // before dm in the same order.
  std::unique_ptr<TfmMain> window;
};

TEST_F(MainWindow, RunModeChoosesPageAndMenus) {
  struct Case {
    const char* line;
    int page;
    bool n4, n9n11;
  };
  const Case cases[] = {
      {"", 0, false, true},  // absent: TFOMS
      {"RunMode=TFOMS", 0, false, true},
      {"RunMode=smo_1234", 1, true, false},  // the prefix test ignores case
      {"RunMode=XYZ", 0, true, false},       // TFOMS page, but not the TFOMS test
      {"RunMode=SMO_12", 1, true, false},    // the short code "12" is looked up
  };
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    // The short SMO code 12 is inserted next to the references, so RunMode=SMO_12 has a row to
    // find.
    fb::Query(f.Transaction(), "insert into smo (smo_id, name) values ('12', 'Короткий код')").Execute();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every case starts a new TDM and window over the same register; both are reset at the end of
    // the loop body.
    ASSERT_TRUE(Start(c.line));
    EXPECT_EQ(Child<QTabWidget>("pcMain")->currentIndex(), c.page);
    // The tab bar stays hidden in every mode, so the page is chosen by RunMode alone.
    EXPECT_FALSE(Child<QTabWidget>("pcMain")->tabBar()->isVisible());
    EXPECT_EQ(Child<QAction>("N4")->isVisible(), c.n4);
    EXPECT_EQ(MenuVisible("N9"), c.n9n11);
    EXPECT_EQ(MenuVisible("N11"), c.n9n11);
    EXPECT_TRUE(MenuVisible("N1") && MenuVisible("N3") && MenuVisible("N6"));
    EXPECT_EQ(Child<QToolButton>("btSearch")->isEnabled(), c.n9n11);  // the TFOMS test
    window.reset();
    dm.reset();
  }
}

TEST_F(MainWindow, UnknownSmoCodeEndsStartWithTheMessage) {
  Fill([](RegisterFiller& f) { f.AddReferences(kYear); });
  // The unknown code 9999 makes Start return false with this message, and the register database is
  // left closed.
  EXPECT_FALSE(Start("RunMode=SMO_9999"));
  EXPECT_EQ(ui.LastMessage().text,
            "Страховая компания с кодом \"9999\" не найдена. \n\rПроверьте правильность заполнения параметра "
            "RunMode в файле Fss.ini");
  EXPECT_FALSE(dm->dbFSS.IsOpen());
}

TEST_F(MainWindow, FirstShowLooksAsSpecified) {
  Fill([](RegisterFiller& f) { f.AddReferences(kYear); });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Регистр лиц, получивших повреждения здоровья вследствие "
                                                  "тяжелых несчастных случаев на производстве"));
  EXPECT_EQ(window->windowIconText(), QStringLiteral("Регистр несчастных случаев"));  // the taskbar's name
  // The case search is the fund's command: enabled in TFOMS mode.
  for (const char* name : {"RzBitBtn1", "btSaveSMO1", "btSearch", "btFSSUpload", "RzBitBtn4", "RzBitBtn5"})
    EXPECT_TRUE(Child<QToolButton>(name)->isEnabled());
  EXPECT_EQ(Child<QToolButton>("btSaveSMO1")->text(), QStringLiteral("Выгрузить \nфайл №1 \nдля СМО"));
  EXPECT_EQ(Child<QToolButton>("btSaveSMO1")->toolTip(),
            QStringLiteral("Получить файл для СМО\n(fss_mmyy.dbf)"));
  EXPECT_EQ(Child<QWidget>("DBTree")->width(), 121);
  EXPECT_EQ(Child<QWidget>("RzStatusBar1")->height(), 19);
  EXPECT_EQ(Child<QWidget>("panelV")->width(), 137);
  EXPECT_EQ(Child<QWidget>("statPr")->width(), 370);
  EXPECT_TRUE(Child<QLabel>("panelV")->text().startsWith(QStringLiteral("v.")));
  EXPECT_TRUE(Child<QLabel>("panelV")->text().contains(QStringLiteral(" от ")));
  EXPECT_EQ(Child<QLabel>("spDBPath")->text().toStdString(), reg.Path());

  // It cannot be made smaller than 814 x 452.
  window->resize(500, 300);
  // Asked for 500 x 300, the window keeps its minimum 814 x 452.
  QApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(814, 452));
}

TEST_F(MainWindow, MarksToggleByDoubleClickClearWithEscAndOutlivePeriods) {
  // The first fill gives January three persons and the second gives February two, as the row
  // counts below check.
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 1, 3, 1, false);
    f.FillPeriod(kYear, 2, 2, 1, false);
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  ChoosePeriod(QStringLiteral("январь"));
  DbGrid* persons = Grid("DBGridEh1");
  ASSERT_EQ(persons->RowCount(), 3);
  const QColor normal = RowColour(persons, 0);

  DoubleClick(persons, 0);
  EXPECT_EQ(window->Marked().Keys().size(), 1u);
  // A marked row paints grey 128,128,128, and a second double click on the same row unmarks it.
  EXPECT_EQ(RowColour(persons, 0), QColor(128, 128, 128));
  DoubleClick(persons, 0);  // twice: as before
  EXPECT_TRUE(window->Marked().Empty());
  EXPECT_EQ(RowColour(persons, 0), normal);

  DoubleClick(persons, 1);
  // Marks are kept by key, not by row, so the key survives February and row 1 of January is grey
  // again on return.
  const std::string key = window->Marked().Keys().front();
  ChoosePeriod(QStringLiteral("февраль"));
  EXPECT_EQ(persons->RowCount(), 2);
  EXPECT_EQ(window->Marked().Keys().front(), key);
  ChoosePeriod(QStringLiteral("январь"));
  EXPECT_EQ(RowColour(persons, 1), QColor(128, 128, 128));

  // Esc in the grid clears every mark at once.
  QTest::keyClick(persons->View(), Qt::Key_Escape);
  EXPECT_TRUE(window->Marked().Empty());
  EXPECT_NE(RowColour(persons, 1), QColor(128, 128, 128));
}

TEST_F(MainWindow, TitleClicksSortThePersonsAscendingDescendingAscending) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 3, 4, 1, false);
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  DbGrid* persons = Grid("DBGridEh1");
  auto* header = persons->Header();
  auto click = [&](int column) {
    // Aims at the middle of the header section in viewport coordinates, halfway down the header.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };
  // The expected orders are made from the column's own values, so the test does not depend on the
  // names RegisterFiller chose.
  QStringList ascending = Column(persons, 2);  // IM
  std::sort(ascending.begin(), ascending.end());
  QStringList descending = ascending;
  std::reverse(descending.begin(), descending.end());
  click(2);
  EXPECT_EQ(Column(persons, 2), ascending);
  click(2);
  EXPECT_EQ(Column(persons, 2), descending);
  click(2);
  EXPECT_EQ(Column(persons, 2), ascending);
  click(1);  // another title: ascending by the family name, the first title's mark cleared
  QStringList families = Column(persons, 1);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(persons->Mark(2), SortMark::None);
  // SortMark::Down is what the new column shows after its first, ascending click.
  EXPECT_EQ(persons->Mark(1), SortMark::Down);
}

TEST_F(MainWindow, ConfirmedOnlyFilterEmptiesTheCaseGridButKeepsThePersons) {
  int unconfirmed = 0;
  // Andreev has a case with the last AddCase argument true, painted as confirmed below, and one
  // with false; Borisov has only a false one.
  Fill([&](RegisterFiller& f) {
    f.AddReferences(kYear);
    const int a = f.AddTfomsPerson("Андреев", "Иван", "Иванович", Date::FromYmd(1970, 1, 1), kYear, 4);
    f.AddCase(a, kYear, 4, 10000, true);
    f.AddCase(a, kYear, 4, 20000, false);
    unconfirmed = f.AddTfomsPerson("Борисов", "Пётр", "Петрович", Date::FromYmd(1971, 1, 1), kYear, 4);
    f.AddCase(unconfirmed, kYear, 4, 30000, false);
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  DbGrid* persons = Grid("DBGridEh1");
  DbGrid* cases = Grid("DBGridEh3");
  ASSERT_EQ(persons->RowCount(), 2);
  // The case grid follows the current person, the first row, so Andreev's two cases show.
  EXPECT_EQ(cases->RowCount(), 2);
  EXPECT_EQ(RowColour(cases, 0), QColor(176, 6, 247));  // FSS-confirmed case

  // N10 is a checkable filter: while on, only confirmed cases of the current person remain, and
  // the person list is unchanged.
  Child<QAction>("N10")->trigger();
  EXPECT_TRUE(Child<QAction>("N10")->isChecked());
  EXPECT_EQ(cases->RowCount(), 1);
  persons->SetCurrentRow(1);
  EXPECT_EQ(persons->RowCount(), 2);
  // Borisov's only case is unconfirmed, so none is left; turning N10 off again brings back
  // Andreev's confirmed one.
  EXPECT_EQ(cases->RowCount(), 0);  // all of this person's cases are unconfirmed
  Child<QAction>("N10")->trigger();
  EXPECT_EQ(cases->RowCount(), 1);
}

// How many receivers a signal has: the question QObject keeps to itself and its heirs.
struct SignalProbe : QObject {
  // receivers is a protected member of QObject; taking its address through this derived class lets
  // it be called on any QObject.
  static int Receivers(const QObject* sender, const char* signal) {
    return (sender->*&SignalProbe::receivers)(signal);
  }
};

// Whether a command has a handler of ours. A menu listens to the triggering of each of its items
// itself, so an item has a handler when more than its menus listen.
bool Handled(const QToolButton* button) { return SignalProbe::Receivers(button, SIGNAL(clicked(bool))) > 0; }
// Counts the QMenu holders among associatedObjects and reports a handler when triggered has more
// receivers than that count, or toggled has any: an item in one menu with one slot connected gives
// 2 > 1.
bool Handled(const QAction* action) {
  int menus = 0;
  for (const QObject* holder : action->associatedObjects())
    menus += qobject_cast<const QMenu*>(holder) ? 1 : 0;
  return SignalProbe::Receivers(action, SIGNAL(triggered(bool))) > menus ||
         SignalProbe::Receivers(action, SIGNAL(toggled(bool))) > 0;
}

// A button or menu item the user can press always runs something: a command that is not built
// yet is disabled, never a click that does nothing. The printing items follow the person list.
TEST_F(MainWindow, EveryEnabledCommandHasAHandler) {
  // Two fills of May give the person list rows in both modes, so the printing items must be
  // enabled.
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 5, 2, 1, false);
    f.FillPeriod(kYear, 5, 2, 1, true);
  });
  for (const char* mode : {"RunMode=TFOMS", "RunMode=SMO_1234"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(Start(mode));
    ChoosePeriod(QStringLiteral("май"));
    EXPECT_TRUE(dm->PrintMenuEnabled());
    QStringList idle, built;
    for (const char* panel : {"toolPanel", "RzPanel2"}) {
      for (auto* button : Child<QWidget>(panel)->findChildren<QToolButton*>()) {
        const bool handled = Handled(button);
        // idle gathers enabled commands without a handler; built gathers those with one, whatever
        // their state.
        if (button->isEnabled() && !handled) idle << button->objectName();
        if (handled) built << button->objectName();
      }
    }
    // Only actions named N followed by digits count, and submenu actions are skipped, since a
    // menu's own action only opens it.
    for (auto* action : window->findChildren<QAction*>(QRegularExpression(QStringLiteral("^N\\d+$")))) {
      if (action->menu()) continue;
      const bool handled = Handled(action);
      if (action->isEnabled() && !handled) idle << action->objectName();
      if (handled) built << action->objectName();
    }
    EXPECT_TRUE(idle.isEmpty()) << idle.join(' ').toStdString();
    // The commands built so far can be used.
    for (const QString& name :
         {"RzBitBtn1", "btSaveSMO1", "btSaveSMO2", "RzBitBtn2", "N2", "N10", "N7", "N8"})
      EXPECT_TRUE(built.contains(name)) << name.toStdString();
    EXPECT_TRUE(Child<QToolButton>("RzBitBtn1")->isEnabled());
    EXPECT_TRUE(Child<QAction>("N2")->isEnabled());
    EXPECT_TRUE(Child<QAction>("N7")->isEnabled());
    EXPECT_TRUE(Child<QAction>("N8")->isEnabled());
    // Reset in this order so the next mode starts from a new TDM and window.
    window.reset();
    dm.reset();
  }
}

// With references only there are no persons, so both printing items stay disabled.
TEST_F(MainWindow, PrintMenuStaysDisabledWithoutPersons) {
  Fill([](RegisterFiller& f) { f.AddReferences(kYear); });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  EXPECT_FALSE(dm->PrintMenuEnabled());
  EXPECT_FALSE(Child<QAction>("N7")->isEnabled());
  EXPECT_FALSE(Child<QAction>("N8")->isEnabled());
}

TEST_F(MainWindow, PrintMenuSavesTheRegisterPrintoutOfTheMarkedOrAllPersonsAndOpensIt) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 3, 3, 2, false);
  });
  // The templates are copied into the program directory before Start; the printouts are expected
  // under reports there.
  std::filesystem::copy(fssreg::test::BinDir() / "templates", home.Path() / "templates");
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  ChoosePeriod(QStringLiteral("март"));
  const std::string reports = (home.Path() / "reports").string();
  const std::string name = "register_" + std::to_string(kYear) + "-03_";

  Child<QAction>("N8")->trigger();  // nobody marked: nothing at all
  EXPECT_TRUE(ui.openedDocuments.empty());
  EXPECT_TRUE(ui.messages.empty());

  // With row 1 marked, N8 saves the marked person's printout and N7 that of all persons, each
  // opened through ui.
  DoubleClick(Grid("DBGridEh1"), 1);
  Child<QAction>("N8")->trigger();
  Child<QAction>("N7")->trigger();
  ASSERT_EQ(ui.openedDocuments.size(), 2u);
  for (const auto& path : ui.openedDocuments) {
    EXPECT_EQ(std::filesystem::path(path).parent_path().string(), reports);
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind(name, 0), 0u) << path;
  }
  // The two saves get different names, so the second does not overwrite the first.
  EXPECT_NE(ui.openedDocuments[0], ui.openedDocuments[1]);
  // The total row falls lower as cases are added: A7 with the marked person's two cases, A11 with
  // all three persons' six.
  EXPECT_EQ(fssreg::test::ReadWithOpenpyxl(ui.openedDocuments[0]).At("A7").value, "ИТОГО:");   // two cases
  EXPECT_EQ(fssreg::test::ReadWithOpenpyxl(ui.openedDocuments[1]).At("A11").value, "ИТОГО:");  // six cases
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MainWindow, SmoPageShowsAnsweredCasesInColourAndEmptyPeriodsEmpty) {
  // Person 7's two June cases differ only in cents and in their last AddCase argument.
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.AddSmoPerson(7, "Соколов", "Андрей", "Николаевич", Date::FromYmd(1980, 5, 5), kYear, 6);
    f.AddCase(7, kYear, 6, 45000, false, true);
    f.AddCase(7, kYear, 6, 55000, false, false);
  });
  ASSERT_TRUE(Start("RunMode=SMO_1234"));
  ChoosePeriod(QStringLiteral("июнь"));
  DbGrid* cases = Grid("DBGridEh4");
  ASSERT_EQ(cases->RowCount(), 2);
  // The footer of column 8 sums both cases: 45000 and 55000 cents make 1000,00, written with a
  // comma.
  EXPECT_EQ(cases->Model()->FooterText(8), QStringLiteral("1000,00"));  // SUM_S
  // The answered case is found by OMS_UPLOAD2 = 1 rather than by row order, since the grid's order
  // is not fixed here.
  const int answered = cases->Model()->FieldValue(0, "OMS_UPLOAD2").AsInt() == 1 ? 0 : 1;
  EXPECT_EQ(RowColour(cases, answered), QColor(176, 6, 247));
  EXPECT_FALSE(cases->Model()->index(0, 3).data().toString().isEmpty());  // kind of care looked up

  ChoosePeriod(QStringLiteral("июль"));  // no cases: both grids empty, nothing of June left
  EXPECT_EQ(Grid("DBGridEh2")->RowCount(), 0);
  EXPECT_EQ(cases->RowCount(), 0);
}

// The insurer fills the kind of care from the list of kinds (MEDP_T): the drop-down shows their
// names, the choice is stored as the case's TYPE_H, and a title click sorts by the names shown.
TEST_F(MainWindow, SmoCaseKindOfCareIsChosenFromItsListAndSortsByName) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.AddSmoPerson(7, "Соколов", "Андрей", "Николаевич", Date::FromYmd(1980, 5, 5), kYear, 6);
    for (int64_t cents : {45000, 55004, 55001}) f.AddCase(7, kYear, 6, cents, false);  // КС, АПП, ДСП
  });
  ASSERT_TRUE(Start("RunMode=SMO_1234"));
  ChoosePeriod(QStringLiteral("июнь"));
  DbGrid* cases = Grid("DBGridEh4");
  ASSERT_EQ(cases->RowCount(), 3);
  // Column index of the kind-of-care name in the SMO case grid.
  const int naim = 3;
  EXPECT_EQ(cases->Model()->ShownTitle(naim), QStringLiteral("Вид мед.помощи"));

  // The drop-down of the first case: every kind by name.
  QTableView* view = cases->View();
  const QModelIndex first = cases->Model()->index(0, naim);
  view->setCurrentIndex(first);
  // edit opens the grid's editor on the cell, and the combo box it creates is a child of the
  // viewport, which is where it is looked up.
  view->edit(first);
  auto* list = view->viewport()->findChild<QComboBox*>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
  EXPECT_EQ(names, QStringList({"КС", "ДСП", "СД", "СПС", "АПП"}));
  EXPECT_EQ(list->currentText(), QStringLiteral("КС"));

  // Choosing "СД" stores its key 3 in the register and the cell shows the name.
  list->setCurrentIndex(list->findText(QStringLiteral("СД")));
  // Setting the index alone does not store anything; emitting activated does, as a user's pick
  // would.
  emit list->activated(list->currentIndex());
  QApplication::processEvents();
  EXPECT_EQ(cases->Model()->index(0, naim).data().toString(), QStringLiteral("СД"));
  const int64_t caseId = cases->Model()->FieldValue(0, "ID").AsInt();
  fb::Connection db;
  db.SetDatabaseName(reg.Path());
  db.Open();
  // A separate read transaction on a new connection sees what the grid committed.
  fb::Transaction read(db, fb::TransactionKind::Read);
  fb::Query stored(read, "select type_h from medp where id=:id");
  stored.SetParam("id", caseId);
  stored.Open();
  // The choice is stored as the key text 3, while the cell shows the name.
  EXPECT_EQ(stored.FieldByName("TYPE_H").AsText(), "3");

  // Sorting by the title: by the names shown, not by the keys behind them.
  cases->ClickTitle(naim);
  EXPECT_EQ(Column(cases, naim), QStringList({"АПП", "ДСП", "СД"}));  // by key: ДСП 2, СД 3, АПП 5
  cases->ClickTitle(naim);
  // The second click reverses the order of the names.
  EXPECT_EQ(Column(cases, naim), QStringList({"СД", "ДСП", "АПП"}));
}

TEST_F(MainWindow, AFailingPersonQueryShowsTheDatabaseErrorAndTheWindowGoesOn) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 8, 2, 1, false);
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  ChoosePeriod(QStringLiteral("август"));
  ASSERT_EQ(Grid("DBGridEh1")->RowCount(), 2);
  const std::string sql = dm->Enter_fss.Sql();
  // The person query is replaced with one on a missing table, so opening September fails inside
  // the database; the original SQL is kept for restoring.
  dm->Enter_fss.SetSql("select * from no_such_table where years=:years @@months@");
  QString shown;
  // The error box is modal; the queued action records its text and accepts it, so ChoosePeriod can
  // return.
  test::WhenShown([&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  ChoosePeriod(QStringLiteral("сентябрь"));
  // The message carries the database's own text, with the table name in upper case.
  EXPECT_TRUE(shown.contains(QStringLiteral("NO_SUCH_TABLE"))) << shown.toStdString();
  EXPECT_EQ(Grid("DBGridEh1")->RowCount(), 0);  // no rows of August left behind
  EXPECT_EQ(Grid("DBGridEh3")->RowCount(), 0);

  // With the SQL restored, the same window loads August again.
  dm->Enter_fss.SetSql(sql);
  ChoosePeriod(QStringLiteral("август"));
  EXPECT_EQ(Grid("DBGridEh1")->RowCount(), 2);
}

TEST_F(MainWindow, RowDetailOfATfomsCaseListsItsFoundServices) {
  int caseId = 0;
  Fill([&](RegisterFiller& f) {
    f.AddReferences(kYear);
    const int p = f.AddTfomsPerson("Морозов", "Дмитрий", "Сергеевич", Date::FromYmd(1965, 3, 3), kYear, 9);
    caseId = f.AddCase(p, kYear, 9, 77700, true);
    // One found service is inserted straight into findeduslug with cost 100 and selected 1.
    fb::Query add(
        f.Transaction(),
        "insert into findeduslug (medp_id, vidpom, startd, finish, diag, cost, cost_tfoms, lpu_id, selected)"
        " values (:id, '1', '2013-09-01', '2013-09-05', 'S72.0', 100, 120, 1, 1)");
    add.SetParam("id", caseId);
    add.Execute();
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  DbGrid* cases = Grid("DBGridEh3");
  ASSERT_EQ(cases->RowCount(), 1);
  cases->ShowDetail(0);
  DbGrid* detail = Grid("DBGridEhdetail");
  ASSERT_EQ(detail->RowCount(), 1);
  // Column 4 shows cost 100 as 100,00 and column 6 shows selected 1 as a checked box.
  EXPECT_EQ(detail->Model()->index(0, 4).data().toString(), QStringLiteral("100,00"));
  EXPECT_EQ(detail->Model()->index(0, 6).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// At the window's first size, opening a case's detail panel keeps the case row and the footer
// sums in view; the panel shows its titles and its rows, up to five, for which the person grid
// above gives room when the case grid has too little.
TEST_F(MainWindow, DetailPanelKeepsTheCaseRowAndTheFooterInView) {
  // Six cases: the last gets eight services and the others three, by running the same insert
  // repeatedly with one parameter.
  Fill([&](RegisterFiller& f) {
    f.AddReferences(kYear);
    const int p = f.AddTfomsPerson("Морозов", "Дмитрий", "Сергеевич", Date::FromYmd(1965, 3, 3), kYear, 9);
    for (int c = 0; c < 6; ++c) {
      const int caseId = f.AddCase(p, kYear, 9, 77700 + c, true);
      fb::Query add(
          f.Transaction(),
          "insert into findeduslug (medp_id, vidpom, startd, finish, diag, cost, cost_tfoms, lpu_id, "
          "selected) values (:id, '1', '2013-09-01', '2013-09-05', 'S72.0', 100, 120, 1, 1)");
      add.SetParam("id", caseId);
      for (int s = 0; s < (c == 5 ? 8 : 3); ++s) add.Execute();
    }
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  // The layout checks hold for the first size 941 x 544, so the test stops if the window opens at
  // another size.
  ASSERT_EQ(window->size(), QSize(941, 544));
  DbGrid* cases = Grid("DBGridEh3");
  ASSERT_EQ(cases->RowCount(), 6);
  auto* footer = cases->findChild<QWidget*>("footer");
  ASSERT_NE(footer, nullptr);
  DbGrid* detail = Grid("DBGridEhdetail");
  for (int row : {0, 5}) {
    SCOPED_TRACE(row);
    cases->ShowDetail(row);
    QApplication::processEvents();
    ASSERT_EQ(detail->RowCount(), row == 5 ? 8 : 3);
    QTableView* view = cases->View();
    const QRect cell = view->visualRect(cases->Model()->index(row, 1));
    // The case row must lie wholly inside the viewport and keep the default row height.
    EXPECT_TRUE(view->viewport()->rect().contains(cell))
        << "row " << cell.y() << "+" << cell.height() << " in " << view->viewport()->height();
    EXPECT_EQ(cell.height(), view->verticalHeader()->defaultSectionSize());
    EXPECT_TRUE(footer->isVisible());
    EXPECT_GE(footer->height(), footer->sizeHint().height());
    const QRect footerRect(footer->mapTo(cases, QPoint(0, 0)), footer->size());
    const QRect detailRect(detail->mapTo(cases, QPoint(0, 0)), detail->size());
    EXPECT_TRUE(cases->rect().contains(footerRect));
    EXPECT_FALSE(footerRect.intersects(detailRect));
    EXPECT_TRUE(detail->isVisible());
    QTableView* detailView = detail->View();
    // The last row expected in view is row 2 of three, or row 4 of eight, since the panel gives
    // room for up to five rows.
    const QRect last = detailView->visualRect(detail->Model()->index(row == 5 ? 4 : 2, 0));
    EXPECT_TRUE(detailView->viewport()->rect().contains(last))
        << last.y() << " in " << detailView->viewport()->height();
    EXPECT_TRUE(cases->rect().contains(detailRect));
    // The person grid above may give room, but not below its minimum size hint.
    EXPECT_GE(Grid("DBGridEh1")->height(), Grid("DBGridEh1")->minimumSizeHint().height());
    // The panel is hidden before the next case row is tried.
    cases->HideDetail();
  }
}

TEST_F(MainWindow, SmoFile1ButtonAsksForPageZeroOfTheExportDialogAndCancelWritesNothing) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 10, 2, 1, false);
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  // The command asks ui for page 0 of the export dialog; ui.exportParams is not set in this test,
  // and the persons stay listed afterwards.
  Child<QToolButton>("btSaveSMO1")->click();
  EXPECT_EQ(ui.exportPages, std::vector<int>{0});
  EXPECT_TRUE(Child<QWidget>("toolPanel")->isEnabled());  // enabled again after the command
  EXPECT_EQ(Grid("DBGridEh1")->RowCount(), 2);
}

TEST_F(MainWindow, SmoFile2ButtonExportsIntoTheDirectoryOfPageTwoWithTheToolPanelDisabled) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 10, 2, 1, false);
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  fssreg::test::TempDir out;
  // ui answers the export dialog with dir[2] pointing at a fresh directory.
  ExportParams params;
  params.dir[2] = out.Path().string();
  ui.exportParams = params;
  // States recorded during Start are cleared, so only this command's are compared: disabled, then
  // enabled again.
  ui.toolPanelStates.clear();
  Child<QToolButton>("btSaveSMO2")->click();
  EXPECT_EQ(ui.exportPages, std::vector<int>{2});
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
  ASSERT_FALSE(ui.messages.empty());
  // rfind(..., 0) == 0 checks that the message starts with the success text followed by the
  // directory.
  EXPECT_EQ(ui.LastMessage().text.rfind("Успешно выгружено: \n\rИрбис: " + out.Path().string(), 0), 0u)
      << ui.LastMessage().text;
  // Exactly two files are written into that directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 2);
}

TEST_F(MainWindow, TfomsFileButtonLoadsTheChosenFileAndTheListsShowIt) {
  Fill([](RegisterFiller& f) { f.AddReferences(kYear); });
  ASSERT_TRUE(Start("RunMode=SMO_1234"));
  fssreg::test::TempDir in;
  char name[32];
  // The second file's name carries the code 1234, month 10 and the two-digit year, so year 2013
  // gives medp_1234_fss_1013.dbf.
  std::snprintf(name, sizeof name, "medp_1234_fss_10%02d.dbf", kYear % 100);
  fssreg::test::WriteSmo1File(in.File("fss_1013.dbf"),
                              {{7, "Петров", "Пётр", "Павлович", Date::FromYmd(1970, 3, 5),
                                Date::FromYmd(2013, 10, 1), Date::FromYmd(2013, 9, 20)}});
  fssreg::test::Smo2Case c;
  c.nPp = 7;
  c.nId = 70;
  fssreg::test::WriteSmo2File(in.File(name), {c});
  for (const std::string& file : {in.File("fss_1013.dbf"), in.File(name)}) {
    // Each file is named in ui.fileToOpen and loaded by its own click, and each load must end with
    // the success message.
    ui.fileToOpen = file;
    Child<QToolButton>("RzBitBtn2")->click();
    EXPECT_EQ(ui.LastMessage().text, "Успешно загружено!");
  }
  // The filter last asked for offers both file forms, with the SMO code 1234 in the second
  // pattern.
  EXPECT_EQ(ui.openFileFilters.back(),
            "Файлы ТФОМС (fss_mmyy.dbf;medp_xxxx_fss_mmyy.dbf)|fss_*.dbf;medp_1234*.dbf");
  ChoosePeriod(QStringLiteral("октябрь"));
  ASSERT_EQ(Grid("DBGridEh2")->RowCount(), 1);
  EXPECT_EQ(Grid("DBGridEh4")->RowCount(), 1);
}

// The FSS claims loop: the upload asks for page 1 of the export dialog, the
// load of FSS file #2 for its file; cancelled, neither writes anything.
TEST_F(MainWindow, FssUploadAndFssFile2ButtonsAskForTheirInputAndCancelChangesNothing) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(kYear);
    f.FillPeriod(kYear, 10, 2, 1, false);
  });
  ASSERT_TRUE(Start("RunMode=TFOMS"));
  ui.toolPanelStates.clear();
  // The upload asks for page 1 of the export dialog, with the tool panel disabled during the
  // command and enabled after.
  Child<QToolButton>("btFSSUpload")->click();
  EXPECT_EQ(ui.exportPages, std::vector<int>{1});
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
  // The load of FSS file 2 asks for a PR99000 file and shows no message.
  Child<QToolButton>("RzBitBtn4")->click();
  EXPECT_EQ(ui.openFileFilters, std::vector<std::string>{"Файл ФСС (PR99000*.dbf)|PR99000*.dbf"});
  EXPECT_TRUE(ui.messages.empty());
  // No case has an fss_upload value, so nothing was recorded as sent.
  fb::Query sent(dm->FSS_t_read, "select count(*) from medp where fss_upload is not null");
  sent.Open();
  EXPECT_EQ(sent.FieldAt(0).AsInt(), 0);
}

TEST_F(MainWindow, SearchButtonRecordsTheFoundCasesAndTheListsShowThem) {
  int person = 0;
  Fill([&](RegisterFiller& f) {
    f.AddReferences(kYear);
    person = f.AddTfomsPerson("Морозов", "Дмитрий", "Сергеевич", Date::FromYmd(1965, 3, 3), kYear, 9);
  });
  fssreg::test::TreatmentYear treatment(kYear);
  fssreg::test::HospitalStay stay;
  // The stay uses upper-case names and the polyclinic record mixed case; the search still ties
  // both to the person.
  stay.family = "МОРОЗОВ";
  stay.name = "ДМИТРИЙ";
  stay.father = "СЕРГЕЕВИЧ";
  stay.dr = Date::FromYmd(1965, 3, 3);
  stay.startd = Date::FromYmd(kYear, 9, 2);
  stay.finish = Date::FromYmd(kYear, 9, 12);
  treatment.hospital.AddStay(stay);
  fssreg::test::PolyclinicRecord record;
  record.fam = "Морозов";
  record.im = "Дмитрий";
  record.ot = "Сергеевич";
  record.dr = stay.dr;
  record.dZa = record.dPUsl = Date::FromYmd(kYear, 9, 20);
  record.lpuOgrn = "1027700000002";
  treatment.polyclinic.AddRecord(record);
  // Close is called before Start, so the window's search reads finished treatment data.
  treatment.Close();
  ASSERT_TRUE(Start("RunMode=TFOMS\n" + treatment.IniSection()));
  ChoosePeriod(QStringLiteral("сентябрь"));
  EXPECT_EQ(Grid("DBGridEh1")->RowCount(), 0);  // no case yet: not listed

  // ui.year is the answer to the year dialog of the search.
  ui.year = kYear;
  Child<QToolButton>("btSearch")->click();
  EXPECT_EQ(ui.yearPresets, std::vector<int>{kYear});  // the year of the period on screen
  EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts()[0];
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
  EXPECT_TRUE(Child<QWidget>("toolPanel")->isEnabled());
  // Both treatment databases are closed again after the search.
  EXPECT_FALSE(dm->stacBase.IsOpen() || dm->polBase.IsOpen());

  // Choosing the period again reloads the lists, which now include the person.
  ChoosePeriod(QStringLiteral("сентябрь"));
  ASSERT_EQ(Grid("DBGridEh1")->RowCount(), 1);
  EXPECT_EQ(Grid("DBGridEh1")->Model()->FieldValue(0, "ID").AsInt(), person);
  // The hospital stay gives a КС case and the polyclinic record an АПП case, listed in that order.
  EXPECT_EQ(Column(Grid("DBGridEh3"), 2), (QStringList{QStringLiteral("КС"), QStringLiteral("АПП")}));
}

}  // namespace
}  // namespace fssreg::gui
