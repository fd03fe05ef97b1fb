#pragma once
#include <QDialog>

#include "reports/Withholdings.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace fssreg {
class TDM;
class Ui;
}  // namespace fssreg

namespace fssreg::gui {

// The withholdings dialog: the months and the year, the insurer and the kind of
// report. Made for one use. The insurer list is the data module's (TDM::SMO):
// the dialog opens or refreshes it, starts on the insurer it stands on and
// moves it onto the insurer chosen, so the next showing starts there. OK is
// enabled only while the from-month is not after the to-month.
class TfmStat : public QDialog {
  Q_OBJECT
 public:
  TfmStat(TDM& dm, const QString& caption, QWidget* parent = nullptr);

  // Shows the dialog modally; true when closed with OK.
  bool Execute();
  reports::WithholdingsKind Kind() const;
  int Year() const;
  int FromMonth() const;
  int ToMonth() const;

  // The menu item "Удержания...": the dialog titled `caption`, and on OK the report of the chosen kind,
  // its result shown through `ui`.
  static void Run(TDM& dm, Ui& ui, const QString& caption, QWidget* parent);

 private:
  void FillInsurers();
  void UpdateOk();

  TDM& dm_;
  QComboBox* lcFrom_;
  QComboBox* lcTo_;
  QSpinBox* seYear_;
  QComboBox* dblcSMO_;
  QButtonGroup* rgQType_;
  QPushButton* btOK_;
};

}  // namespace fssreg::gui
