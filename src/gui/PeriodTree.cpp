/*
 * Shows a self-referencing dataset as a tree and keeps the dataset's cursor in step with the
 * selection. Load builds the tree in two passes: first it creates one item per row and remembers
 * it by ID_CUR, then it attaches each item that has an ID_PAR to its parent. While loading_ is
 * set, the selection-change handler does not move the dataset. Each item stores its row number,
 * which OnCurrentItemChanged passes to MoveTo before emitting periodChosen.
 */
#include "gui/PeriodTree.h"

#include <QHeaderView>
#include <map>

#include "fb/Query.h"
#include "gui/Application.h"
#include "gui/GuiText.h"

namespace fssreg::gui {

namespace {
// Item data role that holds the dataset row number of each node.
constexpr int kRecNoRole = Qt::UserRole + 1;
}

PeriodTree::PeriodTree(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("DBTree");
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setMouseTracking(true);  // hot tracking
  setRootIsDecorated(true);
  setIndentation(14);
  QFont bold = font();
  bold.setBold(true);
  // The widget font is made bold, so every node caption is bold.
  setFont(bold);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { OnCurrentItemChanged(current); });
}

void PeriodTree::Load(fb::Query& tree) {
  tree_ = &tree;
  loading_ = true;
  clear();
  // A closed dataset gives no rows and leaves the tree empty.
  const int count = tree.IsOpen() ? tree.RecordCount() : 0;
  const int idCur = tree.FieldIndex("ID_CUR");
  const int idPar = tree.FieldIndex("ID_PAR");
  const int naim = tree.FieldIndex("NAIM");
  std::map<std::string, QTreeWidgetItem*> byKey;
  std::vector<std::pair<std::string, QTreeWidgetItem*>> children;
  QTreeWidgetItem* currentItem = nullptr;
  for (int r = 0; r < count; ++r) {
    auto* item = new QTreeWidgetItem;
    const QString caption = Q(tree.Cell(r, naim).AsText());
    item->setText(0, caption);
    item->setToolTip(0, caption);
    item->setData(0, kRecNoRole, r);
    // A repeated ID_CUR overwrites the earlier entry, so children attach to the last row with that
    // key.
    byKey[tree.Cell(r, idCur).AsText()] = item;
    const Value parent = tree.Cell(r, idPar);
    // A null or empty ID_PAR makes the row a root node.
    if (parent.IsNull() || parent.AsText().empty())
      addTopLevelItem(item);
    else
      children.emplace_back(parent.AsText(), item);
    // The row matching the dataset's RecNo is remembered and selected once the tree is complete.
    if (r == tree.RecNo()) currentItem = item;
  }
  // Parents are resolved only after every row has an item, so a child may come before its parent
  // in the dataset; a parent key that is not found makes the child a root.
  for (auto& [parentKey, item] : children) {
    const auto it = byKey.find(parentKey);
    if (it != byKey.end())
      it->second->addChild(item);
    else
      addTopLevelItem(item);
  }
  // Selecting while loading_ is still set keeps the handler from calling MoveTo for the row the
  // dataset is already on.
  if (currentItem) setCurrentItem(currentItem);
  loading_ = false;
}

bool PeriodTree::ExpandNode(const QString& caption) {
  // When several nodes share a caption, only the first exact match is expanded.
  const auto found = findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  found.first()->setExpanded(true);
  return true;
}

bool PeriodTree::SelectNode(const QString& caption) {
  const auto found = findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  setCurrentItem(found.first());
  return true;
}

void PeriodTree::OnCurrentItemChanged(QTreeWidgetItem* current) {
  // Ignored during Load, when the selection becomes empty, and before any dataset has been loaded.
  if (loading_ || !current || !tree_) return;
  const int recNo = current->data(0, kRecNoRole).toInt();
  // A failing period filter shows the database's error; the tree and the grids stay usable.
  RunCommand([&] { tree_->MoveTo(recNo); });
  // Emitted even when MoveTo failed inside RunCommand.
  emit periodChosen();
}

}  // namespace fssreg::gui
