#pragma once
#include <QAbstractTableModel>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "gui/GridColumn.h"
#include "util/Value.h"

namespace fssreg::fb {
class Query;
}

namespace fssreg::gui {

// A table model over the fetched rows of a register dataset: one model column per grid column,
// bound to the dataset's field of the same name. A closed dataset shows no rows. Edits of an
// editable grid are written into the dataset's current row and posted through its update
// statement; a database error is shown and the edit is taken back. A text longer than its
// column is refused with a message before it reaches the database.
//
// A long list shows its first rows at once: Reload fetches the first batch, and the rest come
// in batches while the event loop is idle (or sooner, as the view scrolls to them). A grid with
// footer sums fetches every row on Reload, since the sums cover them all.
class DatasetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  DatasetModel(std::vector<GridColumn> columns, QObject* parent = nullptr);

  // The dataset the model shows (not owned); null shows nothing.
  void SetQuery(fb::Query* query);
  fb::Query* Query() const { return query_; }
  // Re-reads the dataset after it was opened, closed, filtered or re-sorted.
  void Reload();
  // Rows the grid shows before the rest are fetched in the background.
  static constexpr int kFirstBatch = 256;
  void SetEditable(bool editable) { editable_ = editable; }
  // Held edits stay pending in the dataset's row (it stays in editing) until the dataset posts
  // them: when another row is edited, when the grid sorts, or when the grid's owner posts.
  void SetHoldEdits(bool hold) { holdEdits_ = hold; }

  // Sorts the fetched rows by the column's field in memory (a looked-up column by the names it
  // shows); a pending edit is posted first. False when the column has no dataset field to sort by.
  bool Sort(int column, bool ascending);

  // A looked-up column shows the `listResult` of the `list` row whose `listKey` equals the row's
  // `keyField`; an edit chooses a row of the list and stores its key in `keyField`. The list
  // (owned by the data module) is opened when the grid has rows to show.
  struct Lookup {
    std::string keyField;
    fb::Query* list = nullptr;
    std::string listKey;
    std::string listResult;
  };
  void SetLookup(int column, Lookup lookup);
  // The rows of a looked-up column's list as (name shown, key as text); nothing for other columns.
  std::optional<std::vector<std::pair<QString, QString>>> LookupItems(int column) const;
  // The key of a looked-up cell as text, read and written (setData) under this role.
  static constexpr int kLookupKeyRole = Qt::UserRole + 1;

  const GridColumn& Column(int column) const { return columns_[column]; }
  // The characters a text column holds (0 for other columns, or when the dataset is closed).
  int TextLength(int column) const;
  // The column's title as the grid shows it: the two levels of "Group|Title" joined with ", ".
  QString ShownTitle(int column) const;
  // The value of a column in a row, null when the dataset lacks the field.
  Value CellValue(int row, int column) const;
  // The value of any dataset field in a row (hidden columns and fields without a column too).
  Value FieldValue(int row, const std::string& field) const;
  QString FooterText(int column) const;
  static QString Display(const Value& value);

  void SetRowIndicator(bool on) { rowIndicator_ = on; }
  void SetOpenRow(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  Value SafeCell(int row, int field) const;
  void BindFields();
  void OpenLookupLists();  // opened and read whole when the grid has rows to show
  void ComputeSums();
  bool HasFooterSums() const;
  // Fetches up to `count` more rows and shows every row fetched so far.
  void Fetch(int count);
  void ShowFetchedRows();
  // The dataset field a column edits: its own, or the key field of a looked-up column; -1 when none.
  int EditedField(int column) const;
  bool WriteCell(int row, int column, const QString& text);

  std::vector<GridColumn> columns_;
  std::vector<int> fieldIndex_;  // dataset field of each column, -1 when absent
  std::vector<QString> sums_;
  std::vector<std::optional<Lookup>> lookups_;
  std::vector<int> keyIndex_;  // dataset field of each looked-up column's key, -1 when absent
  fb::Query* query_ = nullptr;
  int rows_ = 0;
  bool editable_ = false;
  bool holdEdits_ = false;
  bool rowIndicator_ = false;
  int openRow_ = -1;
  QTimer backgroundFetch_;
};

}  // namespace fssreg::gui
