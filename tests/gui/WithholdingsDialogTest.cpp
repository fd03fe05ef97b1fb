/*
 * Tests the withholdings dialog over a data module whose register gets three insurers in the
 * fixture's constructor. Run builds a dialog and queues a callback for its showing, which runs the
 * test's action and then clicks OK if it is enabled, else Cancel. After the modal Execute returns,
 * Run copies the chosen kind and year into fields for the test to check. The second test shows
 * that the insurer chosen moves the data module's SMO cursor, and that this position presets the
 * next dialog.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "core/TDM.h"
#include "fixtures/TestDataModule.h"
#include "gui/GuiTestApp.h"
#include "gui/TfmStat.h"

namespace fssreg::gui {
namespace {

using test::TestApp;
using test::WhenShown;

// A register with three insurers and a data module on it.
class WithholdingsDialog : public ::testing::Test {
 protected:
  WithholdingsDialog() {
    // Each statement in the script ends with @.
    module.dir.RunSql(
        "insert into smo (smo_id, name, ogrn) values ('2778', 'СК Здоровье', '777')@"
        "insert into smo (smo_id, name, ogrn) values ('2779', 'Медстрах', '779')@"
        "insert into smo (smo_id, name, ogrn) values ('2989', 'Третья СМО', '989')@");
  }
  // Shows a new dialog, lets `action` work on it, then closes it with OK when enabled (else Cancel).
  bool Run(const std::function<void(TfmStat&)>& action) {
    TfmStat dialog(module.dm, QStringLiteral("Удержания..."));
    WhenShown([&] {
      action(dialog);
      auto* ok = dialog.findChild<QPushButton*>("btOK");
      (ok->isEnabled() ? ok : dialog.findChild<QPushButton*>("btCancel"))->click();
    });
    const bool accepted = dialog.Execute();
    // Read after Execute returns; the dialog still exists because it lives on Run's stack.
    kind = dialog.Kind();
    year = dialog.Year();
    return accepted;
  }

  QApplication& app = TestApp();
  fssreg::test::TestDataModule module;
  // Value-initialised, so it holds the enum's zero value until Run assigns it.
  reports::WithholdingsKind kind{};
  int year = 0;
};

TEST_F(WithholdingsDialog, StartsOnTheWholeYear2010ByPersonAndKeepsOkOffWhileTheMonthsAreReversed) {
  bool okAtStart = false;
  QString title, firstInsurer;
  std::vector<std::pair<int, bool>> okByFrom;  // (from-month, OK enabled) with the to-month on March
  const bool accepted = Run([&](TfmStat& dialog) {
    title = dialog.windowTitle();
    okAtStart = dialog.findChild<QPushButton*>("btOK")->isEnabled();
    firstInsurer = dialog.findChild<QComboBox*>("dblcSMO")->currentText();
    EXPECT_EQ(dialog.FromMonth(), 1);
    EXPECT_EQ(dialog.ToMonth(), 12);
    EXPECT_EQ(dialog.findChild<QComboBox*>("lcFrom")->count(), 12);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("seYear")->minimum(), 2010);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("seYear")->maximum(), 3010);
    auto* lcFrom = dialog.findChild<QComboBox*>("lcFrom");
    // With the to-month at March, a from-month of April turns OK off, while March and January
    // leave it on, so OK needs from no later than to.
    dialog.findChild<QComboBox*>("lcTo")->setCurrentIndex(2);  // март
    for (const int from : {4, 3, 1}) {
      lcFrom->setCurrentIndex(from - 1);
      okByFrom.emplace_back(from, dialog.findChild<QPushButton*>("btOK")->isEnabled());
    }
    lcFrom->setCurrentIndex(3);  // April to March: OK stays off, the dialog is cancelled
  });
  EXPECT_FALSE(accepted);
  EXPECT_EQ(title, QStringLiteral("Удержания..."));
  EXPECT_TRUE(okAtStart);
  // The first insurer shown is 2778, the first one inserted.
  EXPECT_EQ(firstInsurer, QStringLiteral("СК Здоровье"));
  EXPECT_EQ(okByFrom, (std::vector<std::pair<int, bool>>{{4, false}, {3, true}, {1, true}}));
  // Even a cancelled dialog reports its kind and year: by person, 2010.
  EXPECT_EQ(kind, reports::WithholdingsKind::ByPerson);
  EXPECT_EQ(year, 2010);
}

TEST_F(WithholdingsDialog, TheInsurerChosenMovesTheListAndPresetsTheNextShowing) {
  EXPECT_TRUE(Run([](TfmStat& dialog) {
    // Index 2 is insurer 2989, Третья СМО.
    dialog.findChild<QComboBox*>("dblcSMO")->setCurrentIndex(2);
    dialog.findChild<QSpinBox*>("seYear")->setValue(2026);
    // The third radio button selects the refusals kind.
    dialog.findChild<QGroupBox*>("rgQType")->findChildren<QRadioButton*>()[2]->setChecked(true);
  }));
  EXPECT_EQ(kind, reports::WithholdingsKind::Refusals);
  EXPECT_EQ(year, 2026);
  // The choice moved dm.SMO onto 2989, and AskWithholdings reads that insurer's OGRN, 989, from
  // there.
  EXPECT_EQ(module.dm.SMO.FieldByName("SMO_ID").AsText(), "2989");
  const auto input = reports::AskWithholdings(module.dm, kind, year, 1, 12);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->smoOgrn, "989");

  QString preset;
  Run([&](TfmStat& dialog) {
    preset = dialog.findChild<QComboBox*>("dblcSMO")->currentText();
    // The year returns to 2010 on each showing, while the insurer stays as chosen last time.
    EXPECT_EQ(dialog.Year(), 2010);  // the year box starts at 2010 each time
  });
  EXPECT_EQ(preset, QStringLiteral("Третья СМО"));
}

}  // namespace
}  // namespace fssreg::gui
