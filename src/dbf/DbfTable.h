#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbf/CodePageTables.h"
#include "dbf/DbfField.h"
#include "dbf/DbfFieldDef.h"
#include "dbf/DbfFile.h"
#include "dbf/DbfHeader.h"
#include "dbf/DbfOrder.h"
#include "util/Value.h"

namespace fssreg {

class DbfIndexes;
class NtxIndex;

// Byte-range lock offsets in use; only Default is implemented.
enum class DbfLockProtocol { Default, DB4Lock, ClipLock, FoxLock };

enum class DbfState { Inactive, Browse, Insert, Edit };

// A dBase table file opened as a dataset of typed fields. Records are visited
// in physical order (or in the order of a DbfOrder, see SetOrder), deleted
// records skipped unless UseDeleted. A record is appended with Append, field
// writes and Post. The table keeps one record buffer (plus a copy for Cancel)
// and writes exactly one record per append; reading in physical order fetches
// the following records with the current one (a fixed 64 KiB window, as
// buffered file reading does), any other read fetches one record. Memory does
// not grow with the file.
// Every failure raises DbfError. Settings may change only while closed.
class DbfTable {
 public:
  DbfTable();
  ~DbfTable();  // closes; errors while closing are swallowed
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // --- settings --------------------------------------------------------------
  // The file's directory; a trailing '\' or '/' is removed.
  void SetDatabaseName(std::string dir);
  const std::string& DatabaseName() const { return databaseName_; }
  // The file name; ".DBF" is added when it has no extension.
  void SetTableName(std::string name);
  const std::string& TableName() const { return tableName_; }
  void SetExclusive(bool on) { CheckClosed(), exclusive_ = on; }
  bool Exclusive() const { return exclusive_; }
  void SetReadOnly(bool on) { CheckClosed(), readOnly_ = on; }
  bool ReadOnly() const { return readOnly_; }
  void SetTranslateASCII(bool on) { CheckClosed(), translateAscii_ = on; }
  bool TranslateASCII() const { return translateAscii_; }
  void SetUseDeleted(bool on) { useDeleted_ = on; }
  bool UseDeleted() const { return useDeleted_; }
  void SetAutoFlush(bool on) { autoFlush_ = on; }
  bool AutoFlush() const { return autoFlush_; }
  void SetLockProtocol(DbfLockProtocol p) { CheckClosed(), lockProtocol_ = p; }
  DbfLockProtocol LockProtocol() const { return lockProtocol_; }
  void SetLargeIntegerAs(LargeIntegerAs v) { CheckClosed(), largeIntegerAs_ = v; }
  LargeIntegerAs GetLargeIntegerAs() const { return largeIntegerAs_; }
  void SetUserID(uint32_t id) { userId_ = id; }
  uint32_t UserID() const { return userId_; }
  void SetExactCount(bool on) { exactCount_ = on; }
  bool ExactCount() const { return exactCount_; }

  // The full path: DatabaseName, a separator, TableName.
  std::string FilePath() const;
  // The file name without directory and extension (as messages name the table).
  std::string TableLabel() const;

  // A field the reading workflow relies on: at open the file must have it, of
  // this kind, else "Field '%s' not found" / "Type mismatch for field ...".
  void DeclareField(std::string name, DbfFieldKind kind);
  void ClearDeclaredFields() { declared_.clear(); }

  // --- open, close, navigation -------------------------------------------------
  void Open();
  void Close();  // rewrites a header marked dirty, discards a pending record
  bool Active() const { return file_.IsOpen(); }
  DbfState State() const { return state_; }

  void First();
  void Next();
  bool Eof() const { return eof_; }
  // Records in the file, deleted ones included (live ones only with ExactCount).
  uint32_t RecordCount();

  // --- fields --------------------------------------------------------------------
  size_t FieldCount() const { return fields_.size(); }
  DbfField& Field(size_t index) { return *fields_.at(index); }
  DbfField& FieldByName(std::string_view name);  // case-insensitive; "Field '%s' not found"
  DbfField* FindField(std::string_view name);    // nullptr when the file has no such field
  // Every descriptor of the file, also of types without a dataset field.
  const std::vector<DbfFieldDef>& FieldDefs() const { return defs_; }

  // --- writing -------------------------------------------------------------------
  void Append();  // starts a blank record (a pending one is posted first)
  void Edit();    // edits the current record (record lock in shared mode)
  void Post();
  void Cancel();
  // Posts a pending record, re-reads the current one, marks the header for
  // rewriting and flushes the file to disk.
  void FlushTable();
  // Removes every record (header count 0). Needs the table opened exclusively.
  void EmptyTable();
  // The whole-file lock; while held, header rewrites wait for UnlockTable.
  void LockTable();
  void UnlockTable();

  // --- for index layers and inspection --------------------------------------------
  const DbfHeader& Header() const { return header_; }
  uint16_t HeaderLength() const { return headerLength_; }
  uint16_t RecordLength() const { return recordLength_; }
  // The current record's number (1-based physical position); 0 when none.
  uint32_t RecNo() const { return recNo_; }
  // Makes record `recNo` current, deleted or not; "Record number %d is not in table %s".
  void GoToRecord(uint32_t recNo);
  // Whether the file holds record `recNo` (1-based), counting records that
  // other processes appended since the count was last taken.
  bool HasRecord(uint32_t recNo);
  bool IsDeleted() const { return record_[0] == dbf::kDeletedFlag; }
  // The current record as stored (deletion flag first), RecordLength() bytes.
  const char* RecordBuffer() const;
  // The record being appended or edited ("Dataset not in edit or insert mode").
  char* EditBuffer();
  // A new record's content: a live flag, blanks, and zero in every N/F field.
  std::string BlankRecord() const;
  const CodePageTables& CodePages() const { return CodePageTables::Instance(); }
  // Navigation order for First/Next; nullptr restores physical order. Not owned.
  void SetOrder(DbfOrder* order) { order_ = order; }
  DbfOrder* Order() const { return order_; }

  // --- NTX indexes (see DbfIndexes) -------------------------------------------------
  // Adds a name to IndexFiles: attached at once to an open table; a closed
  // table is opened briefly to check and attach the file, and when it cannot
  // be opened now the file is attached at its next open. Changing TableName
  // empties the list.
  void AddIndexFile(const std::string& name);
  const std::vector<std::string>& IndexFiles() const;
  // The tag that orders the table (trimmed, any case); empty: physical order.
  // Selecting a tag on an open table moves it to its first record in key order.
  void SetIndexName(const std::string& name);
  const std::string& IndexName() const;
  NtxIndex* SelectedIndex() const;  // nullptr when no tag is selected
  // Seeks the values in the selected tag (DbfIndexes::FindKey).
  bool FindKey(const std::vector<Value>& values);
  // The key FindKey builds from the values, as the selected tag compares it.
  std::string SearchKey(const std::vector<Value>& values);

 private:
  void CheckClosed() const;
  void CheckActive() const;
  void CheckWritable() const;
  [[noreturn]] void Fail(const char* pattern) const;
  void ReadHeaderAndFields();
  void CheckDeclaredFields();
  uint64_t RecordOffset(uint32_t recNo) const;
  // Takes the count from the file size again, and re-reads the header, when the
  // file changed size since we last looked.
  void RefreshCount();
  uint32_t CountFromSize();
  // Reads a record into the record buffer; false when beyond the file. `ahead`:
  // reading in physical order, served from the read window.
  bool ReadRecord(uint32_t recNo, bool ahead = false);
  void DropReadWindow() { windowCount_ = 0; }
  // Makes the first live record at or after `recNo` (in the current order)
  // current; false when there is none, the record buffer then undefined.
  bool SeekLive(uint32_t recNo);
  void FinishPending();  // posts a pending append or edit
  void LockAppend();     // waits a little for appends of other processes
  uint32_t NextInOrder(uint32_t current);
  void RewriteHeader(uint32_t count);
  void PostInsert();
  void PostEdit();

  // Settings.
  std::string databaseName_, tableName_;
  bool exclusive_ = false, readOnly_ = false, translateAscii_ = true, useDeleted_ = false;
  bool autoFlush_ = false, exactCount_ = false;
  DbfLockProtocol lockProtocol_ = DbfLockProtocol::Default;
  LargeIntegerAs largeIntegerAs_ = LargeIntegerAs::asLargeInt;
  uint32_t userId_ = 0;
  std::vector<std::pair<std::string, DbfFieldKind>> declared_;

  // Open state.
  DbfFile file_;
  std::string path_;
  DbfHeader header_;                              // as last read or written
  uint16_t headerLength_ = 0, recordLength_ = 0;  // the layout, fixed at open
  unsigned char flagsAtOpen_ = 0;
  std::vector<DbfFieldDef> defs_;
  std::vector<std::unique_ptr<DbfField>> fields_;
  std::unordered_map<std::string, size_t> fieldIndex_;  // upper-case name -> fields_ index
  uint32_t recordCount_ = 0;
  uint64_t knownSize_ = 0;  // the file size when the count was last taken or after our last write
  uint32_t recNo_ = 0;
  bool eof_ = true;
  DbfState state_ = DbfState::Inactive;
  std::string record_;    // current record + the end-of-file byte (appends write both at once)
  std::string original_;  // the current record as read, for Cancel
  // Records that follow the current one in physical order, fetched with it by
  // one read (at most 64 KiB); dropped whenever this table writes.
  std::string window_;
  uint32_t windowFirst_ = 0, windowCount_ = 0;
  bool headerDirty_ = false;
  int tableLocks_ = 0;
  DbfOrder* order_ = nullptr;
  std::unique_ptr<DbfIndexes> indexes_;
  bool attachIndexesOnOpen_ = true;
};

}  // namespace fssreg
