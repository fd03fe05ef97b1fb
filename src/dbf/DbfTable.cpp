/*
 * Opens a table file through DbfFile, decodes the header and descriptors into fields, and moves a
 * single record buffer through the records, either in physical order or in the order an attached
 * DbfOrder gives. Changes go through Append or Edit and then Post or Cancel; every navigation call
 * posts a pending change first. In shared mode a byte-range protocol applies: one lock byte per
 * record for edits, one append byte for inserts, and a large range for LockTable. An exclusive
 * open takes none of these. The record count comes from the file size and is refreshed whenever
 * the size changes, so appends by other processes become visible.
 */
#include "dbf/DbfTable.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "dbf/DbfClock.h"
#include "dbf/DbfError.h"
#include "dbf/DbfIndexes.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

// Byte-range locks of the Default protocol (shared mode only).
constexpr uint64_t kAppendLockOffset = 0x7FFFFFFE;
// Each record's lock byte is this base plus the record's file offset, so every record gets its own
// one-byte lock.
constexpr uint64_t kRecordLockBase = 0x40000000;
constexpr uint64_t kTableLockOffset = 0x40000000;
// The table lock covers bytes 0x40000000 through 0x7FFFFFFE: the record lock bytes in that range
// and the append byte itself. Holding it therefore excludes other openers' record locks and
// appends.
constexpr uint64_t kTableLockLength = 0x3FFFFFFF;
// Appends of other processes hold the append lock for one record write; wait that long at most.
constexpr auto kAppendLockWait = std::chrono::seconds(10);
// Reading in physical order fetches this much at a time.
constexpr size_t kReadWindowBytes = 64 * 1024;

// Both separators are accepted on every platform.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

DbfTable::~DbfTable() {
  // Close can throw, for instance when the header rewrite fails, and the exception must not leave
  // the destructor.
  try {
    Close();
  } catch (...) {
  }
}

void DbfTable::CheckClosed() const {
  if (Active()) throw DbfError("Cannot perform this operation on an open dataset");
}

void DbfTable::CheckActive() const {
  if (!Active()) throw DbfError("Cannot perform this operation on a closed dataset");
}

void DbfTable::CheckWritable() const {
  CheckActive();
  if (readOnly_) throw DbfError("Cannot modify a read-only dataset");
}

void DbfTable::Fail(const char* pattern) const { throw DbfError(pattern, {path_}); }

void DbfTable::SetDatabaseName(std::string dir) {
  CheckClosed();
  while (dir.size() > 1 && IsSeparator(dir.back())) dir.pop_back();
  databaseName_ = std::move(dir);
}

void DbfTable::SetTableName(std::string name) {
  CheckClosed();
  if (!name.empty() && !std::filesystem::path(name).has_extension()) name += ".DBF";
  // The listed index files belonged to the previous table name, so a new name drops them.
  if (name != tableName_ && indexes_) indexes_->ClearFiles();
  tableName_ = std::move(name);
}

std::string DbfTable::FilePath() const {
  if (databaseName_.empty()) return tableName_;
  if (IsSeparator(databaseName_.back())) return databaseName_ + tableName_;
  return databaseName_ + static_cast<char>(std::filesystem::path::preferred_separator) + tableName_;
}

// The file name without folder and extension; it is the label handed to field codecs and index
// fields.
std::string DbfTable::TableLabel() const { return std::filesystem::path(tableName_).stem().string(); }

void DbfTable::DeclareField(std::string name, DbfFieldKind kind) {
  CheckClosed();
  declared_.emplace_back(std::move(name), kind);
}

// --- open and close ---------------------------------------------------------------

void DbfTable::Open() {
  // Opening is a no-op on an active table, so a repeated Open keeps the current position.
  if (Active()) return;
  if (tableName_.empty()) throw DbfError("Table name missing");
  path_ = FilePath();
  const auto result = file_.Open(path_, readOnly_ ? DbfFile::Access::ReadOnly : DbfFile::Access::ReadWrite,
                                 exclusive_ ? DbfFile::Share::Exclusive : DbfFile::Share::Shared);
  if (result == DbfFile::OpenResult::NotFound) Fail("Cannot find file %s");
  if (result == DbfFile::OpenResult::Denied) Fail("Access denied to file %s");
  try {
    ReadHeaderAndFields();
    CheckDeclaredFields();
    state_ = DbfState::Browse;
    // Indexes are attached last, because Attach ends by selecting a tag and calling First, which
    // needs the table active with its fields read.
    First();
    if (indexes_ && attachIndexesOnOpen_) indexes_->Attach(*this);
  } catch (...) {
    // Any failure takes the table back to Inactive so that Open can be tried again, and the error
    // is rethrown.
    if (indexes_) indexes_->Release(*this);
    file_.Close();
    fields_.clear();
    fieldIndex_.clear();
    defs_.clear();
    state_ = DbfState::Inactive;
    throw;
  }
}

void DbfTable::ReadHeaderAndFields() {
  std::array<unsigned char, dbf::kHeaderSize> bytes{};
  if (file_.ReadAt(0, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()))
    Fail("Error on Read of file %s");
  header_ = DbfHeader(bytes);
  headerLength_ = header_.HeaderLength();
  recordLength_ = header_.RecordLength();
  if (!header_.IsKnownVersion()) Fail("Table Header for %s is invalid");
  if (header_.IsEnciphered()) Fail("No Password for encrypted file %s");
  const auto size = file_.Size();
  if (!size) Fail("Error on Read of file %s");
  const int64_t area = header_.DescriptorAreaLength();
  // Nothing is read outside the header the file claims, nor the header outside the file.
  if (recordLength_ == 0 || area < static_cast<int64_t>(dbf::kDescriptorSize) || headerLength_ > *size)
    Fail("Table Header for %s is invalid");
  // A partial descriptor at the end of the area is ignored; an area of 263 bytes yields 8
  // descriptors.
  const size_t count = static_cast<size_t>(area) / dbf::kDescriptorSize;
  std::vector<unsigned char> descriptors(count * dbf::kDescriptorSize);
  if (file_.ReadAt(dbf::kHeaderSize, descriptors.data(), descriptors.size()) !=
      static_cast<int64_t>(descriptors.size()))
    Fail("Error on Read of file %s");
  flagsAtOpen_ = header_.TableFlags();
  // Byte 0 of each record is the deletion flag, so the first field starts at offset 1.
  uint64_t offset = 1;
  const std::string label = TableLabel();
  for (size_t i = 0; i < count; ++i) {
    DbfFieldDef def = DbfFieldDef::Decode(descriptors.data() + i * dbf::kDescriptorSize, translateAscii_);
    def.offset = static_cast<uint32_t>(offset);
    offset += def.width;
    // With record length 11, fields of widths 4 and 6 end at 11 and pass. A third field of width 1
    // would end at 12 and fail.
    if (offset > recordLength_) Fail("Table Header for %s is invalid");  // fields overflow the record
    defs_.push_back(def);
    const DbfFieldKind kind = def.Kind(largeIntegerAs_);
    // Descriptors of unread types stay in defs_ and keep their space in the record, but they get
    // no DbfField and cannot be found by name.
    if (kind == DbfFieldKind::None) continue;
    // Names are keyed upper-cased so that FindField ignores case.
    fieldIndex_.emplace(UpperCase(def.name), fields_.size());
    fields_.push_back(std::make_unique<DbfField>(*this, DbfFieldCodec(def, translateAscii_, label), kind));
  }
  // The buffer holds one extra byte, the end-of-file marker, so PostInsert writes the record and
  // the marker after it in a single write.
  record_.assign(recordLength_ + 1u, ' ');
  record_.back() = static_cast<char>(dbf::kEndOfFile);
  original_ = record_;
  // The count comes from the file size, not the header, and a trailing partial record or
  // end-of-file byte is not counted. For example, header 97, record 20 and size 158 give (158 -
  // 97) / 20 = 3.
  recordCount_ = static_cast<uint32_t>((*size - headerLength_) / recordLength_);
  knownSize_ = *size;
}

void DbfTable::CheckDeclaredFields() {
  for (const auto& [name, kind] : declared_) {
    const DbfField* field = FindField(name);
    if (!field) throw DbfError("Field '%s' not found", {name});
    if (field->Kind() != kind)
      throw DbfError("Type mismatch for field '%s', expecting: %s actual: %s",
                     {name, FieldKindName(kind), FieldKindName(field->Kind())});
  }
}

void DbfTable::Close() {
  if (!Active()) return;
  // A pending change is dropped on close, not posted.
  if (state_ == DbfState::Insert || state_ == DbfState::Edit) Cancel();
  // Failures while unlocking or rewriting the header are kept aside so that the handle and state
  // are still released; the error is rethrown at the end.
  std::exception_ptr failure;
  try {
    while (tableLocks_ > 0) UnlockTable();
    // The count comes from the current file size, so it includes records appended by other
    // processes.
    if (headerDirty_ && !readOnly_) RewriteHeader(CountFromSize());
  } catch (...) {
    failure = std::current_exception();
  }
  if (indexes_) indexes_->Release(*this);
  file_.Close();
  fields_.clear();
  fieldIndex_.clear();
  defs_.clear();
  record_.clear();
  original_.clear();
  window_.clear();
  window_.shrink_to_fit();
  windowCount_ = 0;
  recordCount_ = recNo_ = 0;
  eof_ = true;
  headerDirty_ = false;
  tableLocks_ = 0;
  state_ = DbfState::Inactive;
  if (failure) std::rethrow_exception(failure);
}

// --- navigation -----------------------------------------------------------------------

uint64_t DbfTable::RecordOffset(uint32_t recNo) const {
  // recNo is 1-based. With headerLength 97 and recordLength 20, record 3 starts at 97 + 40 = 137.
  return headerLength_ + static_cast<uint64_t>(recordLength_) * (recNo - 1);
}

uint32_t DbfTable::CountFromSize() {
  const auto size = file_.Size();
  if (!size) Fail("Error on Read of file %s");
  // A file shorter than its header counts as empty, which keeps the unsigned subtraction from
  // wrapping.
  if (*size < headerLength_) return 0;
  return static_cast<uint32_t>((*size - headerLength_) / recordLength_);
}

void DbfTable::RefreshCount() {
  const auto size = file_.Size();
  if (!size) Fail("Error on Read of file %s");
  if (*size == knownSize_) return;  // nobody appended since we last looked
  std::array<unsigned char, dbf::kHeaderSize> bytes{};
  if (file_.ReadAt(0, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()))
    Fail("Error on Read of file %s");
  // Only the count may change under us; the layout stays as read at open.
  header_ = DbfHeader(bytes);
  header_.SetHeaderLength(headerLength_);
  header_.SetRecordLength(recordLength_);
  knownSize_ = *size;
  recordCount_ = *size < headerLength_ ? 0 : static_cast<uint32_t>((*size - headerLength_) / recordLength_);
}

bool DbfTable::ReadRecord(uint32_t recNo, bool ahead) {
  // Record 0 means no record. Beyond the known count, the file size is checked once more before
  // giving up.
  if (recNo == 0) return false;
  if (recNo > recordCount_) {
    RefreshCount();  // another process may have appended since
    if (recNo > recordCount_) return false;
  }
  // Only the physical-order walk reads ahead. A record inside the current window is copied without
  // touching the file.
  if (ahead && recNo >= windowFirst_ && recNo < windowFirst_ + windowCount_) {
    std::memcpy(record_.data(), window_.data() + static_cast<size_t>(recNo - windowFirst_) * recordLength_,
                recordLength_);
    return true;
  }
  if (ahead) {
    // One read fetches the following records too; the window never grows.
    const uint32_t records =
        std::min<uint32_t>(recordCount_ - recNo + 1, std::max<size_t>(1, kReadWindowBytes / recordLength_));
    window_.resize(static_cast<size_t>(records) * recordLength_);
    const int64_t got = file_.ReadAt(RecordOffset(recNo), window_.data(), window_.size());
    // Fewer bytes than one record means the file was cut short. A short read of the later records
    // only shrinks windowCount_.
    if (got < recordLength_) Fail("Error on Read of file %s");
    windowFirst_ = recNo;
    windowCount_ = static_cast<uint32_t>(got / recordLength_);
    std::memcpy(record_.data(), window_.data(), recordLength_);
    return true;
  }
  if (file_.ReadAt(RecordOffset(recNo), record_.data(), recordLength_) != recordLength_)
    Fail("Error on Read of file %s");
  return true;
}

uint32_t DbfTable::NextInOrder(uint32_t current) { return order_ ? order_->Next(current) : current + 1; }

bool DbfTable::SeekLive(uint32_t recNo) {
  // Deleted records are skipped unless useDeleted_ is set. Each skip asks the order, or adds one,
  // for the next candidate, and a 0 from the order ends the walk.
  while (recNo != 0 && ReadRecord(recNo, order_ == nullptr)) {
    if (useDeleted_ || record_[0] != dbf::kDeletedFlag) {
      recNo_ = recNo;
      eof_ = false;
      // original_ is the record last positioned on; Next restores it at the end of the walk and
      // Cancel restores it on cancel.
      original_ = record_;
      return true;
    }
    recNo = NextInOrder(recNo);
  }
  return false;
}

void DbfTable::FinishPending() {
  if (state_ == DbfState::Insert || state_ == DbfState::Edit) Post();
}

void DbfTable::First() {
  CheckActive();
  FinishPending();
  DropReadWindow();  // a new pass reads the file afresh
  if (SeekLive(order_ ? order_->First() : 1)) return;
  // With no live record the buffer becomes a blank record and recNo_ becomes 0, so Edit refuses to
  // start.
  const std::string blank = BlankRecord();
  std::copy(blank.begin(), blank.end(), record_.begin());
  original_ = record_;
  recNo_ = 0;
  eof_ = true;
}

void DbfTable::Next() {
  CheckActive();
  FinishPending();
  // At the end of the file Next does nothing and eof_ stays set.
  if (eof_) return;
  if (SeekLive(NextInOrder(recNo_))) return;
  record_ = original_;  // the last live record stays current
  eof_ = true;
}

void DbfTable::GoToRecord(uint32_t recNo) {
  CheckActive();
  FinishPending();
  // When the record is absent, the previous record stays current along with its recNo_.
  if (!ReadRecord(recNo)) {
    record_ = original_;
    throw DbfError("Record number %d is not in table %s", {std::to_string(recNo), path_});
  }
  recNo_ = recNo;
  eof_ = false;
  original_ = record_;
}

// DbfIndexes uses this to reject index entries past the end of the file; the size is checked again
// before answering no.
bool DbfTable::HasRecord(uint32_t recNo) {
  CheckActive();
  if (recNo == 0) return false;
  if (recNo > recordCount_) RefreshCount();
  return recNo <= recordCount_;
}

uint32_t DbfTable::RecordCount() {
  CheckActive();
  // With exactCount_ set, the flag byte of every record is read, one file read per record.
  if (!exactCount_) return recordCount_;
  uint32_t live = 0;
  for (uint32_t n = 1; n <= recordCount_; ++n) {
    char flag = 0;
    if (file_.ReadAt(RecordOffset(n), &flag, 1) != 1) Fail("Error on Read of file %s");
    if (flag != dbf::kDeletedFlag) ++live;
  }
  return live;
}

// --- fields ------------------------------------------------------------------------

DbfField* DbfTable::FindField(std::string_view name) {
  auto it = fieldIndex_.find(UpperCase(name));
  return it == fieldIndex_.end() ? nullptr : fields_[it->second].get();
}

DbfField& DbfTable::FieldByName(std::string_view name) {
  DbfField* field = FindField(name);
  if (!field) throw DbfError("Field '%s' not found", {std::string(name)});
  return *field;
}

const char* DbfTable::RecordBuffer() const {
  CheckActive();
  return record_.data();
}

char* DbfTable::EditBuffer() {
  if (state_ != DbfState::Insert && state_ != DbfState::Edit)
    throw DbfError("Dataset not in edit or insert mode");
  return record_.data();
}

std::string DbfTable::BlankRecord() const {
  // Bytes not covered by any DbfField stay spaces, including the deletion flag and fields of
  // skipped types.
  std::string blank(recordLength_, ' ');
  for (const auto& field : fields_) field->Codec().WriteBlank(blank.data());
  return blank;
}

// --- writing -------------------------------------------------------------------------

void DbfTable::Append() {
  CheckWritable();
  FinishPending();
  // original_ keeps the record that was current before Append, and Cancel restores it.
  original_ = record_;
  const std::string blank = BlankRecord();
  std::copy(blank.begin(), blank.end(), record_.begin());
  state_ = DbfState::Insert;
}

void DbfTable::Edit() {
  CheckWritable();
  FinishPending();
  if (recNo_ == 0) throw DbfError("Cannot perform this operation on an empty dataset");
  // In shared mode without a table lock, the record's lock byte is taken. Under LockTable or an
  // exclusive open the record is already covered.
  const bool lock = !exclusive_ && tableLocks_ == 0;
  if (lock && !file_.TryLock(kRecordLockBase + RecordOffset(recNo_), 1))
    throw DbfError("Record is locked by another user");
  try {
    // The record is read again after locking, so the edit starts from what is on disk now rather
    // than a stale copy.
    if (!ReadRecord(recNo_))
      throw DbfError("Record number %d is not in table %s", {std::to_string(recNo_), path_});
  } catch (...) {
    if (lock) file_.Unlock(kRecordLockBase + RecordOffset(recNo_), 1);
    record_ = original_;
    throw;
  }
  original_ = record_;
  state_ = DbfState::Edit;
}

void DbfTable::Post() {
  // The read window may still hold the old bytes of the record about to be written.
  DropReadWindow();
  if (state_ == DbfState::Insert) PostInsert();
  if (state_ == DbfState::Edit) PostEdit();
}

void DbfTable::LockAppend() {
  const auto deadline = std::chrono::steady_clock::now() + kAppendLockWait;
  while (!file_.TryLock(kAppendLockOffset, 1)) {
    if (std::chrono::steady_clock::now() > deadline) throw DbfError("Record is locked by another user");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void DbfTable::PostInsert() {
  // The whole-file lock covers the append byte: taking and dropping that byte
  // again would punch a hole in it.
  const bool lock = !exclusive_ && tableLocks_ == 0;
  if (lock) LockAppend();
  try {
    // The count is refreshed while the append byte is held, either directly or through the table
    // lock, so two processes cannot write to the same slot.
    if (!exclusive_) RefreshCount();  // count what others appended
    const uint32_t count = recordCount_ + 1;
    record_[0] = dbf::kLiveFlag;
    if (!file_.WriteAt(RecordOffset(count), record_.data(), record_.size())) Fail("Error writing to %s");
    recordCount_ = count;
    knownSize_ = std::max(knownSize_, RecordOffset(count) + record_.size());
    // Under LockTable the header rewrite waits until UnlockTable or Close.
    if (tableLocks_ > 0)
      headerDirty_ = true;
    else
      RewriteHeader(count);
    recNo_ = count;
  } catch (...) {
    if (lock) file_.Unlock(kAppendLockOffset, 1);
    throw;
  }
  if (lock) file_.Unlock(kAppendLockOffset, 1);
  eof_ = false;
  original_ = record_;
  state_ = DbfState::Browse;
  // A flush failure is raised after the record is already posted and the state is Browse.
  if (autoFlush_ && !file_.Flush()) Fail("Error on Flush for file %s");
}

void DbfTable::PostEdit() {
  const bool lock = !exclusive_ && tableLocks_ == 0;
  const bool written = file_.WriteAt(RecordOffset(recNo_), record_.data(), recordLength_);
  // The record lock is released whether or not the write succeeded. On failure the buffer reverts
  // to the record as it was before the edit.
  if (lock) file_.Unlock(kRecordLockBase + RecordOffset(recNo_), 1);
  state_ = DbfState::Browse;
  if (!written) {
    record_ = original_;
    Fail("Error writing to %s");
  }
  original_ = record_;
  if (autoFlush_ && !file_.Flush()) Fail("Error on Flush for file %s");
}

void DbfTable::Cancel() {
  // Only Edit holds a record lock; Insert takes the append lock only inside Post.
  if (state_ == DbfState::Edit && !exclusive_ && tableLocks_ == 0)
    file_.Unlock(kRecordLockBase + RecordOffset(recNo_), 1);
  if (state_ == DbfState::Insert || state_ == DbfState::Edit) {
    record_ = original_;
    state_ = DbfState::Browse;
  }
}

void DbfTable::RewriteHeader(uint32_t count) {
  // The date, count and change stamp are written together with userId_ and the flags read at open.
  header_.StampRewrite(DbfClock::Now(), count, userId_, flagsAtOpen_);
  if (!file_.WriteAt(0, header_.Bytes().data(), header_.Bytes().size())) Fail("Error writing to %s");
  headerDirty_ = false;
}

void DbfTable::FlushTable() {
  CheckActive();
  FinishPending();
  DropReadWindow();
  // The current record is read again from disk so that original_ matches the file. The header is
  // marked to be rewritten at unlock or close.
  if (recNo_ != 0 && ReadRecord(recNo_)) original_ = record_;
  if (!readOnly_) headerDirty_ = true;
  if (!file_.Flush()) Fail("Error on Flush for file %s");
}

void DbfTable::EmptyTable() {
  CheckWritable();
  // Emptying needs an exclusive open.
  if (!exclusive_) Fail("Access denied to file %s");
  Cancel();
  DropReadWindow();
  const char eof = static_cast<char>(dbf::kEndOfFile);
  // The file keeps only its header plus a new end-of-file byte, so its size is headerLength + 1
  // and the count computes to 0.
  if (!file_.Truncate(headerLength_) || !file_.WriteAt(headerLength_, &eof, 1)) Fail("Error writing to %s");
  recordCount_ = 0;
  knownSize_ = headerLength_ + 1u;
  RewriteHeader(0);
  First();
}

void DbfTable::LockTable() {
  CheckActive();
  // Nested LockTable calls only count. The range is locked on the first call and released by the
  // matching last UnlockTable.
  if (tableLocks_ == 0 && !exclusive_ && !file_.TryLock(kTableLockOffset, kTableLockLength))
    throw DbfError("Record is locked by another user");
  ++tableLocks_;
}

void DbfTable::UnlockTable() {
  if (tableLocks_ == 0) return;
  if (--tableLocks_ > 0) return;
  if (!exclusive_) file_.Unlock(kTableLockOffset, kTableLockLength);
  // A header rewrite that inserts under the lock put off is written now, with the count this table
  // knows.
  if (headerDirty_ && !readOnly_) RewriteHeader(recordCount_);
}

}  // namespace fssreg
