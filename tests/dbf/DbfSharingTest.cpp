// Sharing modes, byte-range locks and appends of several writers at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <csignal>

#include <chrono>
#include <map>
#include <set>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"

using namespace fssreg;
using namespace fssreg::test;

namespace {

// SetUp creates an empty shared.dbf with WHO (N 2) and N (N 11) in a fresh directory for each
// test, so every record takes 14 bytes with the deletion flag.
class DbfSharing : public ::testing::Test {
 protected:
  void SetUp() override {
    DbfTable table;
    CreateTable(table, dir_.Path().string(), "shared.dbf", {"WHO;N;2;0", "N;N;11;0"});
  }
  // A table on the shared file, not yet opened.
  std::unique_ptr<DbfTable> Table(bool exclusive) {
    auto t = std::make_unique<DbfTable>();
    t->SetDatabaseName(dir_.Path().string());
    t->SetTableName("shared.dbf");
    t->SetExclusive(exclusive);
    return t;
  }
  // This is the exact message the tests expect whenever a sharing conflict refuses access.
  std::string Denied() const { return "Access denied to file " + dir_.File("shared.dbf"); }
  void AppendOne(DbfTable& t, int who, int n) {
    t.Append();
    t.FieldByName("WHO").SetInt(who);
    t.FieldByName("N").SetInt(n);
    t.Post();
  }
  TempDir dir_;
};

// Runs `child` in a forked process; returns its exit status.
pid_t Spawn(const std::function<int()>& child) {
  const pid_t pid = fork();
  if (pid == 0) {
    // An exception thrown in the child becomes exit status 1. _exit ends the child without running
    // the atexit handlers or static destructors it copied from the parent.
    int rc = 1;
    try {
      rc = child();
    } catch (...) {
    }
    _exit(rc);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal yields -1, which never equals the 0 the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(DbfSharing, ExclusiveOpenShutsOutEveryOtherOpenInThisProcess) {
  auto owner = Table(true);
  // While this exclusive open lasts, both a shared open and a second exclusive open in the same
  // process are refused.
  owner->Open();
  for (bool exclusive : {false, true}) {
    auto other = Table(exclusive);
    EXPECT_EQ(ErrorOf([&] { other->Open(); }), Denied());
  }
  owner->Close();
  auto reader = Table(false);
  reader->Open();
  auto second = Table(false);
  second->Open();  // shared with shared is fine
  auto exclusive = Table(true);
  EXPECT_EQ(ErrorOf([&] { exclusive->Open(); }), Denied());
}

TEST_F(DbfSharing, ExclusiveOpenShutsOutOtherProcesses) {
  // Two pipes order the processes. The child writes to toParent once it holds the file, then
  // blocks on toChild until the parent has made its attempts.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t pid = Spawn([&] {
    auto t = Table(true);
    t->Open();
    char c = 1;
    if (write(toParent[1], &c, 1) != 1) return 2;
    if (read(toChild[0], &c, 1) != 1) return 3;  // hold the file until the parent has tried
    return 0;
  });
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  for (bool exclusive : {false, true}) {
    auto t = Table(exclusive);
    EXPECT_EQ(ErrorOf([&] { t->Open(); }), Denied());
  }
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  EXPECT_EQ(Wait(pid), 0);
  auto t = Table(true);
  t->Open();  // free again once the other process is gone

  // And the other way round: a shared opener elsewhere keeps us from opening exclusively.
  t->Close();
  const pid_t reader = Spawn([&] {
    auto s = Table(false);
    s->Open();
    char x = 1;
    if (write(toParent[1], &x, 1) != 1) return 2;
    if (read(toChild[0], &x, 1) != 1) return 3;
    return 0;
  });
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  EXPECT_EQ(ErrorOf([&] { t->Open(); }), Denied());
  ASSERT_EQ(write(toChild[1], &c, 1), 1);
  EXPECT_EQ(Wait(reader), 0);
}

TEST_F(DbfSharing, TwoProcessesAppendingAtOnceLoseNothing) {
  constexpr int kPerWriter = 3000;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> writers;
  // Each writer opens the table before it waits on the start pipe. The parent's two bytes release
  // one writer each.
  for (int who = 1; who <= 2; ++who)
    writers.push_back(Spawn([&, who] {
      auto t = Table(false);
      t->Open();
      char go = 0;
      if (read(start[0], &go, 1) != 1) return 2;  // both writers start together
      for (int n = 1; n <= kPerWriter; ++n) AppendOne(*t, who, n);
      t->FlushTable();
      t->Close();
      return 0;
    }));
  ASSERT_EQ(write(start[1], "gg", 2), 2);
  for (pid_t pid : writers) EXPECT_EQ(Wait(pid), 0);

  const std::string bytes = ReadBytes(dir_.File("shared.dbf"));
  const uint16_t headerLength = Le16(bytes, 8), recordLength = Le16(bytes, 10);
  // The header count, the file length (header, 6000 records of recordLength bytes and the final
  // 0x1A) and the per-writer order checked below must all hold for no append to be lost or
  // overwritten.
  EXPECT_EQ(Le32(bytes, 4), 2u * kPerWriter);
  EXPECT_EQ(bytes.size(), headerLength + recordLength * 2u * kPerWriter + 1);
  EXPECT_EQ(bytes.back(), 0x1A);

  auto t = Table(false);
  t->Open();
  EXPECT_EQ(t->RecordCount(), 2u * kPerWriter);
  std::set<std::pair<int, int>> seen;
  std::map<int, int> lastOf;
  for (t->First(); !t->Eof(); t->Next()) {
    const int who = t->FieldByName("WHO").AsInt(), n = t->FieldByName("N").AsInt();
    // A duplicate (who, n) pair would mean a record was written twice.
    EXPECT_TRUE(seen.emplace(who, n).second);
    EXPECT_EQ(n, lastOf[who] + 1);  // each writer's records stay in its own order
    lastOf[who] = n;
  }
  EXPECT_EQ(seen.size(), 2u * kPerWriter);
}

TEST_F(DbfSharing, SharedTablesSeeEachOthersAppends) {
  auto a = Table(false), b = Table(false);
  a->Open();
  b->Open();
  AppendOne(*a, 1, 1);
  AppendOne(*b, 2, 1);  // re-reads the header and count: goes after a's record
  AppendOne(*a, 1, 2);
  EXPECT_EQ(a->RecordCount(), 3u);
  std::vector<int> who;
  b->First();
  for (; !b->Eof(); b->Next()) who.push_back(b->FieldByName("WHO").AsInt());
  EXPECT_EQ(who, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(b->RecordCount(), 3u);
}

TEST_F(DbfSharing, RecordAndWholeFileLocksConflict) {
  auto a = Table(false), b = Table(false);
  a->Open();
  AppendOne(*a, 1, 1);
  AppendOne(*a, 1, 2);
  b->Open();
  a->First();
  a->Edit();
  b->First();
  // Edit locks only the current record: b is refused on record 1 but may edit record 2.
  EXPECT_EQ(ErrorOf([&] { b->Edit(); }), "Record is locked by another user");
  b->Next();
  b->Edit();  // another record is free
  a->FieldByName("N").SetInt(10);
  a->Post();
  b->Cancel();
  // Post releases a's record lock and Cancel releases b's, so b can lock the whole file. a's
  // whole-file lock is then refused with the record-lock message.
  EXPECT_EQ(ErrorOf([&] { b->LockTable(); }), "<no error>");
  EXPECT_EQ(ErrorOf([&] { a->LockTable(); }), "Record is locked by another user");
  b->First();
  EXPECT_EQ(b->FieldByName("N").AsInt(), 10);
  b->UnlockTable();
}

TEST_F(DbfSharing, HeaderWaitsForTheWholeFileLockToBeReleased) {
  auto t = Table(false);
  t->Open();
  t->LockTable();
  {
    FixedDbfClock clock({2025, 1, 2, 10, 0, 0, 0});
    AppendOne(*t, 1, 1);
    EXPECT_EQ(Le32(ReadBytes(dir_.File("shared.dbf")), 4), 0u);  // record written, header not yet
    t->UnlockTable();
  }
  const std::string bytes = ReadBytes(dir_.File("shared.dbf"));
  EXPECT_EQ(Le32(bytes, 4), 1u);
  // The header time is packed as ((hours*64 + minutes)*64 + seconds)*1024 + milliseconds, which
  // gives 655360 for 10:00:00.000. It is taken at UnlockTable, while the fixed clock is still in
  // scope.
  EXPECT_EQ(Le32(bytes, 16), ((10u * 64 + 0) * 64 + 0) * 1024);
}

TEST_F(DbfSharing, FlushMarksTheHeaderForRewritingAtClose) {
  auto t = Table(false);
  t->Open();
  AppendOne(*t, 1, 1);
  {
    FixedDbfClock clock({2026, 2, 3, 4, 5, 6, 7});
    t->FlushTable();
    t->Close();
  }
  const std::string bytes = ReadBytes(dir_.File("shared.dbf"));
  // Byte 1 holds 2026 mod 100 = 26, followed by month 2 and day 3. The time is
  // ((4*64+5)*64+6)*1024+7 = 17111047.
  EXPECT_EQ(bytes[1], 26);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[3], 3);
  EXPECT_EQ(Le32(bytes, 16), ((4u * 64 + 5) * 64 + 6) * 1024 + 7);
}

TEST_F(DbfSharing, EmptyingNeedsExclusiveOpen) {
  {
    auto t = Table(false);
    t->Open();
    for (int n = 1; n <= 3; ++n) AppendOne(*t, 1, n);
    // A shared open may append but not empty the table, and the refusal uses the same
    // access-denied message.
    EXPECT_EQ(ErrorOf([&] { t->EmptyTable(); }), Denied());
  }
  auto t = Table(true);
  t->Open();
  t->EmptyTable();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(t->RecordCount(), 0u);
  AppendOne(*t, 2, 1);
  t->Close();
  const std::string bytes = ReadBytes(dir_.File("shared.dbf"));
  // After emptying and one append, the file holds the 97-byte header (32 + 2*32 + 1), one 14-byte
  // record and the end marker: 112 bytes.
  EXPECT_EQ(bytes.size(), Le16(bytes, 8) + Le16(bytes, 10) + 1u);
  EXPECT_EQ(Le32(bytes, 4), 1u);
}

TEST_F(DbfSharing, ReadOnlyTableRefusesWrites) {
  auto t = Table(false);
  t->SetReadOnly(true);
  t->Open();
  EXPECT_EQ(ErrorOf([&] { t->Append(); }), "Cannot modify a read-only dataset");
  // SetUp left the table empty, so record 1 does not exist even for reading.
  EXPECT_EQ(ErrorOf([&] { t->GoToRecord(1); }), "Record number 1 is not in table " + dir_.File("shared.dbf"));
}

TEST_F(DbfSharing, AppendWaitsForAnotherProgramsAppendLock) {
  // Another program holds the append byte with a plain fcntl lock for a while.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const std::string path = dir_.File("shared.dbf");
  const pid_t holder = Spawn([&] {
    // F_SETLK does not wait. If the byte is already taken, the child exits with 2 instead of
    // signalling ready.
    const int fd = open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x7FFFFFFE;
    lock.l_len = 1;
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) return 2;
    if (write(ready[1], "r", 1) != 1) return 3;
    usleep(300 * 1000);
    return 0;  // exiting releases the lock
  });
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  auto t = Table(false);
  t->Open();
  const auto before = std::chrono::steady_clock::now();
  AppendOne(*t, 1, 1);
  // The holder sleeps 300 ms; asserting 200 ms leaves slack for the time that passes before the
  // parent's append starts.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
  EXPECT_EQ(Wait(holder), 0);
  EXPECT_EQ(t->RecordCount(), 1u);
}

TEST_F(DbfSharing, FailedAppendIsReportedAndLeavesEarlierRecordsIntact) {
  {
    auto t = Table(false);
    t->Open();
    AppendOne(*t, 1, 1);
  }
  const std::string path = dir_.File("shared.dbf");
  const size_t size = ReadBytes(path).size();
  // A child whose files may not grow past a few bytes more: the next append cannot be written.
  const pid_t child = Spawn([&] {
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which would kill the child. Ignoring it makes the
    // write fail with an error that DbfTable reports.
    std::signal(SIGXFSZ, SIG_IGN);
    // Five bytes of room cannot take a 14-byte record.
    rlimit limit{static_cast<rlim_t>(size + 5), static_cast<rlim_t>(size + 5)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    auto t = Table(false);
    t->Open();
    return ErrorOf([&] { AppendOne(*t, 2, 2); }) == "Error writing to " + path ? 0 : 3;
  });
  EXPECT_EQ(Wait(child), 0);
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(Le32(bytes, 4), 1u);  // the header still counts the one good record
  auto t = Table(false);
  t->Open();
  EXPECT_EQ(t->RecordCount(), 1u);
  EXPECT_EQ(t->FieldByName("N").AsInt(), 1);
  AppendOne(*t, 3, 3);  // the torn tail is overwritten by the next append
  EXPECT_EQ(t->FieldByName("WHO").AsInt(), 3);
  EXPECT_EQ(t->RecordCount(), 2u);
}
