/*
 * Tests SqlText, which holds SQL with @@name@ slots that are filled by name before use. It also
 * tests ParseParameters, which turns :name and ?name parameters into plain ? placeholders and
 * lists their names in order, skipping literals and comments.
 */
#include "fb/SqlText.h"

#include <gtest/gtest.h>

#include "fb/DbError.h"

namespace fssreg::fb {
namespace {

TEST(SqlText, SlotsAreReplacedAndUnsetSlotsBecomeEmpty) {
  // Slot names match in any case, and a slot is replaced wherever it stands, even inside the
  // trailing line comment.
  SqlText text("where e.years=:years @@months@ and @@other@ -- @@months@");
  EXPECT_TRUE(text.HasSlot("months"));
  EXPECT_TRUE(text.HasSlot("MONTHS"));
  text.SetSlot("months", "and e.months=3");
  // The unset @@other@ expands to nothing, which leaves the two spaces around it.
  EXPECT_EQ(text.Expanded(), "where e.years=:years and e.months=3 and  -- and e.months=3");
  // Setting a slot the text does not contain throws.
  EXPECT_THROW(text.SetSlot("month", "x"), DbError);
  text.SetText("select 1 @@a@");
  EXPECT_EQ(text.Expanded(), "select 1 ");  // a new text forgets the old slots' values
}

TEST(SqlText, AtSignsThatAreNoSlotStay) {
  // A @@ not followed by a name closed with @ stays as text, so only @@1@ is a slot. It is left
  // unset, so it expands to nothing and keeps the space before it.
  SqlText text("select 'a@@b' from t where x = '@' @@ @@1@");
  EXPECT_FALSE(text.HasSlot(" "));
  EXPECT_TRUE(text.HasSlot("1"));
  EXPECT_EQ(text.Expanded(), "select 'a@@b' from t where x = '@' @@ ");
}

TEST(SqlText, NamedParametersOutsideLiteralsAndComments) {
  struct Case {
    const char* sql;
    const char* expected;
    std::vector<std::string> names;
  };
  // Names come back in upper case, once per occurrence and in order, so :id and :ID give two
  // entries, and a bare ? gives an empty name. Markers inside single or double quotes, after
  // doubled quotes and in either kind of comment are left alone. Names may hold digits, _ and $.
  const Case cases[] = {
      {"select * from t where a=:a and b=?B", "select * from t where a=? and b=?", {"A", "B"}},
      {"where a=:id or b=:ID", "where a=? or b=?", {"ID", "ID"}},
      {"where a=':no' and b=\":no\" and c=:yes", "where a=':no' and b=\":no\" and c=?", {"YES"}},
      {"where a='it''s :no' and c=:yes", "where a='it''s :no' and c=?", {"YES"}},
      {"where a=:x --and b=:no\n and c=:y", "where a=? --and b=:no\n and c=?", {"X", "Y"}},
      {"where /* :no ?NO */ a=:x_1$", "where /* :no ?NO */ a=?", {"X_1$"}},
      {"where a = ?", "where a = ?", {""}},
      {"select '12:30' from rdb$database", "select '12:30' from rdb$database", {}},
  };
  for (const auto& c : cases) {
    const ParsedSql parsed = SqlText::ParseParameters(c.sql);
    EXPECT_EQ(parsed.sql, c.expected) << c.sql;
    EXPECT_EQ(parsed.paramNames, c.names) << c.sql;
  }
}

}  // namespace
}  // namespace fssreg::fb
