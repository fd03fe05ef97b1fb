/*
 * Tests of the insurer requisites editor in a data module run as insurer 1234: empty input only
 * shows the record, given texts are stored and committed while others are kept, overlong texts are
 * refused before any edit, and TFOMS mode or an unknown insurer is refused.
 */
#include "admin/Requisites.h"

#include <gtest/gtest.h>

#include "core/TDM.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fixtures/TestDataModule.h"

namespace fssreg {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

class RequisitesTest : public ::testing::Test {
 protected:
  // Insurer 5678 lets the tests check that only the run mode's insurer changes.
  explicit RequisitesTest(const std::string& runMode = "SMO_1234") : data_(runMode) {
    data_.dir.RunSql(
        "insert into smo (smo_id, name, fname, head, buh) values ('1234', 'СК', 'Страховая компания', "
        "'Иванов И.И.', 'Петрова П.П.')@"
        "insert into smo (smo_id, name) values ('5678', 'Другая')@");
  }

  // fname, head, buh of insurer `code` as another connection reads them.
  std::vector<std::string> Stored(const std::string& code = "1234") {
    // A separate connection sees only what was committed.
    fb::Connection db;
    db.SetDatabaseName(data_.dir.RegisterPath());
    db.Open();
    fb::Transaction read(db, fb::TransactionKind::Read);
    fb::Query q(read, "select fname, head, buh from smo where smo_id = :id");
    q.SetParam("id", code);
    q.Open();
    return {q.FieldAt(0).AsText(), q.FieldAt(1).AsText(), q.FieldAt(2).AsText()};
  }

  test::TestDataModule data_;
};

TEST_F(RequisitesTest, StoresTheTextsGivenAtOnceAndKeepsTheOthers) {
  // Empty input stores nothing and gives no message; RecSMO holds the run mode's insurer alone.
  const WorkflowResult shown = RunRequisites(data_.dm, {});
  EXPECT_EQ(shown.outcome, Outcome::Done);
  EXPECT_FALSE(shown.message);
  ASSERT_EQ(data_.dm.RecSMO.RecordCount(), 1);
  EXPECT_EQ(data_.dm.RecSMO.FieldByName("SMO_ID").AsText(), "1234");

  // 75 Cyrillic letters are 150 UTF-8 bytes yet fit, so the limit counts characters.
  const std::string head75 = Repeat("Ж", 75);
  // fname is not given and stays; an empty buh clears the column.
  const WorkflowResult stored = RunRequisites(data_.dm, {.head = head75, .buh = ""});
  EXPECT_EQ(stored.outcome, Outcome::Done);
  EXPECT_EQ(stored.message->text, "Реквизиты СМО сохранены");
  EXPECT_FALSE(data_.dm.FSS_t_write.IsActive());  // committed
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Страховая компания", head75, ""}));
  EXPECT_EQ(Stored("5678")[1], "");
}

TEST_F(RequisitesTest, TextLongerThanItsColumnIsRefusedBeforeAnythingChanges) {
  struct Case {
    RequisitesInput input;
    const char* message;
  };
  // 151 letters over a limit of 150; head over 75 with a valid fname beside it; buh over 75 in
  // ASCII letters.
  const Case cases[] = {
      {{.fname = Repeat("Я", 151)},
       "Поле \"Наименование СМО\" вмещает не более 150 символов: реквизиты не изменены"},
      {{.fname = "Новое", .head = Repeat("Я", 76)},
       "Поле \"Руководитель\" вмещает не более 75 символов: реквизиты не изменены"},
      {{.buh = std::string(76, 'b')},
       "Поле \"Главный бухгалтер\" вмещает не более 75 символов: реквизиты не изменены"},
  };
  for (const Case& c : cases) {
    const WorkflowResult result = RunRequisites(data_.dm, c.input);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message->text, c.message);
    // A refusal leaves RecSMO out of edit mode.
    EXPECT_FALSE(data_.dm.RecSMO.IsEditing());
  }
  // Not even the valid fname "Новое" of the second case was stored.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Страховая компания", "Иванов И.И.", "Петрова П.П."}));
}

TEST(RequisitesModes, TfomsModeAndAnUnknownInsurerAreRefused) {
  // TFOMS mode keeps no insurer requisites; SMO_9999 names an insurer the register lacks.
  for (const auto& [mode, message] : std::vector<std::pair<std::string, std::string>>{
           {"TFOMS", "Реквизиты СМО ведутся только в режиме СМО"},
           {"SMO_9999", "Страховая компания с кодом \"9999\" не найдена в регистре"}}) {
    test::TestDataModule data(mode);
    const WorkflowResult result = RunRequisites(data.dm, {.head = "Новый"});
    EXPECT_EQ(result.outcome, Outcome::Refused) << mode;
    EXPECT_EQ(result.message->text, message);
  }
}

}  // namespace
}  // namespace fssreg
