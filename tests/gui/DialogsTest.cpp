/*
 * Drives the export, period, year, error-list, message and file dialogs through their real
 * widgets: each test queues its clicks with WhenShown before the call that starts the modal loop,
 * the queued action runs inside that loop, and the results are checked after the call returns. The
 * ExportDialog fixture gives each test a TfmExport with the twelve months loaded. Its Child looks
 * a widget up by object name and records a failure when the name is missing. Its Run opens the
 * dialog on a chosen page. The other tests create TestApp first and then their dialog or QtUi
 * directly, because widgets need the application object to exist.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include "gui/GuiTestApp.h"
#include "gui/QtTranslation.h"
#include "gui/QtUi.h"
#include "gui/TfmErr.h"
#include "gui/TfmExport.h"
#include "gui/TfmPeriod.h"
#include "gui/TfmSelY.h"

namespace fssreg::gui {
namespace {

using test::TestApp;
using test::WhenShown;

// The list handed to SetMonths pairs each month number with its name, 1 to 12 in order, so combo
// index i stands for month i + 1 throughout these tests.
std::vector<std::pair<int, std::string>> Months() {
  return {{1, "январь"}, {2, "февраль"}, {3, "март"},     {4, "апрель"},   {5, "май"},     {6, "июнь"},
          {7, "июль"},   {8, "август"},  {9, "сентябрь"}, {10, "октябрь"}, {11, "ноябрь"}, {12, "декабрь"}};
}

class ExportDialog : public ::testing::Test {
 protected:
  // Every test starts with the months loaded, so the month combo has 12 items with the first one
  // current.
  void SetUp() override { dialog.SetMonths(Months()); }
  template <typename T>
  T* Child(const char* name) {
    // ASSERT_* cannot be used in a function that returns a value, so EXPECT_NE records the missing
    // name and the null pointer still goes back to the caller.
    auto* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // Shows the dialog on `page`, lets `action` work on it and then presses Cancel if it is still open.
  bool Run(int page, const std::function<void()>& action) {
    // The page is written into params before Execute so the dialog opens on it; Execute's return
    // value is what the tests read as OK (true) or Cancel (false).
    params.page = page;
    WhenShown([&] {
      action();
      // BitBtn1 is pressed only when the action did not already close the dialog, for example with
      // RzBitBtn3, so Execute returns without a user at the screen.
      if (dialog.isVisible()) Child<QPushButton>("BitBtn1")->click();
    });
    return dialog.Execute(params);
  }
  // Members are initialised in declaration order, so this must stay above dialog.
  QApplication& app = TestApp();  // before any widget
  TfmExport dialog;
  // Kept across the Run calls of one test; Run itself changes only page, and after an accepted
  // showing the tests read dir, print, month and year from it.
  ExportParams params;
};

TEST_F(ExportDialog, StartsWithFirstMonthCurrentYearEmptyDirsAndPrintTicked) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Выгрузка данных"));
  // The first size is fixed at 427 x 178.
  EXPECT_EQ(dialog.size(), QSize(427, 178));
  EXPECT_EQ(Child<QComboBox>("dblcMonth")->currentText(), QStringLiteral("январь"));
  EXPECT_EQ(Child<QComboBox>("dblcMonth")->maxVisibleItems(), 12);
  EXPECT_EQ(Child<QSpinBox>("expYear")->value(), QDate::currentDate().year());
  for (const char* name : {"edDir", "edDir2", "edDir3", "edDir4"})
    EXPECT_TRUE(Child<QLineEdit>(name)->text().isEmpty());
  EXPECT_TRUE(Child<QCheckBox>("cbPrint")->isChecked());
  EXPECT_TRUE(Child<QPushButton>("RzBitBtn3")->isDefault());
}

// Page 2 is used, so only edDir3 may count: an empty field, then a path that does not exist under
// the temporary directory, then a real directory typed into edDir2 of page 1, and last the real
// directory in edDir3.
TEST_F(ExportDialog, OkClosesOnlyOnAnExistingDirectoryOfTheShownPage) {
  QTemporaryDir existing;
  bool stayedOpenOnEmpty = false, stayedOpenOnMissing = false;
  const bool ok = Run(2, [&] {
    EXPECT_EQ(Child<QStackedWidget>("pcExport")->currentIndex(), 2);
    Child<QPushButton>("RzBitBtn3")->click();
    // Visibility right after the click tells whether OK closed the dialog; while it stays open the
    // action can go on.
    stayedOpenOnEmpty = dialog.isVisible();
    Child<QLineEdit>("edDir3")->setText(existing.path() + "/missing");
    Child<QPushButton>("RzBitBtn3")->click();
    stayedOpenOnMissing = dialog.isVisible();
    // A directory typed on another page does not count for the page shown.
    Child<QLineEdit>("edDir2")->setText(existing.path());
    Child<QPushButton>("RzBitBtn3")->click();
    EXPECT_TRUE(dialog.isVisible());
    Child<QLineEdit>("edDir3")->setText(existing.path());
    Child<QPushButton>("RzBitBtn3")->click();
  });
  EXPECT_TRUE(stayedOpenOnEmpty);
  EXPECT_TRUE(stayedOpenOnMissing);
  EXPECT_TRUE(ok);
  // dir is indexed by page, so the accepted path of page 2 lands in dir[2] and page stays 2.
  EXPECT_EQ(params.dir[2], existing.path().toStdString());
  EXPECT_EQ(params.page, 2);
}

// chooseFolder is a replaceable callable, so the tests answer the folder dialog without one being
// shown: first with one.path(), later with an empty QString as a cancelled folder dialog gives.
TEST_F(ExportDialog, PagesKeepTheirOwnDirectoriesAndValuesSurviveCancel) {
  QTemporaryDir one, two;
  dialog.chooseFolder = [&](const QString&) { return one.path(); };
  // RzBitBtn4 on page 1 fills edDir2 from chooseFolder; Run then cancels, so Execute returns
  // false, yet the field keeps the text and edDir3 of page 2 is untouched.
  EXPECT_FALSE(Run(1, [&] { Child<QToolButton>("RzBitBtn4")->click(); }));
  EXPECT_EQ(Child<QLineEdit>("edDir2")->text(), one.path());
  EXPECT_TRUE(Child<QLineEdit>("edDir3")->text().isEmpty());

  // A cancelled folder dialog leaves the field as it was.
  dialog.chooseFolder = [](const QString&) { return QString(); };
  EXPECT_FALSE(Run(1, [&] { Child<QToolButton>("RzBitBtn4")->click(); }));
  EXPECT_EQ(Child<QLineEdit>("edDir2")->text(), one.path());

  // Answer export without printing: the next showing of page 3 still has the box cleared.
  EXPECT_TRUE(Run(3, [&] {
    Child<QCheckBox>("cbPrint")->setChecked(false);
    Child<QLineEdit>("edDir4")->setText(two.path());
    Child<QPushButton>("RzBitBtn3")->click();
  }));
  // An accepted export with cbPrint cleared hands back print false; the next showing of page 3,
  // though cancelled, still shows the cleared box and the edDir4 path.
  EXPECT_FALSE(params.print);
  bool printShown = true;
  QString dirShown;
  EXPECT_FALSE(Run(3, [&] {
    printShown = Child<QCheckBox>("cbPrint")->isChecked();
    dirShown = Child<QLineEdit>("edDir4")->text();
  }));
  EXPECT_FALSE(printShown);
  EXPECT_EQ(dirShown, two.path());
}

// Each page shows exactly its own fields on every showing, whether it is shown again or after
// another page: the clerk exports July, loads August and exports again.
TEST_F(ExportDialog, EveryShowingShowsThePageAndItsFields) {
  // fields lists the widgets that must be visible on that page and hidden on every other page; for
  // page 0 the directory field sits at index 2, for the others at index 0, which the edit lookup
  // below relies on.
  struct Page {
    int index;
    std::vector<const char*> fields;
  };
  const Page pages[] = {{0, {"dblcMonth", "expYear", "edDir", "RzBitBtn1"}},
                        {1, {"edDir2", "RzBitBtn4"}},
                        {2, {"edDir3", "RzBitBtn5"}},
                        {3, {"edDir4", "RzBitBtn6", "cbPrint"}}};
  // The order repeats pages (0,0 and 3,3) and comes back to them after others, so both a second
  // showing of the same page and a return after another page are covered.
  const int order[] = {0, 0, 1, 1, 2, 0, 3, 3, 1, 0};
  QTemporaryDir dir;
  // step % 12 gives each page-0 showing its own month: steps 0, 1, 5 and 9 choose indexes 0, 1, 5
  // and 9, expected back as months 1, 2, 6 and 10.
  for (int step = 0; step < static_cast<int>(std::size(order)); ++step) {
    const Page& page = pages[order[step]];
    SCOPED_TRACE(testing::Message() << "showing " << step + 1 << ", page " << page.index);
    bool pageVisible = false;
    std::vector<std::string> hidden, shownOfOtherPages;
    const bool ok = Run(page.index, [&] {
      // The page widgets are named TabSheet1 to TabSheet4, one above their index.
      pageVisible =
          Child<QWidget>(QStringLiteral("TabSheet%1").arg(page.index + 1).toUtf8().constData())->isVisible();
      for (const char* name : page.fields)
        if (!Child<QWidget>(name)->isVisible()) hidden.push_back(name);
      for (const Page& other : pages)
        if (other.index != page.index)
          for (const char* name : other.fields)
            if (Child<QWidget>(name)->isVisible()) shownOfOtherPages.push_back(name);
      // Usable: the fields take what is typed, and OK closes on the page's own directory.
      if (page.index == 0) {
        Child<QComboBox>("dblcMonth")->setCurrentIndex(step % 12);
        // Key_Up checks that the year spin box takes keys; the year itself is not compared
        // afterwards.
        QTest::keyClick(Child<QSpinBox>("expYear"), Qt::Key_Up);
      }
      auto* edit = Child<QLineEdit>(page.fields[page.index == 0 ? 2 : 0]);
      // The field may still hold the path of an earlier showing of the same page, so it is cleared
      // before typing.
      edit->clear();
      // keyClicks types character by character, so the field must accept typed input and not only
      // setText.
      QTest::keyClicks(edit, dir.path());
      Child<QPushButton>("RzBitBtn3")->click();
    });
    EXPECT_TRUE(pageVisible);
    EXPECT_TRUE(hidden.empty()) << "hidden: " << testing::PrintToString(hidden);
    EXPECT_TRUE(shownOfOtherPages.empty()) << "of other pages: " << testing::PrintToString(shownOfOtherPages);
    EXPECT_TRUE(ok);
    EXPECT_EQ(params.page, page.index);
    EXPECT_EQ(params.dir[page.index], dir.path().toStdString());
    // Only page 0 carries a month, so the month is checked just for its showings.
    if (page.index == 0) EXPECT_EQ(params.month, step % 12 + 1);
  }
}

// Stepping three times from one inside each bound shows the spin box stops at the bound: 2011
// stepped down three times gives 2010, and 3009 stepped up three times gives 3010.
TEST_F(ExportDialog, YearStaysWithin2010And3010AndMonthIsKept) {
  auto* year = Child<QSpinBox>("expYear");
  year->setValue(2011);
  for (int i = 0; i < 3; ++i) year->stepDown();
  EXPECT_EQ(year->value(), 2010);
  year->setValue(3009);
  for (int i = 0; i < 3; ++i) year->stepUp();
  EXPECT_EQ(year->value(), 3010);

  QTemporaryDir dir;
  // The 3010 set before Run is kept for the showing, so OK hands back that year with month index
  // 4, reported as month 5.
  EXPECT_TRUE(Run(0, [&] {
    Child<QComboBox>("dblcMonth")->setCurrentIndex(4);
    Child<QLineEdit>("edDir")->setText(dir.path());
    Child<QPushButton>("RzBitBtn3")->click();
  }));
  EXPECT_EQ(params.month, 5);
  EXPECT_EQ(params.year, 3010);
  // The month list re-read from the register keeps the chosen month.
  dialog.SetMonths(Months());
  EXPECT_EQ(Child<QComboBox>("dblcMonth")->currentText(), QStringLiteral("май"));
}

// EditPeriod reaches this dialog through SetWindows and hands the dates back as dd.MM.yyyy text,
// so 1 February 2013 comes back as 01.02.2013.
TEST(PeriodDialog, KeepsTheDatesChosenForTheNextShowingAndReportsCloseBox) {
  TestApp();
  TfmPeriod dialog;
  QtUi ui;
  ui.SetWindows({.fmPeriod = &dialog});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Период выгрузки"));
  std::string from, to;
  WhenShown([&] {
    dialog.findChild<QDateEdit*>("dfom")->setDate(QDate(2013, 2, 1));
    dialog.findChild<QDateEdit*>("dto")->setDate(QDate(2013, 3, 31));
    dialog.findChild<QPushButton*>("btOK")->click();
  });
  // from and to are filled only when the modal loop has ended; btOK makes EditPeriod return true.
  EXPECT_TRUE(ui.EditPeriod(from, to));
  EXPECT_EQ(from, "01.02.2013");
  EXPECT_EQ(to, "31.03.2013");

  // Closed with the close box: not OK, but the dates shown are still handed back.
  QDate shownFrom;
  WhenShown([&] {
    shownFrom = dialog.findChild<QDateEdit*>("dfom")->date();
    dialog.close();
  });
  // The second showing opens with the dates of the first, and a plain close() makes EditPeriod
  // return false while to still reads 31.03.2013.
  EXPECT_FALSE(ui.EditPeriod(from, to));
  EXPECT_EQ(shownFrom, QDate(2013, 2, 1));
  EXPECT_EQ(to, "31.03.2013");
}

TEST(YearDialog, OffersTheYearsFrom2009To3000PresetAndHandsBackTheChoiceOnOkOnly) {
  TestApp();
  QtUi ui;
  // ChooseYear creates the dialog itself, so the action finds it as the active modal widget and
  // not through a pointer held beforehand.
  auto dialog = [] { return qobject_cast<TfmSelY*>(QApplication::activeModalWidget()); };
  int year = 2013;
  QString title, label;
  int shown = 0, minimum = 0, maximum = 0;
  WhenShown([&] {
    TfmSelY* fmSelY = dialog();
    // ASSERT inside the lambda only leaves the lambda; the checks after ChooseYear would then fail
    // on the empty captures.
    ASSERT_NE(fmSelY, nullptr);
    title = fmSelY->windowTitle();
    label = fmSelY->findChild<QLabel*>()->text();
    auto* seYear = fmSelY->findChild<QSpinBox*>("seYear");
    shown = seYear->value();
    minimum = seYear->minimum();
    maximum = seYear->maximum();
    seYear->setValue(2011);
    fmSelY->findChild<QPushButton*>("btOK")->click();
  });
  // year is passed in and out: its 2013 is the preset shown, and on OK it receives the 2011
  // chosen.
  EXPECT_TRUE(ui.ChooseYear(year));
  EXPECT_EQ(title, QStringLiteral("Выбор года"));
  EXPECT_EQ(label, QStringLiteral("Искать случаи оказания \nмедицинской помощи за: "));
  EXPECT_EQ(shown, 2013);
  EXPECT_EQ(minimum, 2009);
  EXPECT_EQ(maximum, 3000);
  EXPECT_EQ(year, 2011);

  // A preset outside the range shows the nearest year; "Отмена" leaves the year alone.
  year = 1999;
  WhenShown([&] {
    shown = dialog()->findChild<QSpinBox*>("seYear")->value();
    dialog()->findChild<QPushButton*>("btCancel")->click();
  });
  // 1999 is below the minimum 2009, so the spin box shows 2009; btCancel makes ChooseYear return
  // false and year stays 1999.
  EXPECT_FALSE(ui.ChooseYear(year));
  EXPECT_EQ(shown, 2009);
  EXPECT_EQ(year, 1999);
}

// ShowLines runs a modal loop, so each call needs its own queued accept, and the second call
// replaces the text instead of adding to it.
TEST(ErrorList, ShowsTheLinesOfTheLastCommandOnly) {
  TestApp();
  TfmErr window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Обнаружены некорректные записи"));
  auto* memo = window.findChild<QPlainTextEdit*>("mmErr");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->font().pointSize(), 8);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  WhenShown([&] { window.accept(); });
  window.ShowLines({"first", "", "Иванов Иван"});
  // The lines are joined with newlines, so the empty middle line gives two newlines in a row.
  EXPECT_EQ(window.Text(), QStringLiteral("first\n\nИванов Иван"));
  WhenShown([&] { window.accept(); });
  window.ShowLines({"second"});
  EXPECT_EQ(window.Text(), QStringLiteral("second"));

  // The OK button keeps 10 px to the right edge when the window grows.
  window.resize(800, 400);
  window.show();
  // processEvents lets the layout place the button at the new size before it is measured.
  QApplication::processEvents();
  auto* ok = window.findChild<QPushButton*>("btOK");
  // QRect::right() is left + width - 1, hence the extra 1 when the gap is measured against the
  // parent's width.
  const int gap = ok->parentWidget()->width() - ok->geometry().right() - 1;
  EXPECT_EQ(gap, 10);
  window.hide();
}

// The message boxes and questions of the port: the system's title as it stands and Russian
// buttons, whether or not Qt's translation is installed (none is, in this test).
TEST(MessageBoxes, ShowTheTitleAsGivenAndRussianButtons) {
  TestApp();
  QtUi ui;
  struct Case {
    std::function<void()> show;
    QString title;
    QStringList buttons;
  };
  // Each case pairs the call that opens a box with the title and button texts expected from it.
  const Case cases[] = {
      {[&] { ui.Message(MessageIcon::Error, "Ошибка", "Нет файла"); }, "Ошибка", {"OK"}},
      {[&] { ui.Message(MessageIcon::Information, "Информация", "Готово"); }, "Информация", {"OK"}},
      {[&] { ui.AskYesNo("Внимание", "Продолжить?"); }, "Внимание", {"Да", "Нет"}},
      {[&] { ui.AskOkCancel("Внимание", "Продолжить?"); }, "Внимание", {"OK", "Отмена"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    QString title;
    QStringList buttons;
    WhenShown([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      // The last button is clicked only to end the box's loop; which answer it gives is not
      // checked.
      box->buttons().back()->click();
    });
    c.show();
    // Both lists are sorted, so the order in which buttons() returns the buttons does not matter.
    buttons.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(buttons, expected) << buttons.join(' ').toStdString();
  }
}

// Qt's own file and folder dialogs, in Russian once Qt's translation is installed (as the
// program does at start): the platform's dialog may speak the desktop's language instead.
TEST(FileDialogs, AreQtsOwnAndSpeakRussian) {
  QApplication& app = TestApp();
  QTranslator* russian = InstallRussianTranslation(app);
  ASSERT_NE(russian, nullptr) << "Qt's translation qtbase_ru is not installed";
  // look queues, for the next modal loop, a check that the dialog is a QFileDialog with
  // DontUseNativeDialog set; it then reads the texts of the accept and reject buttons and rejects
  // the dialog, so the call under test returns as cancelled.
  auto look = [](QString& accept, QString& cancel, bool& own) {
    WhenShown([&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      own = dialog->testOption(QFileDialog::DontUseNativeDialog);
      auto* box = dialog->findChild<QDialogButtonBox*>();
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) accept = button->text();
        if (box->buttonRole(button) == QDialogButtonBox::RejectRole) cancel = button->text();
      }
      dialog->reject();
    });
  };
  QtUi ui;
  QString accept, cancel;
  bool own = false;
  look(accept, cancel, own);
  // Rejected, OpenFile returns false.
  EXPECT_FALSE(ui.OpenFile("Файлы от ФСС (9900_*.xml)|9900_*.xml"));
  EXPECT_TRUE(own);
  EXPECT_EQ(accept, QStringLiteral("&Открыть"));
  EXPECT_EQ(cancel, QStringLiteral("Отмена"));

  TfmExport dialog;
  accept.clear(), cancel.clear(), own = false;
  look(accept, cancel, own);
  // chooseFolder is called with no start directory; rejected, it returns an empty string.
  EXPECT_TRUE(dialog.chooseFolder(QString()).isEmpty());
  EXPECT_TRUE(own);
  EXPECT_EQ(accept, QStringLiteral("&Выбрать"));
  EXPECT_EQ(cancel, QStringLiteral("Отмена"));
  // The translator is removed at the end, so the shared application is left without it.
  app.removeTranslator(russian);
}

// QtFileFilter turns name|pattern pairs into Qt's form: Скрипты|update_*.sql;*.sql becomes Скрипты
// (update_*.sql *.sql), pairs are joined with ;;, and a name that already ends in its bracketed
// patterns is left as it is.
TEST(OpenFileFilter, TurnsTheSystemsFilterIntoQtsForm) {
  EXPECT_EQ(QtFileFilter("Файлы от ФСС (9900_*.xml)|9900_*.xml"),
            QStringLiteral("Файлы от ФСС (9900_*.xml)"));
  EXPECT_EQ(QtFileFilter("Скрипты|update_*.sql;*.sql|Все файлы (*.*)|*.*"),
            QStringLiteral("Скрипты (update_*.sql *.sql);;Все файлы (*.*)"));
}

}  // namespace
}  // namespace fssreg::gui
