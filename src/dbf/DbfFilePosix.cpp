// POSIX implementation of DbfFile.
//
// Byte-range locks are open-file-description locks (F_OFD_SETLK) where the
// system has them: unlike classic fcntl locks they belong to one open file,
// so two tables on the same file conflict even inside one process, and
// closing one table does not drop the locks of another.
//
// The sharing mode is an flock() on the whole file (shared or exclusive,
// never waiting), which every opener of this layer takes. An exclusive opener
// also holds a whole-file byte-range lock, so programs that only use
// byte-range locks cannot append while it works.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "dbf/DbfFile.h"

namespace fssreg {
namespace {

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

bool RangeLock(int fd, short type, uint64_t offset, uint64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  int rc;
  do {
    rc = fcntl(fd, kSetLock, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace

DbfFile::~DbfFile() { Close(); }

DbfFile::OpenResult DbfFile::Open(const std::string& path, Access access, Share share) {
  Close();
  const int flags = (access == Access::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? OpenResult::NotFound : OpenResult::Denied;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) ok = flock(fd, (share == Share::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
  if (ok && share == Share::Exclusive)
    ok = RangeLock(fd, access == Access::ReadOnly ? F_RDLCK : F_WRLCK, 0, 0);  // length 0: to any end
  if (!ok) {
    ::close(fd);
    return OpenResult::Denied;
  }
  handle_ = fd;
  return OpenResult::Ok;
}

bool DbfFile::Create(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st {};
  // Never empty a file that another table holds open.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      !RangeLock(fd, F_WRLCK, 0, 0) || ftruncate(fd, 0) != 0) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

void DbfFile::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // releases the flock and the range locks
  handle_ = -1;
}

int64_t DbfFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(static_cast<int>(handle_), static_cast<char*>(buffer) + done, size - done,
                            static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool DbfFile::WriteAt(uint64_t offset, const void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(static_cast<int>(handle_), static_cast<const char*>(buffer) + done, size - done,
                             static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<uint64_t> DbfFile::Size() {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool DbfFile::Truncate(uint64_t size) {
  return ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

bool DbfFile::Flush() { return fsync(static_cast<int>(handle_)) == 0; }

bool DbfFile::TryLock(uint64_t offset, uint64_t length) {
  return RangeLock(static_cast<int>(handle_), F_WRLCK, offset, length);
}

void DbfFile::Unlock(uint64_t offset, uint64_t length) {
  RangeLock(static_cast<int>(handle_), F_UNLCK, offset, length);
}

}  // namespace fssreg
#endif
