#pragma once
#include <QTreeWidget>

namespace fssreg::fb {
class Query;
}

namespace fssreg::gui {

// The period tree DBTree over the register's Tree dataset: node key ID_CUR, parent key ID_PAR,
// caption NAIM. Choosing a node moves the dataset to that row (which runs the period filter)
// and then announces the change.
class PeriodTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit PeriodTree(QWidget* parent = nullptr);

  // Rebuilds the nodes from the dataset's rows and selects the dataset's current row.
  void Load(fb::Query& tree);
  // Expands the node with this caption; false when there is none.
  bool ExpandNode(const QString& caption);
  // Selects the node with this caption (moving the dataset); false when there is none.
  bool SelectNode(const QString& caption);

 signals:
  void periodChosen();

 private:
  void OnCurrentItemChanged(QTreeWidgetItem* current);

  fb::Query* tree_ = nullptr;
  bool loading_ = false;
};

}  // namespace fssreg::gui
