/*
 * Checks that FileVersionText finds a text marker followed by a four-part version anywhere in a
 * file's bytes and returns its first three parts. A missing, empty or unmarked file, or a
 * malformed version, gives empty text. ExeFileDate must give a plausible date for the running
 * program.
 */
#include "core/FileVersion.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

using test::TempDir;

TEST(FileVersionText, BuiltExecutablesCarryTheProjectVersion) {
  EXPECT_EQ(FileVersionText((test::BinDir() / "fssreg-cli").string()), "1.0.0");
  // The test binary itself carries the project version too.
  EXPECT_EQ(FileVersionText("/proc/self/exe"), "1.0.0");
}

TEST(FileVersionText, FileWithoutVersionGivesEmptyText) {
  TempDir dir;
  test::WriteBytes(dir.File("plain.bin"), std::string(5000, 'x'));
  EXPECT_EQ(FileVersionText(dir.File("plain.bin")), "");
  EXPECT_EQ(FileVersionText(dir.File("absent.exe")), "");
  test::WriteBytes(dir.File("empty.bin"), "");
  EXPECT_EQ(FileVersionText(dir.File("empty.bin")), "");
  // a tag not followed by a four-part version is no version
  test::WriteBytes(dir.File("broken.bin"),
                   std::string("FSSREG-FILEVERSION:1.2\0", 23) + "FSSREG-FILEVERSION:x");
  EXPECT_EQ(FileVersionText(dir.File("broken.bin")), "");
}

TEST(FileVersionText, FindsTheMarkerAnywhereInALargeFile) {
  TempDir dir;
  const std::string marker = std::string("\0FSSREG-FILEVERSION:1.4.2.17\0", 29);
  // at the start, across the first 1 MiB read boundary, and near the end
  for (size_t offset : {size_t{0}, (size_t{1} << 20) - 10, (size_t{3} << 20) - 40}) {
    SCOPED_TRACE(offset);
    std::string bytes(3 << 20, '\x90');
    // With the 29-byte marker, offset 1048566 puts 10 bytes before the 1 MiB boundary and 19 after
    // it, and offset 3145688 ends the marker 11 bytes before the end of the file.
    bytes.replace(offset, marker.size(), marker);
    test::WriteBytes(dir.File("big.bin"), bytes);
    EXPECT_EQ(FileVersionText(dir.File("big.bin")), "1.4.2");
  }
}

TEST(ExeFileDate, IsTheDateOfTheRunningExecutable) {
  const Date date = ExeFileDate();
  ASSERT_FALSE(date.IsNull());
  EXPECT_LE(date.Days(), Date::Today().Days());
  EXPECT_GT(date.Year(), 2000);
}

}  // namespace
}  // namespace fssreg
