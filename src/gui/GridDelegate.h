#pragma once
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace fssreg::gui {

// Colours a rule gives a whole row.
struct RowStyle {
  QColor background;
  QColor text;
};

// Paints the cells of a dataset grid: the row colour of the grid's rule, the row under the
// mouse, the selected row, and check boxes for 1/0 columns (toggled by a click when editable).
// A looked-up column is edited with a drop-down list of its names; the choice is taken at once.
// A text editor takes no more characters than its column holds.
class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit GridDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  std::function<std::optional<RowStyle>(int row)> rowStyle;
  std::function<bool(int column)> isCheckBox;
  std::function<int(int column)> maxLength;  // 0: no limit
  // The list of a looked-up column as (name shown, key as text); nothing for other columns.
  std::function<std::optional<std::vector<std::pair<QString, QString>>>(int column)> lookupItems;
  int hoverRow = -1;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  bool IsLookup(int column) const { return lookupItems && lookupItems(column).has_value(); }
};

}  // namespace fssreg::gui
