#pragma once
#include <QWidget>
#include <functional>

class QTableView;

namespace fssreg::gui {

// The footer row under a grid: each column that has a footer shows its text right-aligned under
// the column, following the column widths, order and horizontal scrolling.
class GridFooter : public QWidget {
  Q_OBJECT
 public:
  explicit GridFooter(QTableView* view);

  std::function<QString(int column)> text;  // empty text: no footer cell

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTableView* view_;
};

}  // namespace fssreg::gui
