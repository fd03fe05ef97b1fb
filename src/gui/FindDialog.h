#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTableView;

namespace fssreg::gui {

// The grid's find dialog: finds the next row whose shown text contains the wanted text, in the
// current column or in all columns, from the row after the current one, wrapping at the end.
class FindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FindDialog(QTableView* view);

  // Moves the view to the next match; false when nothing matches.
  bool FindNext(const QString& text, bool currentColumnOnly);

 private:
  QTableView* view_;
  QLineEdit* text_;
  QCheckBox* currentColumn_;
};

}  // namespace fssreg::gui
