/*
 * Presents the LpuDictionary entries as a three-column Qt table and writes ID edits back through
 * the dictionary. Reload and setData both call the dictionary inside RunCommand and pass any
 * result other than Done to ShowResult. rows_ caches the entry count, so the view's row count
 * changes only between beginResetModel and endResetModel. data reads the dictionary's entries
 * live, so after each dictionary call setData either repaints the rows or queues a Reload,
 * choosing by comparing the new entry count with rows_.
 */
#include "gui/LpuDictModel.h"

#include <QBrush>
#include <QColor>

#include "admin/LpuDictionary.h"
#include "gui/Application.h"
#include "gui/GuiText.h"

namespace fssreg::gui {

LpuDictModel::LpuDictModel(LpuDictionary& dictionary, Ui& ui, QObject* parent)
    : QAbstractTableModel(parent), dictionary_(dictionary), ui_(ui) {}

void LpuDictModel::Reload() {
  // The reset brackets the read so views drop their indexes before the entries can change under
  // them.
  beginResetModel();
  RunCommand([&] {
    const WorkflowResult result = dictionary_.Read();
    if (result.outcome != Outcome::Done) ShowResult(ui_, result);
  });
  // The count is taken after the read whether it succeeded or not, so it matches what data() will
  // index.
  rows_ = static_cast<int>(dictionary_.Entries().size());
  endResetModel();
}

// The table is flat: only the invisible root has rows.
int LpuDictModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int LpuDictModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant LpuDictModel::data(const QModelIndex& index, int role) const {
  // Rows past the current entries get an empty QVariant, which covers a view asking between a
  // dictionary change and the queued reset.
  if (!index.isValid() || index.row() >= static_cast<int>(dictionary_.Entries().size())) return {};
  const LpuDictEntry& entry = dictionary_.Entries()[index.row()];
  // An entry whose lpuId tests false is unresolved; its organisation cell then shows a warning
  // text instead of lpuName.
  const bool unresolved = !entry.lpuId;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (index.column()) {
        case kName:
          return Q(entry.name);
        case kId:
          return Q(entry.id);
        default:
          // The empty-ID case is tested first, so an entry with no ID gets this text even though
          // it is also unresolved.
          if (entry.id.empty()) return QStringLiteral("(код не заполнен: загрузка не примет случаи)");
          if (unresolved) return QStringLiteral("(нет в регистре: загрузка не примет случаи)");
          return Q(entry.lpuName);
      }
    case Qt::ForegroundRole:
      // Only unresolved organisation cells are coloured: grey (110, 110, 110) when the ID is
      // empty, red (190, 0, 0) when the ID is not found in the register.
      if (index.column() == kOrganisation && unresolved)
        return QBrush(entry.id.empty() ? QColor(110, 110, 110) : QColor(190, 0, 0));
      return {};
    case Qt::ToolTipRole:
      // Only the name column has a tooltip, so a name cut off by the column width can still be
      // read in full.
      return index.column() == kName ? Q(entry.name) : QVariant();
    default:
      return {};
  }
}

QVariant LpuDictModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return QStringLiteral("Наименование в файлах ФСС");
    case kId:
      return QStringLiteral("Код (ID)");
    default:
      // Every section other than kName and kId gets the organisation title.
      return QStringLiteral("Организация регистра");
  }
}

Qt::ItemFlags LpuDictModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only the ID column is editable, and setData refuses any other column through this same check.
  if (index.isValid() && index.column() == kId) flags |= Qt::ItemIsEditable;
  return flags;
}

bool LpuDictModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Reusing flags() keeps the column rule in setData the same as the one the view sees.
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= rows_) return false;
  const LpuDictEntry& entry = dictionary_.Entries()[index.row()];
  const QString typed = value.toString().trimmed();
  // An ID that is unchanged after trimming returns false without touching the dictionary; for
  // example, typing " 12 " over ID 12 does nothing.
  if (typed == Q(entry.id)) return false;
  bool stored = false;
  // The name is copied first because SetId reads the dictionary again, after which the entry
  // reference may no longer point at this row.
  const std::string name = entry.name;
  RunCommand([&] {
    const WorkflowResult result = dictionary_.SetId(name, S(typed));
    stored = result.outcome == Outcome::Done;
    if (!stored) ShowResult(ui_, result);
  });
  // The dictionary has been read again. When a load added names meanwhile the rows are read
  // anew once the editor is gone; otherwise they are only repainted.
  if (static_cast<int>(dictionary_.Entries().size()) == rows_)
    emit dataChanged(this->index(0, 0), this->index(rows_ - 1, columnCount() - 1));
  else
    QMetaObject::invokeMethod(this, &LpuDictModel::Reload, Qt::QueuedConnection);
  // Returns true only when SetId reported Done; the rows are refreshed in either case.
  return stored;
}

}  // namespace fssreg::gui
