/*
 * Tests the reference-book window that the main window's menu items open, run over a temporary
 * register and a home folder that each test sets up. A test fills the register through
 * RegisterFiller, and Start writes an FSS.ini that points at it with a run mode, then brings up
 * the data module and the main window. WithRefbook queues a callback for the next modal window
 * before triggering a menu item, so checks run while that window's modal loop is open. Stored
 * reads the register over its own connection, which lets the tests tell an edit the grid only
 * holds from one written to the register. The scripted UI collects the program's messages for the
 * tests to count and read.
 */
#include "gui/TfmRefbook.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "core/LpuTables.h"
#include "core/TDM.h"
#include "dbf/DbfTable.h"
#include "fb/Connection.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/RegisterFiller.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestRegister.h"
#include "gui/DatasetModel.h"
#include "gui/DbGrid.h"
#include "gui/GridFooter.h"
#include "gui/GuiTestApp.h"
#include "gui/LpuDictModel.h"
#include "gui/TfmMain.h"

namespace fssreg::gui {
namespace {

using fssreg::test::RegisterFiller;

// The main window over a fresh register; its menu items open the reference-book window.
class RefbookWindow : public ::testing::Test {
 protected:
  // The register file is written before Start opens it, so every test calls Fill first.
  void Fill(const std::function<void(RegisterFiller&)>& fill) { RegisterFiller::Fill(reg.Path(), fill); }
  // The register's answer to `sql` (one text) through a connection of its own.
  std::string Stored(const std::string& sql) {
    // A separate connection and read transaction, so the answer shows what the window wrote to the
    // register rather than what the data module holds; only the first field of the first row comes
    // back as text, e.g. count(*) gives "2".
    fb::Connection db;
    db.SetDatabaseName(reg.Path());
    db.Open();
    fb::Transaction read(db, fb::TransactionKind::Read);
    fb::Query q(read, sql);
    q.Open();
    return q.FieldAt(0).AsText();
  }
  void Start(const std::string& runMode) {
    // The ini is rewritten on each call, which lets MenuItemsFollowTheRunMode start again in a
    // second mode after resetting main and dm.
    std::ofstream(home.File("FSS.ini"))
        << "[Options]\nFSSDb=" << reg.Path() << "\nRunMode=" << runMode << "\n";
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->Start(home.Path().string(), ui));
    main = std::make_unique<TfmMain>(*dm, ui);
    ASSERT_TRUE(main->Started());
    main->show();
    // Lets the shown main window lay itself out and handle queued events before menu items are
    // queried.
    QApplication::processEvents();
  }
  // The result is used without a null check, so a wrong item name crashes the test instead of
  // failing it.
  QAction* Item(const char* name) { return main->findChild<QAction*>(name); }
  // Chooses the menu item and runs `check` on the reference-book window it shows, then closes
  // the window with its close box unless `check` closed it.
  void WithRefbook(const char* item, const std::function<void(TfmRefbook&)>& check) {
    // Set only if the next modal widget is a TfmRefbook; otherwise the check never runs and the
    // expectation below fails with the item's name.
    bool shown = false;
    // Registered before the trigger because triggering opens a modal window whose event loop does
    // not return until it closes; the callback runs inside that loop.
    test::WhenShown([&] {
      auto* window = qobject_cast<TfmRefbook*>(QApplication::activeModalWidget());
      if (!window) return;
      shown = true;
      check(*window);
      // An OK click or window.close() inside `check` has already hidden the window; any other
      // window is closed here so the modal loop can end.
      if (window->isVisible()) window->close();
    });
    Item(item)->trigger();
    EXPECT_TRUE(shown) << item;
  }
  template <typename T = QWidget>
  static T* Child(QWidget& window, const char* name) {
    auto* child = window.findChild<T*>(name);
    // A missing child is reported by name, but null is still returned to the caller.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  static QColor RowColour(DbGrid* grid, int row) {
    QTableView* view = grid->View();
    const QRect cell = view->visualRect(grid->Model()->index(row, 1));
    // Samples the grabbed viewport two pixels in from the cell's top-left corner in column 1,
    // reading the row's background.
    return view->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 2);
  }
  // The text of the message box the next modal step shows; the box is closed.
  static void CaptureMessageBox(QString& text) {
    // `text` is captured by reference, so the caller's string must outlive the next modal step;
    // accepting the box lets that step return.
    test::WhenShown([&text] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text = box->text();
        box->accept();
      }
    });
  }

  // Declared first so the application exists before any widget, and destroyed last; members go in
  // reverse order, so main is destroyed before dm, ui and the register.
  QApplication& app = test::TestApp();
  fssreg::test::TempDir home;
  fssreg::test::TestRegister reg;
  fssreg::test::ScriptedUi ui;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TfmMain> main;
};

TEST_F(RefbookWindow, MenuItemsFollowTheRunMode) {
  Fill([](RegisterFiller& f) { f.AddReferences(2013); });
  // TFOMS expects N4 hidden and N15 shown; SMO_1234 expects the reverse.
  for (const auto& [mode, smo] : {std::pair{"TFOMS", false}, std::pair{"SMO_1234", true}}) {
    SCOPED_TRACE(mode);
    Start(mode);
    EXPECT_EQ(Item("N4")->isVisible(), smo);
    EXPECT_EQ(Item("N15")->isVisible(), !smo);  // the organisation dictionary of the loads
    // The persons page and the signing program are offered in both modes.
    EXPECT_TRUE(Item("N5")->isVisible() && Item("N14")->isVisible());
    EXPECT_TRUE(Item("N5")->isEnabled() && Item("N14")->isEnabled());
    // main is reset before dm, the reverse of the order Start made them, so the next Start builds
    // a fresh pair over the rewritten ini.
    main.reset();
    dm.reset();
  }
}

TEST_F(RefbookWindow, RequisitesShowTheOneInsurerRowAndTakeNoNewRow) {
  Fill([](RegisterFiller& f) { f.AddReferences(2013); });
  Start("SMO_1234");
  WithRefbook("N4", [&](TfmRefbook& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Справочники - Реквизиты СМО..."));
    EXPECT_EQ(window.size(), QSize(600, 361));
    auto* grid = Child<DbGrid>(window, "DBGrid1");
    // The register holds two insurers (see the count below), but the grid shows only the one whose
    // code matches the run mode, 1234.
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Model()->FieldValue(0, "SMO_ID").AsText(), "1234");
    grid->View()->setFocus();
    // Two presses of Down on the only row add no new row and start no edit of RecSMO.
    QTest::keyClick(grid->View(), Qt::Key_Down);
    QTest::keyClick(grid->View(), Qt::Key_Down);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_FALSE(dm->RecSMO.IsEditing());

    // OK keeps 10 pixels from the panel's right edge at every size.
    auto* panel = Child(window, "Panel1");
    auto* ok = Child<QPushButton>(window, "OK");
    // Checked at the design size and after a resize, so the button must follow the panel's width.
    for (const QSize size : {QSize(600, 361), QSize(820, 500)}) {
      window.resize(size);
      QApplication::processEvents();
      EXPECT_EQ(ok->x(), panel->width() - ok->width() - 10);
    }
  });
  // The second insurer is still in the register; the window only hid it.
  EXPECT_EQ(Stored("select count(*) from smo"), "2");
}

TEST_F(RefbookWindow, OkStoresAnEditAndTheCloseBoxDropsIt) {
  Fill([](RegisterFiller& f) { f.AddReferences(2013); });
  Start("SMO_1234");
  const char* head = "select coalesce(head, '') from smo where smo_id='1234'";
  // Typed into the cell: held until OK.
  WithRefbook("N4", [&](TfmRefbook& window) {
    auto* grid = Child<DbGrid>(window, "DBGrid1");
    // Column 1 holds HEAD.
    const QModelIndex cell = grid->Model()->index(0, 1);  // HEAD
    grid->View()->setCurrentIndex(cell);
    grid->View()->edit(cell);
    auto* editor = grid->View()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // selectAll then insert replaces the whole cell text; Return commits the editor.
    editor->selectAll();
    editor->insert(QStringLiteral("Сидоров С.С."));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits queued
    // The committed cell puts RecSMO in edit, but nothing reaches the register until OK.
    EXPECT_TRUE(dm->RecSMO.IsEditing());
    EXPECT_EQ(Stored(head), "");  // not yet
    // OK both stores the edit and closes the window.
    QTest::mouseClick(Child<QPushButton>(window, "OK"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
  });
  EXPECT_EQ(Stored(head), "Сидоров С.С.");

  WithRefbook("N4", [&](TfmRefbook& window) {
    auto* grid = Child<DbGrid>(window, "DBGrid1");
    EXPECT_EQ(grid->Model()->index(0, 1).data().toString(), QStringLiteral("Сидоров С.С."));
    EXPECT_TRUE(
        grid->Model()->setData(grid->Model()->index(0, 1), QStringLiteral("Временный"), Qt::EditRole));
    window.close();  // the close box
  });
  // The cancelled value never reached the register, and a third opening still shows the stored
  // name.
  EXPECT_EQ(Stored(head), "Сидоров С.С.");
  EXPECT_FALSE(dm->RecSMO.IsEditing());
  WithRefbook("N4", [&](TfmRefbook& window) {
    EXPECT_EQ(Child<DbGrid>(window, "DBGrid1")->Model()->index(0, 1).data().toString(),
              QStringLiteral("Сидоров С.С."));
  });
}

TEST_F(RefbookWindow, OverLongRequisiteIsCutByTheEditorAndRefusedByTheGrid) {
  Fill([](RegisterFiller& f) { f.AddReferences(2013); });
  Start("SMO_1234");
  WithRefbook("N4", [&](TfmRefbook& window) {
    auto* grid = Child<DbGrid>(window, "DBGrid1");
    // Column 2 holds BUH.
    const QModelIndex cell = grid->Model()->index(0, 2);  // BUH, 75 characters
    grid->View()->setCurrentIndex(cell);
    grid->View()->edit(cell);
    auto* editor = grid->View()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor is capped at the column's 75 characters, so typing cannot exceed it.
    EXPECT_EQ(editor->maxLength(), 75);
    // Escape leaves the editor without committing anything.
    QTest::keyClick(editor, Qt::Key_Escape);

    QString shown;
    // Queued before setData because the refusal box is modal and shows inside that call.
    CaptureMessageBox(shown);
    // 76 copies of one Cyrillic letter, one over the column's limit.
    EXPECT_FALSE(grid->Model()->setData(cell, QString(76, QChar(0x0416)), Qt::EditRole));
    EXPECT_EQ(shown, QStringLiteral(
                         "Колонка \"Главный бухгалтер\" вмещает не более 75 символов: изменение не принято"));
    EXPECT_FALSE(dm->RecSMO.IsEditing());
    QTest::mouseClick(Child<QPushButton>(window, "OK"), Qt::LeftButton);
  });
  // The refusal went through a QMessageBox, not the scripted UI, so no message was recorded, and
  // OK stored nothing.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Stored("select coalesce(buh, '') from smo where smo_id='1234'"), "");
}

TEST_F(RefbookWindow, PersonsPageShowsTheConfirmedCaseInVioletAndTheSumOfTheCosts) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(2013);
    // Yakovlev gets three cases of 10050, 20000 and 30025, the second one confirmed; Abramov gets
    // one case of 500.
    const int p = f.AddTfomsPerson("Яковлев", "Яков", "Яковлевич", Date::FromYmd(1970, 1, 2), 2013, 3);
    f.AddCase(p, 2013, 3, 10050, false);
    f.AddCase(p, 2013, 3, 20000, true);
    f.AddCase(p, 2013, 3, 30025, false);
    f.AddCase(f.AddTfomsPerson("Абрамов", "Абрам", "Абрамович", Date::FromYmd(1960, 5, 6), 2013, 3), 2013, 3,
              500, false);
  });
  Start("TFOMS");
  WithRefbook("N5", [&](TfmRefbook& window) {
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Справочники - Список лиц получивших повреждения здоровья"));
    EXPECT_EQ(window.size(), QSize(750, 570));
    auto* persons = Child<DbGrid>(window, "DBGridEh1");
    auto* cases = Child<DbGrid>(window, "DBGridEh2");
    ASSERT_EQ(persons->RowCount(), 2);
    // Abramov comes first, shown as surname and initials.
    EXPECT_EQ(persons->Model()->index(0, 0).data().toString(), QStringLiteral("Абрамов А.А."));
    // Row 1 is Yakovlev; processing events lets the case grid follow the new current person.
    persons->SetCurrentRow(1);
    QApplication::processEvents();
    ASSERT_EQ(cases->RowCount(), 3);
    int violet = 0;
    for (int row = 0; row < 3; ++row) {
      const bool confirmed = cases->Model()->FieldValue(row, "FSS_CHECK").AsInt() == 1;
      // Only the confirmed case, the 20000 one, is drawn in RGB(176, 6, 247).
      EXPECT_EQ(RowColour(cases, row) == QColor(176, 6, 247), confirmed) << row;
      violet += confirmed;
    }
    EXPECT_EQ(violet, 1);
    // Column 6 sums Yakovlev's costs in hundredths: 10050 + 20000 + 30025 = 60075, shown as 600,75
    // with a comma; Abramov's 500 is not counted.
    EXPECT_EQ(cases->Model()->FooterText(6), QStringLiteral("600,75"));
    // The columns fill the grid's width.
    int width = 0;
    for (int c = 0; c < cases->Model()->columnCount(); ++c) width += cases->View()->columnWidth(c);
    // The column widths add up exactly to the viewport's width.
    EXPECT_EQ(width, cases->View()->viewport()->width());

    // A title click sorts, as in the main window: ascending, then descending.
    persons->ClickTitle(0);
    persons->ClickTitle(0);
    // After the second click Yakovlev is first, and he stays current, so the case grid keeps his
    // three cases.
    EXPECT_EQ(persons->Model()->index(0, 0).data().toString(), QStringLiteral("Яковлев Я.Я."));
    EXPECT_EQ(cases->RowCount(), 3);
  });
}

TEST_F(RefbookWindow, PersonsPageOfAnInsurerListsItsOwnPersons) {
  Fill([](RegisterFiller& f) {
    f.AddReferences(2013);
    // Person 555 belongs to the insurer; the TFOMS person below must not be listed in insurer
    // mode.
    f.AddSmoPerson(555, "Петров", "Пётр", "Петрович", Date::FromYmd(1970, 1, 2), 2013, 3);
    f.AddCase(555, 2013, 3, 1000, true);
    f.AddTfomsPerson("Тфомсов", "Тимур", "Тимурович", Date::FromYmd(1970, 1, 2), 2013, 3);
  });
  Start("SMO_1234");
  WithRefbook("N5", [&](TfmRefbook& window) {
    auto* persons = Child<DbGrid>(window, "DBGridEh1");
    ASSERT_EQ(persons->RowCount(), 1);
    EXPECT_EQ(persons->Model()->FieldValue(0, "ID").AsInt(), 555);
    EXPECT_EQ(Child<DbGrid>(window, "DBGridEh2")->RowCount(), 1);
  });
}

TEST_F(RefbookWindow, DictionaryPageTakesOnlyAnIdOfTheRegister) {
  Fill([](RegisterFiller& f) { f.AddReferences(2013); });  // organisations 1 and 2
  {
    // Creates the dictionary file in the home folder and appends one organisation that has a name
    // but no id.
    DbfTable table;
    fssreg::test::CreateTable(table, home.Path().string(), kLpuDictionaryFile, kLpuDictionaryFields);
    table.Close();
    BindLpuTable(table, home.Path().string(), kLpuDictionaryFile);
    table.Open();
    table.Append();
    table.FieldByName(kLpuNameField).SetText("Больница на горе");
    table.Post();
  }
  const std::string file = home.File(kLpuDictionaryFile);
  // Kept so the test can show that a refused id leaves the file byte for byte as it was.
  const std::string before = fssreg::test::ReadBytes(file);
  Start("TFOMS");
  WithRefbook("N15", [&](TfmRefbook& window) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Справочники - Словарь медицинских организаций ФСС..."));
    auto* view = Child<QTableView>(window, "DBGridLpu");
    QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, LpuDictModel::kName).data().toString(), QStringLiteral("Больница на горе"));

    // There is no organisation 99 in the register, so the edit is refused with a message through
    // the scripted UI.
    EXPECT_FALSE(model->setData(model->index(0, LpuDictModel::kId), QStringLiteral("99"), Qt::EditRole));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Организации с кодом \"99\" нет в регистре: код не записан в словарь");
    EXPECT_EQ(fssreg::test::ReadBytes(file), before);

    // Organisation 2 exists, so the id is taken and the organisation column shows the register's
    // name for it.
    EXPECT_TRUE(model->setData(model->index(0, LpuDictModel::kId), QStringLiteral("2"), Qt::EditRole));
    QApplication::processEvents();
    EXPECT_EQ(model->index(0, LpuDictModel::kId).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model->index(0, LpuDictModel::kOrganisation).data().toString(),
              QStringLiteral("ГБУЗ Областная поликлиника"));
  });
  // Accepting the id and closing the window added no second message.
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(RefbookWindow, SigningProgramThatCannotBeStartedIsReported) {
  Fill([](RegisterFiller& f) { f.AddReferences(2013); });
  Start("TFOMS");
  // The old PATH is saved so it can be put back right after the trigger, before any assertion that
  // could end the test.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // With PATH holding only the empty home folder, the signing program cannot be found.
  setenv("PATH", home.Path().c_str(), 1);  // no ZEP.exe anywhere
  Item("N14")->trigger();
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].title, "Ошибка");
  // rfind at position 0 checks that the text starts with this prefix; what follows the prefix is
  // the launch error's own text.
  EXPECT_EQ(ui.messages[0].text.rfind("Не удалось запустить программу ЭЦП ZEP.exe: ", 0), 0u);
}

}  // namespace
}  // namespace fssreg::gui
