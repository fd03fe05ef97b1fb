#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "fixtures/FssXmlBuilder.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;

struct CliRun {
  int exitCode = -1;
  std::string output;
};

CliRun RunCli(const std::string& arguments) {
  const std::string command = (test::BinDir() / "fssreg-cli").string() + " " + arguments + " 2>&1";
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class LoadFss1Command : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(test::BinDir() / "fss.xtr", dir_.Path() + "/fss.xtr");
    dir_.RunSql(
        "insert into lpu (lpu_id, name, fname, ogrn) values (1, 'ГКБ №1', 'Городская больница №1', "
        "'1027700000001')@"
        "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@");
  }

  std::string Home() const { return "--home '" + dir_.Path() + "' "; }

  test::TestProgramDir dir_;
  test::TempDir files_;
};

test::FssCase Case(const std::string& fam) {
  return {fam,     "Иван",  "Иванович", "19700102", "20130301", "20130302",
          "S72.0", "45 04", "123456",   "20050607", "ОВД",      "ГКБ №1"};
}

TEST_F(LoadFss1Command, LoadsTheFileAndEndsWithTheSuccessMessage) {
  const std::string file =
      test::WriteFssXml(files_.File("9900_20130301.xml"), {Case("Иванов"), Case("Петров")});
  const CliRun run = RunCli(Home() + "load-fss1 '" + file + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "Информация: Успешно загружено!\n");
}

TEST_F(LoadFss1Command, PrintsTheErrorListAndExitsOneWhenAPersonIsRefused) {
  const std::string file = test::WriteFssXml(files_.File("9900_20130301.xml"), {Case(""), Case("Петров")});
  const CliRun run = RunCli(Home() + "load-fss1 '" + file + "'");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("---------  Иван.Иванович. ---------\n  -   не заполнена фамилия\n"),
            std::string::npos)
      << run.output;
}

TEST_F(LoadFss1Command, RefusesAWronglyNamedFileAndNeedsOneFile) {
  const std::string file = test::WriteFssXml(files_.File("9900_201303.xml"), {Case("Иванов")});
  const CliRun run = RunCli(Home() + "load-fss1 '" + file + "'");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Ошибка: Имя файла 9900_201303.xml не соответствует формату\n");
  EXPECT_EQ(RunCli(Home() + "load-fss1").exitCode, 2);
}

}  // namespace
}  // namespace fssreg
