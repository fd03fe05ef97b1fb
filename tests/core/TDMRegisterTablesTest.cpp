// Start-up step of the data module that prepares the insured-persons register tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/StartUp.h"
#include "core/TDM.h"
#include "dbf/NtxIndex.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

// registerDir is declared before reg because reg is built from its path. StartUp reads the
// register folder from the Polis key of the ini file.
class TDMRegisterTablesTest : public testing::Test {
 protected:
  // Starts the data module with RunMode `runMode` and the register folder of the fixture.
  bool Start(const std::string& runMode) {
    home.WriteIni("[Options]\nFSSDb=" + home.RegisterPath() + "\nRunMode=" + runMode +
                  "\nPolis=" + reg.Dir() + "\n");
    return StartUp(dm, home.Path(), ui);
  }

  test::TestProgramDir home;
  test::TempDir registerDir;
  test::RegisterFixture reg{registerDir.Path().string()};
  TDM dm;
  test::ScriptedUi ui;
};

// In TFOMS mode, start-up names all three tables and their indexes but does not open them. Reopen
// then opens pol with the polisfioy index selected.
TEST_F(TDMRegisterTablesTest, TfomsModePreparesTheThreeTablesClosed) {
  reg.Write();
  ASSERT_TRUE(Start("TFOMS"));
  EXPECT_TRUE(ui.messages.empty());
  for (DbfTable* t : {&dm.pol, &dm.arch, &dm.contr}) {
    EXPECT_FALSE(t->Active());
    EXPECT_EQ(t->DatabaseName(), reg.Dir());
  }
  EXPECT_EQ(dm.pol.TableName(), "polis.dbf");
  EXPECT_EQ(dm.arch.IndexFiles(), (std::vector<std::string>{"archive_fio.ntx"}));
  EXPECT_EQ(dm.contr.IndexName(), "contract");
  dm.insuredRegister.Reopen();
  EXPECT_EQ(dm.pol.SelectedIndex()->TagName(), "polisfioy");
}

// A missing index is reported once with its full path, and StartUp still returns true. arch keeps
// an empty table name, so the tables after the failure are left unnamed.
TEST_F(TDMRegisterTablesTest, MissingIndexIsShownAndStartUpGoesOn) {
  reg.Write();
  std::filesystem::remove(reg.File("polisfioy.ntx"));
  ASSERT_TRUE(Start("TFOMS"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Cannot find file " + reg.File("polisfioy.ntx"));
  EXPECT_EQ(dm.arch.TableName(), "");
}

// An unknown run mode leaves even pol without a name or index files.
TEST_F(TDMRegisterTablesTest, OtherRunModesLeaveTheTablesUnprepared) {
  reg.Write();
  ASSERT_TRUE(Start("XYZ"));
  EXPECT_EQ(dm.pol.TableName(), "");
  EXPECT_TRUE(dm.pol.IndexFiles().empty());
}

}  // namespace
}  // namespace fssreg
