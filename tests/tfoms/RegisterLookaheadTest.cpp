/*
 * Checks that RegisterLookahead, given an InsuredRegister, a getter for the i-th query and a query
 * count, hands out through Take(i) the same match a direct Find would give, in the order asked.
 * The fixture writes a register where every third person is absent, then prepares and reopens the
 * three DBF tables behind InsuredRegister. The tests cover a lookup failure part way through,
 * which Take must rethrow for that person and every later one, and a lookahead destroyed before
 * its last answer, after which the tables must still answer a direct Find.
 */
#include "tfoms/RegisterLookahead.h"

#include <gtest/gtest.h>

#include <atomic>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

constexpr int kPersons = 300;

// A register of persons "Лицо<i>", every third one missing from it, so that
// answers found and not found alternate.
class RegisterLookaheadTest : public testing::Test {
 protected:
  // The register is written before Prepare reads it, and Prepare must leave no messages on the
  // scripted UI before Reopen is called on the tables.
  void SetUp() override {
    reg.maxItems = 4;
    for (int i = 0; i < kPersons; ++i) {
      queries.push_back({Name(i), "Иван", "Иванович", "01.02.1970"});
      // Indexes 2, 5, 8 and so on stay in the queries but get no policy, so a found answer and a
      // not-found answer alternate, with one miss in each three.
      if (i % 3 == 2) continue;
      reg.polis.push_back(
          {Name(i), "Иван", "Иванович", "01.02.1970", i % 2 ? "C1" : "C2", "С", "АБ", std::to_string(i)});
    }
    reg.contracts = {{"C1", "01"}, {"C2", "07"}};
    reg.Write();
    test::ScriptedUi ui;
    insured.Prepare(reg.Dir(), ui);
    ASSERT_TRUE(ui.messages.empty());
    insured.Reopen();
  }

  // Adding 1000 keeps every name four digits long: 0 gives "Лицо1000" and 299 gives "Лицо1299".
  static std::string Name(int i) { return "Лицо" + std::to_string(1000 + i); }

  test::TempDir dir;
  test::RegisterFixture reg{dir.Path().string()};
  DbfTable pol, arch, contr;
  // InsuredRegister is built over the three tables declared just above, which is why the test can
  // close pol to make reads fail.
  InsuredRegister insured{pol, arch, contr};
  std::vector<RegisterQuery> queries;
};

TEST_F(RegisterLookaheadTest, AnswersComeInOrderAsTheRegisterGivesThem) {
  std::vector<RegisterMatch> taken;
  {
    RegisterLookahead lookahead(
        insured, [&](size_t i) -> const RegisterQuery& { return queries[i]; }, queries.size());
    // Taking every index in order inside the block lets the lookahead be destroyed before the
    // direct Find calls that follow it.
    for (size_t i = 0; i < queries.size(); ++i) taken.push_back(lookahead.Take(i));
  }
  for (size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(queries[i].fam);
    // The direct Find is the reference, so each field of the taken match must equal it, including
    // why a person was not found.
    const RegisterMatch direct = insured.Find(queries[i]);
    EXPECT_EQ(taken[i].found, i % 3 != 2);
    EXPECT_EQ(taken[i].found, direct.found);
    EXPECT_EQ(taken[i].recordNumber, direct.recordNumber);
    EXPECT_EQ(taken[i].number, direct.number);
    EXPECT_EQ(taken[i].smoCode, direct.smoCode);
    EXPECT_EQ(taken[i].whyNotFound, direct.whyNotFound);
  }
}

TEST_F(RegisterLookaheadTest, FailedLookupIsThrownForItsPersonAndNoLaterPersonIsLookedUp) {
  constexpr size_t kFailing = 40;
  // The count is atomic so it stays exact whichever thread the lookahead calls the getter from.
  std::atomic<size_t> asked{0};
  RegisterLookahead lookahead(
      insured,
      [&](size_t i) -> const RegisterQuery& {
        ++asked;
        if (i == kFailing) pol.Close();  // the table can no longer be read
        return queries[i];
      },
      queries.size());
  for (size_t i = 0; i < kFailing; ++i) EXPECT_EQ(lookahead.Take(i).found, i % 3 != 2) << i;
  // Both the failing index and the one after it must throw the same DbfError, so a failure stays
  // in place for every later Take.
  EXPECT_THROW(lookahead.Take(kFailing), DbfError);
  EXPECT_THROW(lookahead.Take(kFailing + 1), DbfError);
  // Indexes 0 to 40 make 41 calls, so a count of kFailing + 1 shows no query after the failing one
  // was asked for.
  EXPECT_EQ(asked.load(), kFailing + 1);
}

// A load that ends early (a database failure) ends the lookahead with it.
TEST_F(RegisterLookaheadTest, EndingBeforeTheLastAnswerLeavesTheTablesUsable) {
  {
    RegisterLookahead lookahead(
        insured, [&](size_t i) -> const RegisterQuery& { return queries[i]; }, queries.size());
    EXPECT_TRUE(lookahead.Take(0).found);
  }
  // Person 3 has a policy, and after the lookahead ends early a direct Find on the same tables
  // must still find them.
  EXPECT_TRUE(insured.Find(queries[3]).found);
}

}  // namespace
}  // namespace fssreg
