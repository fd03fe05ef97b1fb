/*
 * Checks InsuredRegister, which looks a person up by surname, name, patronymic and birth date,
 * first in polis.dbf and then in archive.dbf, through their indexes. From the record found it
 * takes the contract and policy, and through the contract table the insurer code and SMO code. The
 * fixture writes small register tables into a temporary folder, and every lookup must be preceded
 * by Prepare, which attaches the indexes and reports problems through the UI, and then by Reopen.
 * The cases cover duplicate records, the archive fallback, contracts without an insurer, malformed
 * birth dates, a table cut shorter than its index and failures during preparation.
 */
#include "core/InsuredRegister.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

using test::ArchiveRow;
using test::PolisRow;

class InsuredRegisterTest : public testing::Test {
 protected:
  void SetUp() override {
    reg.maxItems = 2;  // deep trees
    // Persons around the ones under test, so that the seeks walk several levels.
    for (int i = 0; i < 60; ++i) {
      const std::string n = std::to_string(100 + i);
      reg.polis.push_back({"Заполнитель" + n, "Имя", "Отчество", "01.01.1990", "F" + n, "С", "S", n});
      reg.archive.push_back({"Заполнитель" + n, "Имя", "Отчество", "01.01.1990", "01.01.2000", "F" + n});
    }
    reg.polis.push_back({"Иванов", "Иван", "Иванович", "05.03.1980", "C1", "С", "АБ", "111"});
    // The same person appears again, later in the file, with a kind Э policy whose number sits in
    // the ninth field; the lookup must return this record.
    reg.polis.push_back({"Иванов", "Иван", "Иванович", "05.03.1980", "C2", "Э", "ЯЯ", "222", "7700000001"});
    reg.polis.push_back({"Петров", "Пётр", "Петрович", "07.07.1977", "C1", "С", "ВГ", "333"});
    // Contract 12 is absent from the contract table while 123 is present, which tests that the
    // contract lookup needs an exact match.
    reg.polis.push_back({"Петров-Водкин", "Кузьма", "Сергеевич", "05.11.1978", "12", "К", "", "", "55"});
    reg.archive.push_back(
        {"Сидоров", "Сидор", "Сидорович", "02.02.1962", "01.03.2015", "C1", "С", "СС", "444"});
    reg.archive.push_back(
        {"Сидоров", "Сидор", "Сидорович", "02.02.1962", "01.06.2016", "C2", "П", "", "", "5500"});
    reg.archive.push_back(
        {"Сидоров", "Сидор", "Сидорович", "02.02.1962", "01.06.2016", "C3", "С", "ТТ", "666"});
    // Павлов's only archive record has an empty datedel, so he is expected not to be found.
    reg.archive.push_back({"Павлов", "Павел", "Павлович", "03.03.1963", "", "C1"});
    // Петров appears in both tables; the lookup answers from polis.dbf.
    reg.archive.push_back({"Петров", "Пётр", "Петрович", "07.07.1977", "01.01.2001", "C3"});
    // Contracts map to compcodes: the lookup turns C1's 01 into SMO code 2778 and C2's 07 into
    // 2779, while C3's 05 maps to no insurer.
    reg.contracts = {{"C1", "01"}, {"C2", "07"}, {"C3", "05"}, {"123", "09"}};
    for (int i = 0; i < 60; ++i) reg.contracts.push_back({"F" + std::to_string(100 + i), "09"});
  }

  // Prepares and reopens the tables only while pol is not yet active, so the first call of a test
  // sets them up and later calls reuse the open tables.
  RegisterMatch Find(const std::string& fam, const std::string& im, const std::string& ot,
                     const std::string& birth) {
    InsuredRegister insured(pol, arch, contr);
    if (!pol.Active()) {
      test::ScriptedUi ui;
      insured.Prepare(reg.Dir(), ui);
      EXPECT_TRUE(ui.messages.empty());
      insured.Reopen();
    }
    return insured.Find({fam, im, ot, birth});
  }

  test::TempDir dir;
  test::RegisterFixture reg{dir.Path().string()};
  // These tables outlive each InsuredRegister built in Find, which is what keeps them open between
  // calls.
  DbfTable pol, arch, contr;
};

TEST_F(InsuredRegisterTest, ThePersonTwiceInPolisTakesTheLaterRecordInIndexOrder) {
  reg.Write();
  const RegisterMatch m = Find("Иванов", "Иван", "Иванович", "05.03.1980");
  ASSERT_TRUE(m.found);
  EXPECT_EQ(m.table, "polis.dbf");
  EXPECT_EQ(m.contract, "C2");
  EXPECT_EQ(m.policyKind, "Э");  // a single-number policy: no series, personal1 as number
  EXPECT_EQ(m.series, "");
  EXPECT_EQ(m.number, "7700000001");
  // Both Иванов records in polis.dbf were read before the later one was taken.
  EXPECT_EQ(m.recordsScanned, 2u);
  EXPECT_EQ(m.compcode, "07");
  EXPECT_EQ(m.smoCode, "2779");
  EXPECT_EQ(m.whyNotFound, "");
}

TEST_F(InsuredRegisterTest, AnotherBirthDayIsNotFoundAndDoesNotAffectTheNextPerson) {
  reg.Write();
  // Only the birth day differs from the Иванов in polis.dbf.
  const RegisterMatch missed = Find("Иванов", "Иван", "Иванович", "06.03.1980");
  EXPECT_FALSE(missed.found);
  EXPECT_EQ(missed.whyNotFound, "не найден в базе застрахованных");
  EXPECT_EQ(missed.contract, "");
  // The lookup after a miss must still find its own person, with no trace of the miss.
  const RegisterMatch next = Find("Петров", "Пётр", "Петрович", "07.07.1977");
  ASSERT_TRUE(next.found);
  EXPECT_EQ(next.table, "polis.dbf");
  EXPECT_EQ(next.series, "ВГ");
  EXPECT_EQ(next.number, "333");
  EXPECT_EQ(next.smoCode, "2778");
}

TEST_F(InsuredRegisterTest, ArchiveOnlyPersonTakesTheLatestDatedelAndItsOwnPolicy) {
  reg.Write();
  const RegisterMatch m = Find("Сидоров", "Сидор", "Сидорович", "02.02.1962");
  ASSERT_TRUE(m.found);
  EXPECT_EQ(m.table, "archive.dbf");
  EXPECT_EQ(m.dateDeleted.ToDmy(), "01.06.2016");
  EXPECT_EQ(m.contract, "C2");  // the first of the two records with the latest date
  EXPECT_EQ(m.policyKind, "П");
  EXPECT_EQ(m.series, "");
  EXPECT_EQ(m.number, "5500");
  // All three Сидоров archive records were read to find the latest datedel.
  EXPECT_EQ(m.recordsScanned, 3u);
  EXPECT_EQ(m.smoCode, "2779");
}

TEST_F(InsuredRegisterTest, ArchiveWithoutPolicyFieldsLeavesThePolicyEmpty) {
  // The archive table is written without its policy columns.
  reg.archiveHasPolicy = false;
  reg.Write();
  // The polis.dbf person found before must not lend its policy to the archive person.
  ASSERT_TRUE(Find("Иванов", "Иван", "Иванович", "05.03.1980").found);
  const RegisterMatch m = Find("Сидоров", "Сидор", "Сидорович", "02.02.1962");
  ASSERT_TRUE(m.found);
  EXPECT_EQ(m.contract, "C2");
  EXPECT_EQ(m.policyKind, "");
  EXPECT_EQ(m.series, "");
  EXPECT_EQ(m.number, "");
}

TEST_F(InsuredRegisterTest, ArchiveRecordWithoutDatedelDoesNotCount) {
  reg.Write();
  const RegisterMatch m = Find("Павлов", "Павел", "Павлович", "03.03.1963");
  EXPECT_FALSE(m.found);
  EXPECT_EQ(m.contract, "");
  EXPECT_EQ(m.whyNotFound, "не найден в базе застрахованных");
}

TEST_F(InsuredRegisterTest, InsurerComesFromTheExactContractThroughTheInsurerTable) {
  reg.archive.push_back({"Орлов", "Олег", "Олегович", "01.01.1950", "01.01.2010", "C3"});
  reg.Write();
  // Contract C3 has compcode 05, which is outside the insurer table.
  const RegisterMatch outside = Find("Орлов", "Олег", "Олегович", "01.01.1950");
  ASSERT_TRUE(outside.found);
  EXPECT_TRUE(outside.contractFound);
  EXPECT_EQ(outside.compcode, "05");
  EXPECT_EQ(outside.smoCode, "");
  EXPECT_EQ(outside.whyNotFound, "не установлена страховая компания");
  // Contract 12 is missing; the seek's prefix match on 123 must not lend its insurer.
  const RegisterMatch prefix = Find("Петров-Водкин", "Кузьма", "Сергеевич", "05.11.1978");
  ASSERT_TRUE(prefix.found);
  EXPECT_EQ(prefix.policyKind, "К");
  EXPECT_EQ(prefix.number, "55");
  EXPECT_FALSE(prefix.contractFound);
  EXPECT_EQ(prefix.smoCode, "");
  EXPECT_EQ(prefix.whyNotFound, "не установлена страховая компания");
}

TEST_F(InsuredRegisterTest, MalformedBirthDateFindsNobody) {
  reg.Write();
  // Empty text and 31 February are both rejected as birth dates, so no lookup matches.
  EXPECT_FALSE(Find("Иванов", "Иван", "Иванович", "").found);
  EXPECT_FALSE(Find("Иванов", "Иван", "Иванович", "31.02.1980").found);
}

// polis.dbf cut to half its bytes (an interrupted copy) beside its whole
// index: a lookup that meets an entry of a record no longer in the file
// raises the mismatch rather than answering from what is left.
TEST_F(InsuredRegisterTest, PolisCutShortRaisesTheIndexMismatchInsteadOfAnAnswer) {
  // One record of Иванов stays (record 1), his later ones are cut off.
  reg.polis.insert(reg.polis.begin(), {"Иванов", "Иван", "Иванович", "05.03.1980", "C0", "С", "АА", "000"});
  // Records count from 1: the inserted Иванов is record 1, the fillers are 2 to 61, the later
  // Иванов records are 62 and 63, and Петров is 64. Halving the file cuts off record 62 and
  // everything after it.
  reg.Write();
  std::filesystem::resize_file(reg.File("polis.dbf"), std::filesystem::file_size(reg.File("polis.dbf")) / 2);
  struct Case {
    const char* what;
    RegisterQuery query;
    uint32_t record;  // the first entry met that lies beyond
  };
  const Case cases[] = {
      {"the person's later records lie beyond", {"Иванов", "Иван", "Иванович", "05.03.1980"}, 62},
      {"the person's only record lies beyond", {"Петров", "Пётр", "Петрович", "07.07.1977"}, 64},
  };
  // One InsuredRegister serves both cases, so after the first error it must still raise the
  // second.
  InsuredRegister insured(pol, arch, contr);
  test::ScriptedUi ui;
  insured.Prepare(reg.Dir(), ui);
  EXPECT_TRUE(ui.messages.empty());
  insured.Reopen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const RegisterMatch m = insured.Find(c.query);
      ADD_FAILURE() << "answered from " << m.table << " record " << m.recordNumber;
    } catch (const DbfError& e) {
      EXPECT_EQ(std::string(e.what()), "Index file " + reg.File("polisfioy.ntx") + " does not match table " +
                                           reg.File("polis.dbf") + ": record " + std::to_string(c.record) +
                                           " is not in the table");
    }
  }
}

TEST(InsuredRegisterQuery, CapitalisesNamesAndTurnsTheBirthDate) {
  // Each name part, including the part after the hyphen, is capitalised, and the YYYYMMDD birth
  // date becomes DD.MM.YYYY text.
  const RegisterQuery q = RegisterQuery::FromFss("ПЕТРОВ-ВОДКИН", "кузьма", "сергеевич", "19781105");
  EXPECT_EQ(q.fam, "Петров-Водкин");
  EXPECT_EQ(q.im, "Кузьма");
  EXPECT_EQ(q.ot, "Сергеевич");
  EXPECT_EQ(q.birthText, "05.11.1978");
}

TEST(InsuredRegisterPrepare, MissingIndexIsShownAndSkipsTheRestOfThePreparation) {
  test::TempDir dir;
  test::RegisterFixture reg(dir.Path().string());
  reg.Write();
  // With the polis index gone, Prepare must stop at it and leave the archive and contract tables
  // untouched.
  std::filesystem::remove(reg.File("polisfioy.ntx"));
  DbfTable pol, arch, contr;
  InsuredRegister insured(pol, arch, contr);
  test::ScriptedUi ui;
  insured.Prepare(reg.Dir(), ui);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(ui.messages[0].title, "Ошибка");
  EXPECT_EQ(ui.messages[0].text, "Cannot find file " + reg.File("polisfioy.ntx"));
  EXPECT_FALSE(pol.Active());
  EXPECT_EQ(arch.TableName(), "");  // not prepared
  EXPECT_EQ(contr.TableName(), "");
}

// When the first entry in key order lies beyond the cut table, the table does
// not even open with its index: the reopening before a load raises the
// mismatch (start-up attaches the index before it selects the tag, so it
// meets no entry).
TEST(InsuredRegisterPrepare, PolisCutBeforeItsFirstKeyIsRaisedWhenReopened) {
  test::TempDir dir;
  test::RegisterFixture reg(dir.Path().string());
  for (int i = 0; i < 20; ++i)
    reg.polis.push_back({"Заполнитель" + std::to_string(100 + i), "Имя", "Отчество", "01.01.1990", "F"});
  reg.polis.push_back(
      {"Абрамов", "Абрам", "Абрамович", "04.04.1944", "C1"});  // first in key order, last in the file
  reg.Write();
  std::filesystem::resize_file(reg.File("polis.dbf"), std::filesystem::file_size(reg.File("polis.dbf")) / 2);
  const std::string mismatch = "Index file " + reg.File("polisfioy.ntx") + " does not match table " +
                               reg.File("polis.dbf") + ": record 21 is not in the table";
  DbfTable pol, arch, contr;
  InsuredRegister insured(pol, arch, contr);
  test::ScriptedUi ui;
  insured.Prepare(reg.Dir(), ui);
  // Prepare itself succeeds; only Reopen meets the missing record.
  EXPECT_TRUE(ui.messages.empty());
  try {
    insured.Reopen();
    ADD_FAILURE() << "the register opened";
  } catch (const DbfError& e) {
    EXPECT_EQ(std::string(e.what()), mismatch);
  }
}

TEST(InsuredRegisterPrepare, TablesThatCannotBeOpenedAttachTheirIndexesLater) {
  test::TempDir dir;
  test::RegisterFixture reg(dir.Path().string());
  DbfTable pol, arch, contr;
  InsuredRegister insured(pol, arch, contr);
  test::ScriptedUi ui;
  insured.Prepare(reg.Dir(), ui);  // an empty folder: nothing to open yet
  EXPECT_TRUE(ui.messages.empty());
  // Prepare still records contract.ntx on the contract table, so the later Reopen attaches it once
  // the files exist.
  EXPECT_EQ(contr.IndexFiles(), (std::vector<std::string>{"contract.ntx"}));
  reg.polis.push_back({"Иванов", "Иван", "Иванович", "05.03.1980", "C1", "С", "АБ", "111"});
  reg.contracts = {{"C1", "09"}};
  reg.Write();
  insured.Reopen();
  const RegisterMatch m = insured.Find({"Иванов", "Иван", "Иванович", "05.03.1980"});
  EXPECT_TRUE(m.found);
  // Contract C1 now has compcode 09, which the lookup turns into SMO code 2989.
  EXPECT_EQ(m.smoCode, "2989");
}

}  // namespace
}  // namespace fssreg
