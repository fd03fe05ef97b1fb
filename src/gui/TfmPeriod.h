#pragma once
#include <QDate>
#include <QDialog>

class QDateEdit;

namespace fssreg::gui {

// The period dialog: two dates and OK, created once; the dates stay as last chosen for the run.
class TfmPeriod : public QDialog {
  Q_OBJECT
 public:
  explicit TfmPeriod(QWidget* parent = nullptr);

  // Shows the dialog modally; true when closed with OK. The dates are read afterwards either way.
  bool Execute();
  QDate From() const;
  QDate To() const;

 private:
  QDateEdit* dfom_;
  QDateEdit* dto_;
};

}  // namespace fssreg::gui
