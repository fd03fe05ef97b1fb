/*
 * Presents an fb::Query's fetched rows to Qt views as a flat table, mapping each grid column to a
 * dataset field index found by name at every Reload. Reload resets the model, fetches the first
 * batch (or every row when a column has a footer sum), binds the fields and recomputes sums; an
 * interval-0 timer then grows the row count batch by batch through Fetch and ShowFetchedRows.
 * Looked-up columns read a key field and show the matching name from a separate list query, which
 * is read whole. Edits are parsed by field type in WriteCell and written with MoveTo, SetField and
 * Post.
 */
#include "gui/DatasetModel.h"

#include <QApplication>
#include <QBrush>
#include <stdexcept>

#include "fb/Query.h"
#include "gui/Application.h"
#include "gui/GuiText.h"
#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg::gui {

namespace {

// Rows fetched per idle moment: a few milliseconds' work, so the window stays responsive.
constexpr int kBackgroundBatch = 1000;

// The name a looked-up column shows for `key`: null when the key is null or not in the list.
Value LookedUp(const DatasetModel::Lookup& lookup, const Value& key) {
  if (key.IsNull() || !lookup.list->IsOpen()) return {};
  const int id = lookup.list->FieldIndex(lookup.listKey);
  const int name = lookup.list->FieldIndex(lookup.listResult);
  if (id < 0 || name < 0) return {};
  // A linear scan of the list's fetched rows that compares keys as text, so an integer key 5
  // matches a list key read as "5"; the first matching row gives the name.
  for (int r = 0; r < lookup.list->FetchedCount(); ++r)
    if (lookup.list->Cell(r, id).AsText() == key.AsText()) return lookup.list->Cell(r, name);
  return {};
}

}  // namespace

// Every per-column vector is sized to the column count here, so any valid column number can index
// them all before the first Reload.
DatasetModel::DatasetModel(std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
  fieldIndex_.assign(columns_.size(), -1);
  sums_.resize(columns_.size());
  lookups_.resize(columns_.size());
  keyIndex_.assign(columns_.size(), -1);
  // An interval of 0 fires whenever the event loop has nothing else to do; the timer stops itself
  // once the dataset has nothing more to give.
  backgroundFetch_.setInterval(0);
  connect(&backgroundFetch_, &QTimer::timeout, this, [this] {
    if (canFetchMore({}))
      Fetch(kBackgroundBatch);
    else
      backgroundFetch_.stop();
  });
}

void DatasetModel::SetLookup(int column, Lookup lookup) { lookups_[column] = std::move(lookup); }

std::optional<std::vector<std::pair<QString, QString>>> DatasetModel::LookupItems(int column) const {
  // Other columns give nullopt; a looked-up column whose list is closed or lacks either field
  // gives an empty list, not nullopt.
  if (!lookups_[column]) return std::nullopt;
  std::vector<std::pair<QString, QString>> items;
  const fb::Query& list = *lookups_[column]->list;
  const int id = list.IsOpen() ? list.FieldIndex(lookups_[column]->listKey) : -1;
  const int name = list.IsOpen() ? list.FieldIndex(lookups_[column]->listResult) : -1;
  if (id < 0 || name < 0) return items;
  for (int r = 0; r < list.FetchedCount(); ++r)
    items.emplace_back(Display(list.Cell(r, name)), Q(list.Cell(r, id).AsText()));
  return items;
}

void DatasetModel::SetQuery(fb::Query* query) {
  query_ = query;
  Reload();
}

void DatasetModel::Reload() {
  beginResetModel();
  openRow_ = -1;
  rows_ = 0;
  bool more = false;
  if (query_ && query_->IsOpen()) {
    OpenLookupLists();
    try {
      // Footer sums need every row, so the whole dataset is read. Otherwise only the gap to the
      // first batch is fetched: with 100 rows already fetched, 156 more are asked for.
      if (HasFooterSums())
        query_->FetchAll();
      else if (query_->FetchedCount() < kFirstBatch)
        query_->FetchMore(kFirstBatch - query_->FetchedCount());
    } catch (const std::exception& error) {
      Application::ShowError(error);  // the rows fetched before the error are shown
    }
    // Taken after the fetch, so rows read before an error still show.
    rows_ = query_->FetchedCount();
    more = query_->CanFetchMore();
  }
  // Field indices are found again because a reloaded dataset may hold different fields; sums come
  // after, since they read cells through those indices.
  BindFields();
  ComputeSums();
  endResetModel();
  if (more)
    backgroundFetch_.start();
  else
    backgroundFetch_.stop();
}

// Each list is read whole because LookedUp and LookupItems scan only the rows a list has fetched;
// a failed list is reported and the other lists still load.
void DatasetModel::OpenLookupLists() {
  for (const std::optional<Lookup>& lookup : lookups_) {
    if (!lookup) continue;
    try {
      if (!lookup->list->IsOpen()) lookup->list->Open();
      lookup->list->FetchAll();
    } catch (const std::exception& error) {
      Application::ShowError(error);  // the column shows no names
    }
  }
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
  if (parent.isValid() || !query_ || !query_->IsOpen()) return false;
  // Also true when rows were fetched elsewhere but not yet shown, so the timer or the view picks
  // them up.
  return query_->CanFetchMore() || query_->FetchedCount() > rows_;
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) Fetch(kFirstBatch);
}

void DatasetModel::Fetch(int count) {
  try {
    query_->FetchMore(count);
  } catch (const std::exception& error) {
    Application::ShowError(error);  // the cursor is closed: the rows fetched so far stay
  }
  // Runs even after a failed fetch, so the rows read before the error still join the grid.
  ShowFetchedRows();
}

void DatasetModel::ShowFetchedRows() {
  // Rows fetched by anyone (this model, a command that counted the dataset) join the grid.
  const int fetched = query_ && query_->IsOpen() ? query_->FetchedCount() : 0;
  if (fetched <= rows_) return;
  // With 256 rows shown and 1256 fetched, rows 256 to 1255 are inserted.
  beginInsertRows({}, rows_, fetched - 1);
  rows_ = fetched;
  endInsertRows();
}

bool DatasetModel::HasFooterSums() const {
  for (const GridColumn& column : columns_)
    if (column.footerSum) return true;
  return false;
}

void DatasetModel::BindFields() {
  const bool open = query_ && query_->IsOpen();
  for (size_t c = 0; c < columns_.size(); ++c) {
    // A field absent from the dataset leaves -1, which CellValue, EditedField and flags read as no
    // value and not editable.
    fieldIndex_[c] = open ? query_->FieldIndex(columns_[c].field) : -1;
    keyIndex_[c] = open && lookups_[c] ? query_->FieldIndex(lookups_[c]->keyField) : -1;
  }
}

int DatasetModel::EditedField(int column) const {
  return lookups_[column] ? keyIndex_[column] : fieldIndex_[column];
}

QString DatasetModel::ShownTitle(int column) const {
  // A title "A|B" is shown as "A, B"; a title without "|" is unchanged.
  return columns_[column].title.split(QLatin1Char('|')).join(QStringLiteral(", "));
}

void DatasetModel::ComputeSums() {
  for (size_t c = 0; c < columns_.size(); ++c) {
    sums_[c].clear();
    if (!columns_[c].footerSum) continue;
    // Each summed value is taken at scale 2 and nulls are skipped, so an all-null column sums to 0
    // shown with a decimal comma.
    Decimal sum(0, 2);
    for (int r = 0; r < rows_; ++r) {
      const Value v = CellValue(r, static_cast<int>(c));
      if (!v.IsNull()) sum = sum + v.AsDecimal(2);
    }
    sums_[c] = Q(sum.ToString(','));
  }
}

bool DatasetModel::Sort(int column, bool ascending) {
  if (!query_ || !query_->IsOpen() || column < 0 || column >= static_cast<int>(columns_.size())) return false;
  if (EditedField(column) < 0) return false;
  // A pending edit is posted first because sorting reorders the rows it points at.
  if (query_->IsEditing()) query_->Post();
  // A looked-up column is ordered by the names it shows; the lambda holds its own copy of the
  // Lookup.
  if (const std::optional<Lookup>& lookup = lookups_[column])
    query_->SortBy(lookup->keyField, ascending,
                   [lookup = *lookup](const Value& key) { return LookedUp(lookup, key); });
  else
    query_->SortBy(columns_[column].field, ascending);
  // The sorted order changes every row index, so the whole model is reset.
  Reload();
  return true;
}

Value DatasetModel::CellValue(int row, int column) const {
  if (!query_ || row < 0 || row >= rows_) return {};
  // A looked-up column shows the name found for its key, never the key itself.
  if (lookups_[column])
    return keyIndex_[column] < 0 ? Value() : LookedUp(*lookups_[column], SafeCell(row, keyIndex_[column]));
  if (fieldIndex_[column] < 0) return {};
  return SafeCell(row, fieldIndex_[column]);
}

Value DatasetModel::SafeCell(int row, int field) const {
  // The dataset may have been closed or re-run since the last Reload (a modal message box lets
  // the grid repaint in between): such a row reads as empty until the grid reloads.
  if (!query_->IsOpen()) return {};
  // A row that is no longer in the dataset throws std::out_of_range, which reads here as an empty
  // cell.
  try {
    return query_->Cell(row, field);
  } catch (const std::out_of_range&) {
    return {};
  }
}

Value DatasetModel::FieldValue(int row, const std::string& field) const {
  if (!query_ || row < 0 || row >= rows_) return {};
  // Finds the field by name on each call, so fields without a grid column can be read too.
  const int index = query_->IsOpen() ? query_->FieldIndex(field) : -1;
  return index < 0 ? Value() : SafeCell(row, index);
}

QString DatasetModel::FooterText(int column) const { return sums_[column]; }

int DatasetModel::TextLength(int column) const {
  if (!query_ || !query_->IsOpen() || EditedField(column) < 0) return 0;
  const fb::FieldInfo& info = query_->Field(EditedField(column));
  // Only a text field reports its length; the delegate uses it as the editor's limit.
  return info.type == fb::FieldType::Text ? info.length : 0;
}

QString DatasetModel::Display(const Value& value) {
  if (value.IsNull()) return {};
  if (const auto* d = std::get_if<Decimal>(&value.Raw())) return Q(d->ToString(','));
  // A double is shown with two decimals and a decimal comma: 3.14159 becomes "3,14".
  if (const auto* f = std::get_if<double>(&value.Raw())) return QString::number(*f, 'f', 2).replace('.', ',');
  return Q(value.AsText());
}

void DatasetModel::SetOpenRow(int row) {
  const int old = openRow_;
  openRow_ = row;
  // Both the old and the new row's headers repaint, so "−" moves from one row to the other.
  if (old >= 0 && old < rows_) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0 && row < rows_) emit headerDataChanged(Qt::Vertical, row, row);
}

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const GridColumn& column = columns_[index.column()];
  switch (role) {
    case Qt::DisplayRole:
      // A check box column shows no text; its state comes through Qt::CheckStateRole.
      return column.checkBox ? QVariant() : QVariant(Display(CellValue(index.row(), index.column())));
    case Qt::EditRole:
      return Display(CellValue(index.row(), index.column()));
    case Qt::CheckStateRole: {
      if (!column.checkBox) return {};
      const Value v = CellValue(index.row(), index.column());
      // Only the value 1 is checked; null, 0 or any other value shows unchecked.
      return !v.IsNull() && v.AsInt() == 1 ? Qt::Checked : Qt::Unchecked;
    }
    case kLookupKeyRole:
      if (!lookups_[index.column()] || keyIndex_[index.column()] < 0) return {};
      // Gives the raw key as text so the editor can preselect the matching list row.
      return Display(SafeCell(index.row(), keyIndex_[index.column()]));
    case Qt::TextAlignmentRole: {
      const Value v = CellValue(index.row(), index.column());
      // Numbers align right, everything else left, judged cell by cell.
      if (v.IsNumber()) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return columns_[section].title;
  if (!rowIndicator_) return {};
  // With the indicator on, the open detail row shows "−" and every other row "+".
  return section == openRow_ ? QStringLiteral("−") : QStringLiteral("+");
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A cell is editable only when the grid allows edits, its column is not read-only and the column
  // maps to a dataset field.
  if (editable_ && index.isValid() && !columns_[index.column()].readOnly && EditedField(index.column()) >= 0)
    flags |= Qt::ItemIsEditable;
  return flags;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
  // A looked-up column takes a key of its list, never a typed name.
  const bool lookup = lookups_[index.column()].has_value();
  QString text;
  // A check box column stores "1" or "0"; a looked-up column accepts only kLookupKeyRole and any
  // other column only Qt::EditRole, and every other role is refused.
  if (role == Qt::CheckStateRole && !lookup)
    text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
  else if (role == (lookup ? kLookupKeyRole : Qt::EditRole))
    text = value.toString();
  else
    return false;
  if (!WriteCell(index.row(), index.column(), text)) return false;
  // Sums are recomputed after each accepted edit, and the whole row is marked changed.
  ComputeSums();
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return true;
}

bool DatasetModel::WriteCell(int row, int column, const QString& text) {
  const fb::FieldInfo& info = query_->Field(EditedField(column));
  const std::string raw = S(text.trimmed());
  Value v;
  // Empty or blank text leaves the value null, so clearing a cell writes null.
  if (!raw.empty()) {
    bool ok = true;
    switch (info.type) {
      case fb::FieldType::Date:
      case fb::FieldType::Timestamp:
        // Dates and timestamps both take day-month-year text; text that does not parse is refused
        // with a message.
        if (auto d = Date::ParseDmy(raw))
          v = *d;
        else
          ok = false;
        break;
      case fb::FieldType::Decimal:
        // The parsed number is rescaled to the field's scale before it is stored.
        if (auto d = Decimal::Parse(raw))
          v = d->Rescaled(info.scale);
        else
          ok = false;
        break;
      case fb::FieldType::Integer: {
        bool number = false;
        // The trimmed text must be a whole number: "12a" is refused.
        const qlonglong n = text.trimmed().toLongLong(&number);
        if (number)
          v = static_cast<int64_t>(n);
        else
          ok = false;
        break;
      }
      default:
        v = S(text);
        // The register would refuse it with its own error; the user is told what fits.
        if (info.type == fb::FieldType::Text && info.length > 0 &&
            CharCount(S(text)) > static_cast<size_t>(info.length)) {
          Application::ShowError(
              QStringLiteral("Колонка \"%1\" вмещает не более %2 символов: изменение не принято")
                  .arg(ShownTitle(column))
                  .arg(info.length));
          return false;
        }
    }
    if (!ok) {
      Application::ShowError(
          QStringLiteral("'%1' не является допустимым значением поля \"%2\"").arg(text, ShownTitle(column)));
      return false;
    }
  }
  try {
    // The dataset's current row is moved first, because SetField writes into the current row.
    query_->MoveTo(row);
    query_->SetField(info.name, v);
    // With held edits the row stays in editing and is posted later.
    if (!holdEdits_) query_->Post();
  } catch (const std::exception& error) {
    // On failure the pending edit is cancelled so the row goes back to its stored values before
    // the error is shown.
    if (query_->IsEditing()) query_->Cancel();
    Application::ShowError(error);
    return false;
  }
  return true;
}

}  // namespace fssreg::gui
