/*
 * Runs one SQL statement with named parameters and keeps its result as a locally navigable
 * dataset. Parameter names are parsed lazily from the slot-expanded text, mapped to statement
 * markers, and written through the input MessageBuffer when Open runs; the statement is prepared
 * on demand and again whenever the connection's generation changes. Fetched rows accumulate in
 * rows_, view_ lists the indexes of rows visible after the optional filter and sort, and pos_
 * indexes view_. Rows are fetched lazily unless a filter or sort needs them all, and a one-way
 * dataset reuses a single row. Edits and deletions run through separate update and delete Query
 * objects filled from the row's fields.
 */
#include "fb/Query.h"

#include <algorithm>
#include <cstring>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/FbClient.h"
#include "fb/MessageBuffer.h"
#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg::fb {
namespace {

// Returned by reference when there is no current row, so it needs static lifetime.
const Value kNull;

// Order of two field values for the local sort: nulls first, then numbers,
// dates and text by their natural order (text ignoring case).
int CompareValues(const Value& a, const Value& b) {
  // Two nulls are equal and a null sorts before any value; numbers compare as doubles, so 2 and
  // 2.0 are equal.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  if (a.IsNumber() && b.IsNumber()) {
    const double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (a.IsDate() && b.IsDate()) {
    const int x = a.AsDate().Days(), y = b.AsDate().Days();
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  // Mixed kinds, such as a number against text, fall through to this case-insensitive text
  // comparison.
  const int c = UpperCase(a.AsText()).compare(UpperCase(b.AsText()));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Parameter names are ASCII; `upper` is already upper case.
bool SameName(const std::string& upper, std::string_view name) {
  // The byte compare handles the common exact match; otherwise only a-z is folded, so names
  // differing in other characters never match.
  if (upper.size() != name.size()) return false;
  if (std::memcmp(upper.data(), name.data(), name.size()) == 0)
    return true;  // callers mostly write upper case
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

}  // namespace

Query::Query(Transaction& transaction, std::string sql)
    : transaction_(transaction),
      input_(std::make_unique<MessageBuffer>()),
      output_(std::make_unique<MessageBuffer>()),
      status_(std::make_unique<Status>()) {
  SetSql(std::move(sql));
}

// Unregisters from the transaction first, then releases the cursor and the prepared statement.
Query::~Query() {
  transaction_.RemoveUser(this);
  CloseCursor();
  Unprepare();
}

// Unlike a slot change, new SQL discards every parameter value.
void Query::SetSql(std::string sql) {
  Close();
  Unprepare();
  text_.SetText(std::move(sql));
  params_.clear();
  parsed_ = false;
}

void Query::SetSlot(std::string_view name, std::string text) {
  // Throws for an unknown slot; the same text again keeps the prepared statement.
  if (!text_.SetSlot(name, std::move(text))) return;
  Close();
  Unprepare();
  parsed_ = false;
}

// Builds params_ with one entry per distinct name and markerParams_ with one entry per marker. For
// markers named X, X and an unnamed one, params_ is [X] and markerParams_ is [0, 0, -1]; -1
// markers are always sent as null.
void Query::Parse() {
  if (parsed_) return;
  ParsedSql parsed = SqlText::ParseParameters(text_.Expanded());
  std::vector<NamedParam> params;
  markerParams_.clear();
  for (const std::string& name : parsed.paramNames) {
    if (name.empty()) {
      markerParams_.push_back(-1);
      continue;
    }
    auto it = std::find_if(params.begin(), params.end(), [&](const NamedParam& p) { return p.name == name; });
    if (it == params.end()) {
      // A parameter keeps its value when only a slot changed.
      auto old =
          std::find_if(params_.begin(), params_.end(), [&](const NamedParam& p) { return p.name == name; });
      params.push_back({name, old == params_.end() ? Value() : old->value});
      it = params.end() - 1;
    }
    markerParams_.push_back(static_cast<int>(it - params.begin()));
  }
  params_ = std::move(params);
  parsedSql_ = std::move(parsed.sql);
  parsed_ = true;
}

// The search is a ring starting after lastParam_: with params A, B, C and a last hit on A, looking
// up B checks index 1 first.
int Query::FindParam(std::string_view name) const {
  if (!parsed_) const_cast<Query*>(this)->Parse();
  // Callers set parameters in the same order call after call: look after the last hit first.
  const int n = static_cast<int>(params_.size());
  int i = lastParam_ + 1;
  for (int k = 0; k < n; ++k, ++i) {
    if (i == n) i = 0;
    if (SameName(params_[i].name, name)) {
      lastParam_ = i;
      return i;
    }
  }
  return -1;
}

bool Query::HasParam(std::string_view name) const { return FindParam(name) >= 0; }

void Query::SetParam(std::string_view name, Value value) {
  const int i = FindParam(name);
  if (i < 0) throw DbError("Parameter \"" + std::string(name) + "\" not found in the statement");
  params_[i].value = std::move(value);
}

const Value& Query::Param(std::string_view name) const {
  const int i = FindParam(name);
  if (i < 0) throw DbError("Parameter \"" + std::string(name) + "\" not found in the statement");
  return params_[i].value;
}

void Query::ClearParams() {
  for (NamedParam& p : params_) p.value = Value();
}

void Query::Prepare() { EnsurePrepared(); }

// Does nothing while the statement exists and was prepared under the connection's current
// generation; otherwise parses, prepares with metadata prefetch, rebuilds both message buffers and
// copies the output field info into fields_. Any failure unprepares before raising DbError.
void Query::EnsurePrepared() {
  Connection& connection = transaction_.GetConnection();
  if (statement_ && preparedGeneration_ == connection.Generation()) return;
  Unprepare();
  Parse();
  // Preparing needs a transaction; one started only for that is ended again,
  // so preparing leaves the transaction as it found it.
  const bool startedHere = !transaction_.IsActive();
  if (startedHere) transaction_.Start();
  try {
    Status& st = *status_;
    // The parsed text, with markers in place of names, is converted to CP1251 and prepared in
    // dialect 3.
    statement_ =
        connection.Handle()->prepare(&st, transaction_.Handle(), 0, Utf8ToCp1251(parsedSql_).c_str(),
                                     SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    preparedGeneration_ = connection.Generation();
    statementType_ = statement_->getType(&st);
    Firebird::IMessageMetadata* in = statement_->getInputMetadata(&st);
    input_->SetInput(in);
    // The buffers take their own references, so the ones from the statement are released at once.
    in->release();
    Firebird::IMessageMetadata* out = statement_->getOutputMetadata(&st);
    output_->SetOutput(out);
    out->release();
    fields_.clear();
    for (unsigned i = 0; i < output_->Count(); ++i) fields_.push_back(output_->Info(i));
  } catch (const Firebird::FbException& e) {
    Unprepare();
    if (startedHere) transaction_.Rollback();
    ThrowDbError(e);
  }
  if (startedHere) transaction_.Commit();
  // Sized once per prepare and refilled by WriteParams on every Open.
  markerValues_.assign(markerParams_.size(), nullptr);
}

std::string Query::Plan() {
  EnsurePrepared();
  try {
    const char* plan = statement_->getPlan(status_.get(), false);
    // A statement without a plan yields empty text.
    return plan ? Cp1251ToUtf8(plan) : std::string();
  } catch (const Firebird::FbException& e) {
    ThrowDbError(e);
  }
}

void Query::Unprepare() {
  CloseCursor();
  ReleaseRef(statement_);
  input_->Clear();
  output_->Clear();
}

// A failed close still releases the cursor handle, and the query always leaves the transaction's
// user list.
void Query::CloseCursor() {
  if (!cursor_) return;
  try {
    Status& st = *status_;
    cursor_->close(&st);  // releases on success
    cursor_ = nullptr;
  } catch (const Firebird::FbException&) {
    ReleaseRef(cursor_);  // the transaction is gone already; nothing to report
  }
  transaction_.RemoveUser(this);
}

// Called as the transaction ends; a two-way dataset pulls its remaining rows first so they stay
// browsable after the cursor is gone.
void Query::TransactionEnding() {
  // The rows still on the server would be lost with the cursor; a one-way
  // dataset has handed its rows on already.
  if (!oneWay_) {
    try {
      FetchAll();
    } catch (const DbError&) {
      // The rows fetched so far stay; the cursor closes below either way.
    }
  }
  CloseCursor();
}

void Query::WriteParams() {
  // Each marker points at its parameter's current value, so a name used twice is written twice
  // from one Value.
  for (size_t i = 0; i < markerParams_.size(); ++i)
    markerValues_[i] = markerParams_[i] < 0 ? nullptr : &params_[markerParams_[i]].value;
  input_->WriteAll(markerValues_, transaction_.GetConnection().Handle(), transaction_.Handle());
}

// Selects open a cursor and register this query as a transaction user; other statements execute
// once, and any output becomes the dataset's only row. Every failure closes the dataset before the
// error propagates.
void Query::Open() {
  Close();
  EnsurePrepared();
  transaction_.EnsureStarted();
  try {
    WriteParams();
    Status& st = *status_;
    if (statementType_ == isc_info_sql_stmt_select || statementType_ == isc_info_sql_stmt_select_for_upd) {
      cursor_ = statement_->openCursor(&st, transaction_.Handle(), input_->Metadata(), input_->Data(),
                                       output_->Metadata(), 0);
      transaction_.AddUser(this);
    } else {
      Firebird::IMessageMetadata* outMeta = output_->Count() ? output_->Metadata() : nullptr;
      statement_->execute(&st, transaction_.Handle(), input_->Metadata(), input_->Data(), outMeta,
                          output_->Data());
    }
    open_ = true;
    if (!cursor_ && output_->Count()) {
      std::vector<Value> row;
      row.reserve(output_->Count());
      for (unsigned i = 0; i < output_->Count(); ++i)
        row.push_back(output_->Read(i, transaction_.GetConnection().Handle(), transaction_.Handle()));
      rows_.push_back(std::move(row));
    }
    // A filter or sort can only be applied to the complete result, so everything is fetched now.
    if (filter_ || !sortFieldName_.empty()) FetchAll();
    RebuildView();
    // Without filter or sort the view is still empty here, so the first row is fetched to give the
    // dataset a current row.
    if (view_.empty() && cursor_ && FetchOne()) view_.push_back(rows_.size() - 1);
  } catch (const Firebird::FbException& e) {
    Close();
    ThrowDbError(e);
  } catch (...) {
    Close();
    throw;
  }
  ToFirstRow();
}

void Query::Execute() { Open(); }

// Reads the next cursor row into rows_ and returns true; at the end, or on error, the cursor is
// closed. A one-way dataset overwrites rows_[0] after its first row instead of growing.
bool Query::FetchOne() {
  if (!cursor_) return false;
  try {
    Status& st = *status_;
    if (cursor_->fetchNext(&st, output_->Data()) != Firebird::IStatus::RESULT_OK) {
      CloseCursor();
      return false;
    }
    Firebird::IAttachment* att = transaction_.GetConnection().Handle();
    if (oneWay_ && !rows_.empty()) {
      // A one-way dataset keeps one row and reads each fetched row into it.
      for (unsigned i = 0; i < output_->Count(); ++i)
        rows_[0][i] = output_->Read(i, att, transaction_.Handle());
      return true;
    }
    std::vector<Value> row;
    row.reserve(output_->Count());
    for (unsigned i = 0; i < output_->Count(); ++i)
      row.push_back(output_->Read(i, att, transaction_.Handle()));
    rows_.push_back(std::move(row));
    return true;
  } catch (const Firebird::FbException& e) {
    CloseCursor();
    ThrowDbError(e);
  }
}

void Query::SetOneWay(bool oneWay) {
  if (open_) throw DbError("A dataset's direction cannot change while it is open");
  oneWay_ = oneWay;
}

void Query::RequireTwoWay(const char* what) const {
  if (oneWay_) throw DbError(std::string(what) + " is not available on a one-way dataset");
}

// Without filter or sort each fetched row is appended to the view; otherwise the whole view is
// rebuilt once at the end.
void Query::FetchAll() {
  RequireTwoWay("Fetching all rows");
  bool grew = false;
  while (FetchOne()) {
    if (!filter_ && sortFieldName_.empty()) view_.push_back(rows_.size() - 1);
    grew = true;
  }
  if (grew && (filter_ || !sortFieldName_.empty())) {
    // Rows fetched under a filter or sort need the whole view rebuilt.
    RebuildView();
  }
}

// Returns how many rows were added, which is 0 for a filtered or sorted dataset.
int Query::FetchMore(int count) {
  RequireTwoWay("Fetching rows");
  // A filtered or sorted dataset has fetched everything already.
  int fetched = 0;
  while (fetched < count && !filter_ && sortFieldName_.empty() && FetchOne()) {
    view_.push_back(rows_.size() - 1);
    ++fetched;
  }
  return fetched;
}

// Pending edits are discarded, not posted; observers hear of the change only if the dataset was
// open.
void Query::Close() {
  if (editing_) Cancel();
  CloseCursor();
  const bool wasOpen = open_;
  open_ = false;
  rows_.clear();
  view_.clear();
  pos_ = -1;
  eof_ = bof_ = true;
  if (wasOpen) Changed();
}

void Query::ToFirstRow() {
  pos_ = view_.empty() ? -1 : 0;
  eof_ = view_.empty();
  bof_ = true;
  Changed();
  Scrolled();
}

// Rebuilds view_ from rows_ through the filter, then orders it by the sort field. With sortShown_
// each visible row's value is mapped once and sorting uses the mapped value. The stable sort keeps
// fetch order among equal keys, and descending order uses c > 0.
void Query::RebuildView() {
  view_.clear();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!filter_ || filter_(rows_[i])) view_.push_back(i);
  // A sort field name not found among the fields leaves the view unsorted.
  sortField_ = sortFieldName_.empty() ? -1 : FieldIndex(sortFieldName_);
  if (sortField_ >= 0) {
    const int f = sortField_;
    const bool asc = sortAscending_;
    std::vector<Value> shown;
    if (sortShown_) {
      shown.resize(rows_.size());
      for (size_t i : view_) shown[i] = sortShown_(rows_[i][f]);
    }
    auto key = [&](size_t row) -> const Value& { return sortShown_ ? shown[row] : rows_[row][f]; };
    std::stable_sort(view_.begin(), view_.end(), [&](size_t a, size_t b) {
      const int c = CompareValues(key(a), key(b));
      return asc ? c < 0 : c > 0;
    });
  }
}

void Query::Scrolled() {
  if (afterScroll_) afterScroll_();
  for (DatasetObserver* o : observers_) o->RowChanged();
}

void Query::Changed() {
  for (DatasetObserver* o : observers_) o->DataChanged();
}

void Query::AddObserver(DatasetObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void Query::RemoveObserver(DatasetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// A one-way dataset may only go to its first row while still at the start.
void Query::First() {
  if (oneWay_ && !bof_) RequireTwoWay("Moving back");
  if (editing_ && !Post()) return;
  eof_ = view_.empty();
  bof_ = true;
  pos_ = view_.empty() ? -1 : 0;
  Scrolled();
}

// Tries, in order: the next row already in view, a one-way refetch into the single kept row, a
// lazy fetch when unfiltered and unsorted, and otherwise sets eof.
void Query::Next() {
  if (editing_ && !Post()) return;
  if (pos_ + 1 < static_cast<int>(view_.size())) {
    ++pos_;
    bof_ = false;
    Scrolled();
    return;
  }
  // The one-way row is reused, so pos_ stays 0.
  if (oneWay_ && pos_ == 0) {
    if (FetchOne()) {
      bof_ = false;
      Scrolled();
    } else {
      eof_ = true;
    }
    return;
  }
  if (!filter_ && sortFieldName_.empty() && FetchOne()) {
    view_.push_back(rows_.size() - 1);
    ++pos_;
    bof_ = false;
    Scrolled();
    return;
  }
  eof_ = true;
}

void Query::Prior() {
  RequireTwoWay("Moving back");
  if (editing_ && !Post()) return;
  if (pos_ > 0) {
    --pos_;
    eof_ = false;
    Scrolled();
    return;
  }
  bof_ = true;
}

// FetchAll rejects one-way datasets, so Last is only available on two-way ones.
void Query::Last() {
  if (editing_ && !Post()) return;
  FetchAll();
  pos_ = static_cast<int>(view_.size()) - 1;
  eof_ = true;
  bof_ = view_.empty();
  Scrolled();
}

// Already at recNo is a no-op. Otherwise rows are fetched lazily until recNo exists: with 10 rows
// in view, asking for 15 fetches up to 6 more before the range check.
void Query::MoveTo(int recNo) {
  if (recNo == pos_ && !view_.empty()) return;
  RequireTwoWay("Moving to a row");
  if (editing_ && !Post()) return;
  while (recNo >= static_cast<int>(view_.size()) && !filter_ && sortFieldName_.empty() && FetchOne())
    view_.push_back(rows_.size() - 1);
  if (recNo < 0 || recNo >= static_cast<int>(view_.size()))
    throw DbError("Record " + std::to_string(recNo) + " is out of range");
  pos_ = recNo;
  eof_ = bof_ = false;
  Scrolled();
}

int Query::RecordCount() {
  FetchAll();
  return static_cast<int>(view_.size());
}

int Query::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (EqualsIgnoreCase(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

int Query::FieldIndexOrThrow(std::string_view name) const {
  const int i = FieldIndex(name);
  if (i < 0) throw DbError("Field \"" + std::string(name) + "\" not found");
  return i;
}

// Needs pos_ >= 0; callers check for an empty view first.
const std::vector<Value>& Query::CurrentRow() const { return rows_[view_[pos_]]; }

std::vector<Value>& Query::CurrentRowForEdit() { return rows_[view_[pos_]]; }

const Value& Query::FieldByName(std::string_view name) const {
  const int i = FieldIndexOrThrow(name);
  return pos_ < 0 ? kNull : CurrentRow()[i];
}

const Value& Query::FieldAt(int index) const {
  if (index < 0 || index >= FieldCount())
    throw DbError("Field " + std::to_string(index) + " is out of range");
  return pos_ < 0 ? kNull : CurrentRow()[index];
}

// Uses at(), so an out-of-range cell raises std::out_of_range instead of DbError.
const Value& Query::Cell(int recNo, int field) const { return rows_.at(view_.at(recNo)).at(field); }

// Clearing the filter is allowed on a one-way dataset; setting one is not. A pending edit that
// fails to post leaves the old filter.
void Query::SetFilter(RowPredicate predicate) {
  if (predicate) RequireTwoWay("A local filter");
  if (editing_ && !Post()) return;
  filter_ = std::move(predicate);
  if (!open_) return;
  FetchAll();
  RebuildView();
  ToFirstRow();
}

// Accepts FIELD=value or FIELD<>value, checking "<>" first. A value in single quotes is unquoted
// and doubled quotes are undone, so NAME='O''Brien' compares against O'Brien.
void Query::SetFilterText(const std::string& expression) {
  std::string field, value;
  bool equal = true;
  size_t op = expression.find("<>");
  if (op != std::string::npos) {
    equal = false;
    field = Trim(expression.substr(0, op));
    value = Trim(expression.substr(op + 2));
  } else if ((op = expression.find('=')) != std::string::npos) {
    field = Trim(expression.substr(0, op));
    value = Trim(expression.substr(op + 1));
  }
  if (field.empty()) throw DbError("Filter expression \"" + expression + "\" is not FIELD=value");
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    value = ReplaceAll(value.substr(1, value.size() - 2), "''", "'");
  // When the dataset is closed the field is checked only as each row is tested.
  if (open_) FieldIndexOrThrow(field);
  const std::string fieldName = field;
  const Value wanted(value);
  // The field index is looked up per row, as the layout may change after the statement is prepared
  // again. The predicate captures this and must not outlive the query.
  SetFilter([this, fieldName, wanted, equal](const std::vector<Value>& row) {
    const int i = FieldIndex(fieldName);
    if (i < 0) throw DbError("Field \"" + fieldName + "\" not found");
    const Value& v = row[i];
    bool same;
    // A null matches only an empty value; numbers compare numerically when the value parses as a
    // decimal, so 1.50 equals 1.5; dates compare by text; other text ignores trailing blanks from
    // CHAR padding.
    if (v.IsNull())
      same = wanted.AsText().empty();
    else if (v.IsNumber() && Decimal::Parse(wanted.AsText()))
      same = CompareValues(v, Value(Decimal::Parse(wanted.AsText()).value())) == 0;
    else if (v.IsDate())
      same = v.AsText() == wanted.AsText();
    else
      same = TrimRight(v.AsText()) == wanted.AsText();
    return same == equal;
  });
}

void Query::ClearFilter() { SetFilter(nullptr); }

// The sort settings are kept while closed and applied on the next Open.
void Query::SortBy(std::string_view field, bool ascending, ValueMap shown) {
  RequireTwoWay("A local sort");
  if (editing_ && !Post()) return;
  if (open_) FieldIndexOrThrow(field);
  sortFieldName_ = std::string(field);
  sortAscending_ = ascending;
  sortShown_ = std::move(shown);
  if (!open_) return;
  FetchAll();
  RebuildView();
  ToFirstRow();
}

void Query::ClearSort() {
  sortFieldName_.clear();
  sortShown_ = nullptr;
  if (!open_) return;
  RebuildView();
  ToFirstRow();
}

// The statement runs in the update transaction when one is set, else in this query's own.
void Query::SetUpdateSql(std::string sql) {
  update_ = std::make_unique<Query>(updateTransaction_ ? *updateTransaction_ : transaction_, std::move(sql));
}

void Query::SetDeleteSql(std::string sql) {
  delete_ = std::make_unique<Query>(updateTransaction_ ? *updateTransaction_ : transaction_, std::move(sql));
}

// Existing update and delete statements are recreated with the same SQL so they run in the new
// transaction.
void Query::SetUpdateTransaction(Transaction& transaction) {
  updateTransaction_ = &transaction;
  if (update_) SetUpdateSql(update_->Sql());
  if (delete_) SetDeleteSql(delete_->Sql());
}

// Snapshots the current row so Cancel can restore it and OLD_ parameters can read it.
void Query::Edit() {
  if (editing_) return;
  if (!update_) throw DbError("The dataset cannot be modified: it has no update statement");
  if (pos_ < 0) throw DbError("The dataset is empty: there is no row to edit");
  oldRow_ = CurrentRow();
  editing_ = true;
}

// Starts editing implicitly, so it throws when there is no update statement or no current row.
void Query::SetField(std::string_view name, Value value) {
  const int i = FieldIndexOrThrow(name);
  Edit();
  CurrentRowForEdit()[i] = std::move(value);
  Changed();
  if (fieldChanged_) fieldChanged_(fields_[i].name);
}

// Fills every parameter from the row: ID takes the edited value and OLD_ID the value before the
// edit. A field literally named OLD_X wins over the OLD_ rule. The statement's transaction is
// committed afterwards when commitOnPost_ is set.
void Query::RunChangeStatement(Query& statement) {
  // Each parameter names a field: FIELD takes the row's value, OLD_FIELD the value before the edit.
  statement.Parse();
  const std::vector<Value>& row = CurrentRow();
  const std::vector<Value>& old = editing_ ? oldRow_ : row;
  for (NamedParam& p : statement.params_) {
    int i = FieldIndex(p.name);
    if (i >= 0) {
      p.value = row[i];
    } else if (p.name.rfind("OLD_", 0) == 0 && (i = FieldIndex(p.name.substr(4))) >= 0) {
      p.value = old[i];
    } else {
      throw DbError("Field \"" + p.name + "\" not found for the parameter of the same name");
    }
  }
  Transaction& t = statement.GetTransaction();
  statement.Execute();
  statement.Close();
  if (commitOnPost_) t.Commit();
}

// beforePost_ can veto by returning false, which keeps editing on and stops the calling move or
// change.
bool Query::Post() {
  if (!editing_) return true;
  if (beforePost_ && !beforePost_()) return false;
  RunChangeStatement(*update_);
  editing_ = false;
  oldRow_.clear();
  Changed();
  if (afterPost_) afterPost_();
  return true;
}

void Query::Cancel() {
  if (!editing_) return;
  CurrentRowForEdit() = oldRow_;
  editing_ = false;
  oldRow_.clear();
  Changed();
}

void Query::Delete() {
  if (!delete_) throw DbError("The dataset cannot be modified: it has no delete statement");
  if (pos_ < 0) throw DbError("The dataset is empty: there is no row to delete");
  if (editing_) Cancel();
  RunChangeStatement(*delete_);
  // Removes the row from rows_, then shifts later view indexes down: view [4, 2, 7] at pos_ 1
  // becomes [3, 6].
  rows_.erase(rows_.begin() + static_cast<long>(view_[pos_]));
  const size_t removed = view_[pos_];
  view_.erase(view_.begin() + pos_);
  for (size_t& v : view_)
    if (v > removed) --v;
  // The row after the deleted one may not be fetched yet.
  if (pos_ >= static_cast<int>(view_.size()) && !filter_ && sortFieldName_.empty() && FetchOne())
    view_.push_back(rows_.size() - 1);
  // Steps back to the new last row, or to -1 when nothing is left.
  if (pos_ >= static_cast<int>(view_.size())) pos_ = static_cast<int>(view_.size()) - 1;
  eof_ = view_.empty();
  Changed();
  Scrolled();
}

}  // namespace fssreg::fb
