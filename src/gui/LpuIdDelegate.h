#pragma once
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "admin/LpuDictionary.h"

namespace fssreg::gui {

// The editor of a dictionary ID: a combo box of the register's organisations ("12 — name"),
// searched by any part of the text typed; a number may also be typed as it is. The model gets
// the chosen organisation's ID, or the text typed, or an empty text to clear.
class LpuIdDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // `organisations` is asked each time an editor opens.
  LpuIdDelegate(std::function<const std::vector<LpuOrganisation>&()> organisations,
                QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  // What an item of the list reads.
  static QString ItemText(const LpuOrganisation& organisation);

 private:
  std::function<const std::vector<LpuOrganisation>&()> organisations_;
};

}  // namespace fssreg::gui
