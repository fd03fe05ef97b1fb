/*
 * Supplies the editor for the dictionary's ID column: an editable combo box filled from the
 * organisations callback each time it opens, with an empty first item. setEditorData selects the
 * item whose data equals the cell's current ID, or shows that ID as typed text. setModelData turns
 * text that matches an item's whole text back into that item's ID, and otherwise passes the
 * trimmed text on.
 */
#include "gui/LpuIdDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

#include "gui/GuiText.h"

namespace fssreg::gui {

namespace {
constexpr int kListWidth = 460;
}  // namespace

LpuIdDelegate::LpuIdDelegate(std::function<const std::vector<LpuOrganisation>&()> organisations,
                             QObject* parent)
    : QStyledItemDelegate(parent), organisations_(std::move(organisations)) {}

QString LpuIdDelegate::ItemText(const LpuOrganisation& organisation) {
  // For ID 12 and name X the item reads "12 — X"; setModelData finds the item again by this exact
  // text.
  return QString::number(organisation.id) + QStringLiteral(" — ") + Q(organisation.name);
}

QWidget* LpuIdDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* combo = new QComboBox(parent);
  combo->setObjectName("cbLpuId");
  combo->setEditable(true);
  // NoInsert keeps typed numbers out of the list; they reach the model only as text.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItem(QString(), QString());  // no organisation: the ID is cleared
  // The callback runs on every open, so the list follows the register as it stands at that moment.
  for (const LpuOrganisation& organisation : organisations_())
    combo->addItem(ItemText(organisation), QString::number(organisation.id));
  // Contains-matching lets "12" or any part of a name find an item anywhere in its text.
  combo->completer()->setFilterMode(Qt::MatchContains);
  combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
  // The lists are as wide as the names, not as the ID column.
  combo->view()->setMinimumWidth(kListWidth);
  combo->completer()->popup()->setMinimumWidth(kListWidth);
  return combo;
}

void LpuIdDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  const QString id = index.data(Qt::EditRole).toString();
  const int item = combo->findData(id);
  // An empty ID matches the blank first item; an ID not in the list is still shown as edit text.
  if (item >= 0)
    combo->setCurrentIndex(item);
  else
    combo->setEditText(id);
  combo->lineEdit()->selectAll();
}

void LpuIdDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  const QString text = combo->currentText().trimmed();
  // Only text equal to a whole item, such as "12 — X", maps to that item's ID. A bare "12" goes on
  // as typed, and an empty text matches the blank item and clears the ID.
  const int item = combo->findText(text);
  model->setData(index, item >= 0 ? combo->itemData(item).toString() : text, Qt::EditRole);
}

}  // namespace fssreg::gui
