#include <gtest/gtest.h>

#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using test::RunCli;

// Checks that "requisites" prints the SMO row for the mode's code, refuses a value longer than its
// field allows and changes nothing then, stores a valid change, and is refused in TFOMS mode.
TEST(RequisitesCommand, ShowsAndChangesTheInsurersRequisites) {
  test::TestProgramDir dir("SMO_1234");
  dir.RunSql(
      "insert into smo (smo_id, name, fname, head, buh) values ('1234', 'СК', 'Страховая', 'Иванов', "
      "'Петрова')@");
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir.Path(), "requisites"});
    return RunCli(args);
  };
  const std::string row = "SMO_ID=1234 | FNAME=Страховая | HEAD=Иванов | BUH=Петрова\n";
  EXPECT_EQ(run({}).output, row);

  // 76 Cyrillic letters, one over the 75-character limit of the BUH field; as UTF-8 they take 152
  // bytes.
  std::string tooLong;
  for (int i = 0; i < 76; ++i) tooLong += "Щ";
  // The refused run prints the current row first; HEAD, though valid, is not stored either, as the
  // later output still starts from Иванов.
  const test::CliResult refused = run({"--buh", tooLong, "--head", "Сидоров"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.output,
            row + "Ошибка: Поле \"Главный бухгалтер\" вмещает не более 75 символов: реквизиты не изменены\n");

  const test::CliResult stored = run({"--head", "Сидоров С.С."});
  EXPECT_EQ(stored.exitCode, 0);
  EXPECT_EQ(stored.output,
            "SMO_ID=1234 | FNAME=Страховая | HEAD=Сидоров С.С. | BUH=Петрова\n"
            "Информация: Реквизиты СМО сохранены\n");
  // A fresh run reads the new HEAD back, so the change was stored in the register, not just
  // printed.
  EXPECT_EQ(run({}).output, "SMO_ID=1234 | FNAME=Страховая | HEAD=Сидоров С.С. | BUH=Петрова\n");
}

// In TFOMS mode the command exits 1 with its own message, even when a change is given.
TEST(RequisitesCommand, IsRefusedInTfomsMode) {
  test::TestProgramDir dir("TFOMS");
  const test::CliResult run = RunCli({"--home", dir.Path(), "requisites", "--head", "Сидоров"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Ошибка: Реквизиты СМО ведутся только в режиме СМО\n");
}

}  // namespace
}  // namespace fssreg
