/*
 * create-register builds a new register file, applying the update scripts as it goes. It refuses,
 * with exit code 1, a path where a file already exists.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

TEST(CreateRegisterCommand, CreatesAndRefusesToOverwrite) {
  test::TempDir dir;
  const std::string path = dir.File("cli.fdb");
  const auto created = test::RunCli({"create-register", path});
  EXPECT_EQ(created.exitCode, 0) << created.output;
  EXPECT_NE(created.output.find("applied update_"), std::string::npos) << created.output;
  EXPECT_NE(created.output.find("Register database created: " + path), std::string::npos) << created.output;
  EXPECT_TRUE(std::filesystem::exists(path));

  const auto again = test::RunCli({"create-register", path});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.output.find("уже существует"), std::string::npos) << again.output;
}

}  // namespace
}  // namespace fssreg
