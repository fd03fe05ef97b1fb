#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fb/DatasetObserver.h"
#include "fb/FieldInfo.h"
#include "fb/SqlText.h"
#include "fb/Transaction.h"
#include "util/Value.h"

namespace Firebird {
class IStatement;
class IResultSet;
}  // namespace Firebird

namespace fssreg::fb {

class MessageBuffer;
class Status;

// A statement on one transaction and the dataset it returns: rows of Values,
// the fields' names and types, and a current row.
//
// The SQL text may hold text slots "@@name@" (SetSlot; replaced before the
// statement is prepared, unset slots become empty) and named parameters
// ":name" / "?NAME" (SetParam; a name may occur several times; names ignore
// case). Setting a slot or parameter the statement does not contain throws
// DbError. The statement is prepared once and re-executed with new
// parameter values; it is prepared again only when its text or a slot changes.
//
// Rows are fetched from the server as the current row moves on (FetchAll and
// RecordCount fetch the rest; FetchMore fetches the next few, for a list that
// shows the first rows while the rest are still coming). Ending the
// transaction first fetches the rows still on the server, so a list is never
// cut short by a commit elsewhere. A local filter and a local sort work on the
// fetched rows and fetch all first. An update statement (SetUpdateSql) makes
// the dataset editable: Edit / SetField / Post.
//
// The transaction is started by the query when it is not active. Ending the
// transaction closes the server cursor; rows already fetched stay readable.
class Query : private TransactionUser {
 public:
  explicit Query(Transaction& transaction, std::string sql = {});
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // --- statement ---
  void SetSql(std::string sql);  // closes the dataset; slots and parameters are reset
  const std::string& Sql() const { return text_.Text(); }
  bool HasSlot(std::string_view name) const { return text_.HasSlot(name); }
  void SetSlot(std::string_view name, std::string text);
  bool HasParam(std::string_view name) const;
  void SetParam(std::string_view name, Value value);
  // The position of a parameter (-1 when absent) and setting by position, for callers that set many.
  int FindParam(std::string_view name) const;
  void SetParamAt(int index, Value value) { params_.at(index).value = std::move(value); }
  const Value& Param(std::string_view name) const;
  void ClearParams();  // every parameter back to null
  // Prepares the statement now (Open and Execute do it when needed).
  void Prepare();
  // The server's plan of the prepared statement, e.g. "PLAN (T INDEX (T_ID))".
  std::string Plan();
  Transaction& GetTransaction() const { return transaction_; }

  // --- dataset ---
  // Runs the statement; the first row becomes current. Throws DbError.
  void Open();
  void Close();  // drops the rows and the cursor; parameters stay
  bool IsOpen() const { return open_; }
  void FetchAll();
  // Visible rows fetched so far.
  int FetchedCount() const { return static_cast<int>(view_.size()); }
  // True while the server may hold rows not fetched yet.
  bool CanFetchMore() const { return cursor_ != nullptr && !oneWay_; }
  // Fetches up to `count` more rows; returns how many came.
  int FetchMore(int count);
  // Runs a statement that returns no cursor (insert, update, execute
  // procedure...). Output values (RETURNING, procedure outputs) become the one
  // row of the dataset. A select statement is opened instead.
  void Execute();

  // A one-way dataset keeps only the current row: Next reads the following
  // row into it, so a long result streams in constant memory. Moving back,
  // fetching all, RecordCount, filter and sort raise DbError on it.
  // Set while the dataset is closed.
  void SetOneWay(bool oneWay);
  bool IsOneWay() const { return oneWay_; }

  void First();
  void Next();  // past the last row: Eof() becomes true, the last row stays current
  void Prior();
  void Last();
  void MoveTo(int recNo);  // 0-based position among the visible rows
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return view_.empty(); }
  int RecNo() const { return pos_; }
  // Number of visible rows (after the local filter); fetches every row first.
  int RecordCount();

  // --- fields ---
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldInfo& Field(int index) const { return fields_.at(index); }
  int FieldIndex(std::string_view name) const;  // -1 when absent; ignores case
  // The field of the current row (null when the dataset is empty). DbError for an unknown field.
  const Value& FieldByName(std::string_view name) const;
  const Value& FieldAt(int index) const;
  // A visible row's field, for grids.
  const Value& Cell(int recNo, int field) const;

  // --- local filter and sort ---
  using RowPredicate = std::function<bool(const std::vector<Value>& row)>;
  void SetFilter(RowPredicate predicate);
  // "FIELD=value" or "FIELD<>value" (value optionally in single quotes). DbError when malformed.
  void SetFilterText(const std::string& expression);
  void ClearFilter();
  bool IsFiltered() const { return static_cast<bool>(filter_); }
  // Sorts by `field`, stable. With `shown`, rows are ordered by what it makes of each value of
  // the field (the looked-up name of a key, say) instead of by the value itself.
  using ValueMap = std::function<Value(const Value&)>;
  void SortBy(std::string_view field, bool ascending = true, ValueMap shown = nullptr);
  void ClearSort();

  // --- editing ---
  // An update statement with ":FIELD" parameters (the edited values) and
  // ":OLD_FIELD" parameters (the values before the edit), run by Post.
  void SetUpdateSql(std::string sql);
  void SetDeleteSql(std::string sql);
  // The transaction of update and delete statements (default: the query's own).
  void SetUpdateTransaction(Transaction& transaction);
  // Commit the update transaction right after each Post and Delete.
  void SetCommitOnPost(bool commit) { commitOnPost_ = commit; }
  void Edit();  // DbError on an empty dataset or without an update statement
  void SetField(std::string_view name, Value value);  // enters editing when needed
  // Runs the update statement; DbError leaves the row in editing. False when the before-post
  // handler refused: nothing is saved and the row stays in editing with its changes.
  bool Post();
  void Cancel();  // puts back the values from before the edit
  bool IsEditing() const { return editing_; }
  void Delete();  // runs the delete statement and drops the current row

  // --- events ---
  // Called whenever the current row changes (also after Open, filter, sort and Delete).
  void SetAfterScroll(std::function<void()> handler) { afterScroll_ = std::move(handler); }
  // Before each Post of an edited row: false refuses the save silently (the row stays in editing,
  // and a move, filter or sort that would have posted it does not happen).
  void SetBeforePost(std::function<bool()> handler) { beforePost_ = std::move(handler); }
  // After each Post that saved the row.
  void SetAfterPost(std::function<void()> handler) { afterPost_ = std::move(handler); }
  // After SetField changed a field of the row being edited, with the field's name.
  void SetFieldChanged(std::function<void(const std::string& field)> handler) {
    fieldChanged_ = std::move(handler);
  }
  // Views of the dataset (grid models); the query does not own them.
  void AddObserver(DatasetObserver* observer);
  void RemoveObserver(DatasetObserver* observer);

 private:
  struct NamedParam {
    std::string name;  // upper case
    Value value;
  };

  void TransactionEnding() override;
  void Parse();
  void EnsurePrepared();
  void Unprepare();
  void CloseCursor();
  void WriteParams();
  bool FetchOne();
  void RebuildView();
  void RequireTwoWay(const char* what) const;
  void ToFirstRow();  // after the rows changed as a whole
  void Scrolled();
  void Changed();
  const std::vector<Value>& CurrentRow() const;
  std::vector<Value>& CurrentRowForEdit();
  void RunChangeStatement(Query& statement);
  int FieldIndexOrThrow(std::string_view name) const;

  Transaction& transaction_;
  SqlText text_;
  bool parsed_ = false;
  std::string parsedSql_;
  std::vector<int> markerParams_;  // for each '?' marker, its index in params_ (-1: bare '?')
  std::vector<NamedParam> params_;
  mutable int lastParam_ = -1;
  std::vector<const Value*> markerValues_;

  Firebird::IStatement* statement_ = nullptr;
  unsigned preparedGeneration_ = 0;
  unsigned statementType_ = 0;
  std::unique_ptr<MessageBuffer> input_;
  std::unique_ptr<MessageBuffer> output_;
  Firebird::IResultSet* cursor_ = nullptr;
  std::unique_ptr<Status> status_;  // reused by every call on the statement

  std::vector<FieldInfo> fields_;
  std::vector<std::vector<Value>> rows_;
  std::vector<size_t> view_;  // visible rows, in order
  bool open_ = false;
  bool oneWay_ = false;
  int pos_ = -1;
  bool eof_ = true;
  bool bof_ = true;

  RowPredicate filter_;
  int sortField_ = -1;
  std::string sortFieldName_;
  bool sortAscending_ = true;
  ValueMap sortShown_;

  std::unique_ptr<Query> update_;
  std::unique_ptr<Query> delete_;
  Transaction* updateTransaction_ = nullptr;
  bool commitOnPost_ = false;
  bool editing_ = false;
  std::vector<Value> oldRow_;

  std::function<void()> afterScroll_;
  std::function<bool()> beforePost_;
  std::function<void()> afterPost_;
  std::function<void(const std::string&)> fieldChanged_;
  std::vector<DatasetObserver*> observers_;
};

}  // namespace fssreg::fb
