// Commands of the fund's copy refuse an insurer's register and the insurer's
// commands refuse the fund's, before they read a file, write one or change the register: a fund's
// file stored in an insurer's register (or the other way round) would mix the
// two registers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/CliRun.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFundOnly = "Команда выполняется только в копии ТФОМС (RunMode=TFOMS в файле FSS.ini)";
constexpr const char* kInsurerOnly =
    "Команда выполняется только в копии СМО (RunMode=SMO_XXXX в файле FSS.ini)";

struct WrongCopy {
  const char* runMode;            // the copy the command is tried on
  std::vector<std::string> args;  // "DIR" stands for an empty folder, "FILE" for a file in it
  const char* message;
};

class CopyKind : public ::testing::TestWithParam<WrongCopy> {};

TEST_P(CopyKind, CommandOfTheOtherCopyIsRefusedAndChangesNothing) {
  const WrongCopy& c = GetParam();
  test::TestProgramDir home(c.runMode);
  home.RunSql("insert into smo (smo_id, name, ogrn) values ('2778', 'Надежда-Мед', '1037800123455')@");
  test::TempDir out;
  fs::create_directory(out.File("in"));
  std::vector<std::string> args = {"--yes", "--home", home.Path()};
  for (const std::string& arg : c.args)
    args.push_back(arg == "DIR" ? out.Path().string() : arg == "FILE" ? out.File("in/fss.dbf") : arg);

  const test::CliResult result = test::RunCli(args);
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  EXPECT_EQ(std::distance(fs::directory_iterator(out.Path()), {}), 1) << "only the empty input folder";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CopyKind,
    ::testing::Values(
        WrongCopy{"SMO_2778", {"load-fss1", "FILE"}, kFundOnly},
        WrongCopy{"SMO_2778", {"export-smo1", "--dir", "DIR", "--month", "7", "--year", "2013"}, kFundOnly},
        WrongCopy{"SMO_2778", {"export-smo2", "--dir", "DIR"}, kFundOnly},
        WrongCopy{"SMO_2778", {"export-fss", "--dir", "DIR"}, kFundOnly},
        WrongCopy{"SMO_2778", {"load-fss2", "FILE"}, kFundOnly},
        WrongCopy{"SMO_2778", {"load-answer", "FILE"}, kFundOnly},
        WrongCopy{"SMO_2778", {"search-cases", "--year", "2013"}, kFundOnly},
        WrongCopy{"SMO_2778", {"lpu-dict"}, kFundOnly},
        WrongCopy{"TFOMS", {"load-tfoms", "FILE"}, kInsurerOnly},
        WrongCopy{"TFOMS", {"match-services", "--case", "1"}, kInsurerOnly},
        WrongCopy{"TFOMS", {"tick-service", "--service", "1", "--on"}, kInsurerOnly},
        WrongCopy{"TFOMS", {"edit-case", "--case", "1", "--invoice", "7"}, kInsurerOnly},
        WrongCopy{"TFOMS", {"export-answer", "--dir", "DIR"}, kInsurerOnly}));

}  // namespace
}  // namespace fssreg
