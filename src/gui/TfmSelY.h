#pragma once
#include <QDialog>

class QSpinBox;

namespace fssreg::gui {

// The year dialog of the case search: which year's treatment databases to search. A small fixed
// dialog, created when the command starts and destroyed when it ends.
class TfmSelY : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSelY(QWidget* parent = nullptr);

  // Shows the dialog modally with `year` preset (held within 2009..3000); true when closed with OK.
  bool Execute(int year);
  int Year() const;

 private:
  QSpinBox* seYear_;
};

}  // namespace fssreg::gui
