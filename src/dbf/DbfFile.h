#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fssreg {

// The operating-system side of a table file: opening with a sharing mode,
// positioned reads and writes, size, flush and byte-range locks. One
// implementation per platform sits behind this class (DbfFilePosix.cpp here;
// a Windows one would use CreateFile share modes and LockFileEx).
//
// Sharing follows the Windows model on every platform: a file opened
// exclusively cannot be opened again, shared or exclusive, by this or any
// other process, and an exclusive open fails while anybody else holds the file.
class DbfFile {
 public:
  enum class Access { ReadWrite, ReadOnly };
  enum class Share { Shared, Exclusive };
  enum class OpenResult { Ok, NotFound, Denied };

  DbfFile() = default;
  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  OpenResult Open(const std::string& path, Access access, Share share);
  // Creates the file, or empties an existing one that nobody else holds; held exclusively.
  bool Create(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ >= 0; }

  // Bytes read (fewer at the end of the file), or -1 on a read error.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t size);
  bool WriteAt(uint64_t offset, const void* buffer, size_t size);
  std::optional<uint64_t> Size();
  bool Truncate(uint64_t size);
  bool Flush();

  // A byte-range write lock that does not wait; false when another holder has the range.
  bool TryLock(uint64_t offset, uint64_t length);
  void Unlock(uint64_t offset, uint64_t length);

 private:
  intptr_t handle_ = -1;
};

}  // namespace fssreg
