#pragma once
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "gui/GridColumn.h"
#include "gui/GridDelegate.h"

class QFrame;
class QTableView;
class QVBoxLayout;

namespace fssreg::gui {

class DatasetModel;
class FindDialog;
class GridFooter;
class GroupHeaderView;

// A grid over a register dataset: two-level titles, an optional footer with column sums, check-box
// columns, row colours by a rule, the row under the mouse highlighted, resizable and movable
// columns, sorting by a title click with the grid's sort mark, the find dialog (Ctrl+F) and a
// row-detail panel the user opens per row with the row indicator.
class DbGrid : public QWidget {
  Q_OBJECT
 public:
  DbGrid(const QString& name, std::vector<GridColumn> columns, QWidget* parent = nullptr);

  DatasetModel* Model() const { return model_; }
  QTableView* View() const { return view_; }
  GroupHeaderView* Header() const { return header_; }

  // Read-only grids select whole rows; an editable grid edits cells and posts through the dataset.
  void SetEditable(bool editable);
  void SetRowStyle(std::function<std::optional<RowStyle>(int row)> rule);
  void SetFooterVisible(bool visible);
  // The columns keep filling the grid's width: at every resize each visible column is given its
  // share of the width in proportion to its own width (a column without one counts 64 pixels).
  void SetAutoFit(bool on);
  // The titles, the rows (at least one, at most kRowsAskedFor) and the footer: the room the grid
  // asks for as a detail panel. The titles and one row are its minimum.
  QSize sizeHint() const override;
  static constexpr int kRowsAskedFor = 5;

  // Re-reads the dataset after it was re-opened (or closed); the current row becomes the first.
  void Reload();
  int CurrentRow() const;
  void SetCurrentRow(int row);
  int RowCount() const;
  void RepaintRows();

  // The title click: sorts the fetched rows by the column in memory and advances its mark
  // (none -> down -> up -> down); the other columns lose their marks.
  void ClickTitle(int column);
  SortMark Mark(int column) const;
  void ClearMarks();

  // Row-detail panel: `panel` is shown under the rows when the user opens it for a row.
  void SetDetailPanel(QWidget* panel);
  void ShowDetail(int row);
  void HideDetail();
  bool DetailShown() const { return detailRow_ >= 0; }
  int DetailRow() const { return detailRow_; }

  void OpenFind();

 signals:
  void currentRowChanged(int row);
  void rowDoubleClicked(int row);
  void cellClicked(int row, int column);
  void detailShown(int row);
  void detailHidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateRowIndicator();
  void KeepDetailRowInView();
  void FitColumns();

  bool autoFit_ = false;
  std::vector<GridColumn> columns_;
  DatasetModel* model_;
  QTableView* view_;
  GroupHeaderView* header_;
  GridDelegate* delegate_;
  GridFooter* footer_;
  QFrame* detailFrame_;
  QVBoxLayout* detailLayout_;
  FindDialog* find_ = nullptr;
  int detailRow_ = -1;
  int lastRow_ = -1;
};

}  // namespace fssreg::gui
