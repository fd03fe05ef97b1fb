/*
 * Checks ExchangeFile, which lets a caller write an exchange file under a temporary name and gives
 * it the final name only on Complete. An object destroyed without Complete leaves any earlier file
 * as it was. MayReplace asks the user only when a file already has the final name, and a rename
 * that fails raises DbfError naming the final path. FullFileName joins a folder and a name with
 * exactly one separator.
 */
#include "core/ExchangeFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/DbfError.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;

TEST(ExchangeFile, TheFileGetsItsNameOnlyWhenCompleteAndABrokenOffFileLeavesNothing) {
  test::TempDir dir;
  test::WriteBytes(dir.File("fss_0713.dbf"), "earlier file");
  {
    ExchangeFile file(dir.Path().string(), "fss_0713.dbf");
    test::WriteBytes(dir.File(file.TempName()), "half");
    // broken off: never completed
  }
  EXPECT_EQ(test::ReadBytes(dir.File("fss_0713.dbf")), "earlier file");
  EXPECT_FALSE(fs::exists(dir.File("fss_0713.dbf.part")));

  {
    ExchangeFile file(dir.Path().string(), "fss_0713.dbf");
    test::WriteBytes(dir.File(file.TempName()), "whole");
    // Complete renames the temporary file over the earlier one.
    file.Complete();
  }
  EXPECT_EQ(test::ReadBytes(dir.File("fss_0713.dbf")), "whole");
  // One entry is left: the earlier file was replaced and no temporary file remains.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

TEST(ExchangeFile, AsksBeforeReplacingOnlyAnExistingFile) {
  test::TempDir dir;
  test::ScriptedUi ui;
  ExchangeFile file(dir.Path().string(), "medp_2778_fss_0713.dbf");
  EXPECT_TRUE(file.MayReplace(ui));
  EXPECT_TRUE(ui.questions.empty());

  test::WriteBytes(dir.File("medp_2778_fss_0713.dbf"), "x");
  ui.answers = {false, true};
  // Each call asks again and takes the next scripted answer, first false then true.
  EXPECT_FALSE(file.MayReplace(ui));
  EXPECT_TRUE(file.MayReplace(ui));
  ASSERT_EQ(ui.questions.size(), 2u);
  EXPECT_EQ(ui.questions[0].text, "Table exists.  Do you want to overwrite?");
}

TEST(ExchangeFile, ACompletionThatCannotRenameNamesTheFile) {
  test::TempDir dir;
  ExchangeFile file(dir.Path().string(), "fss_0713.dbf");
  try {
    file.Complete();  // nothing was written under the temporary name
    FAIL() << "no error";
  } catch (const DbfError& e) {
    EXPECT_NE(std::string(e.what()).find(file.FinalPath()), std::string::npos) << e.what();
  }
}

TEST(ExchangeFile, FullFileNameAddsOneSeparator) {
  EXPECT_EQ(FullFileName("/data/out", "fss_0713.dbf"), "/data/out/fss_0713.dbf");
  EXPECT_EQ(FullFileName("/data/out/", "fss_0713.dbf"), "/data/out/fss_0713.dbf");
}

}  // namespace
}  // namespace fssreg
