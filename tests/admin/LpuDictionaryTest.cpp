/*
 * Tests of the organisation dictionary editor on a test data module whose register holds
 * organisations 1 and 2: reading the DBF dictionary, setting the ID of every row of a name,
 * refusing unknown codes or names, a missing file or one held open by a running load, and
 * reporting a damaged file, each refusal leaving the file's bytes as they were.
 */
#include "admin/LpuDictionary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/LpuTables.h"
#include "dbf/DbfTable.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestDataModule.h"
#include "tfoms/LpuResolver.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

struct Row {
  std::string name;
  std::string id;
};

// A data module on a register with two organisations, and the dictionary beside it.
class LpuDictionaryTest : public ::testing::Test {
 protected:
  // Organisation 2 has an empty short name, so entries fall back to its full name.
  void SetUp() override {
    data_.dir.RunSql(
        "insert into lpu (lpu_id, name, fname) values (1, 'ГКБ №1', 'Городская клиническая больница №1')@"
        "insert into lpu (lpu_id, name, fname) values (2, '', 'Областная больница')@");
  }

  std::string Path() const { return data_.dir.Path() + "/" + kLpuDictionaryFile; }

  // The dictionary file with these rows, in the layout the load creates (or `fields`).
  void WriteDictionary(const std::vector<Row>& rows,
                       const std::vector<std::string>& fields = kLpuDictionaryFields) {
    DbfTable table;
    // Created in the given layout, then closed and reopened with ASCII translation off before rows
    // are appended.
    test::CreateTable(table, data_.dir.Path(), kLpuDictionaryFile, fields);
    table.Close();
    table.SetTranslateASCII(false);
    table.Open();
    for (const Row& row : rows) {
      table.Append();
      table.FieldByName("NAME").SetText(row.name);
      // Rows with an empty id never set ID at all.
      if (!row.id.empty()) table.FieldByName("ID").SetText(row.id);
      table.Post();
    }
  }

  // The rows as the file holds them: NAME and the raw ID text.
  std::vector<std::pair<std::string, std::string>> FileRows() {
    DbfTable table;
    BindLpuTable(table, data_.dir.Path(), kLpuDictionaryFile);
    table.Open();
    std::vector<std::pair<std::string, std::string>> rows;
    for (table.First(); !table.Eof(); table.Next())
      rows.emplace_back(table.FieldByName("NAME").AsText(), table.FieldByName("ID").AsText());
    return rows;
  }

  test::TestDataModule data_;
  // Declared after data_, so data_.dm exists when the dictionary is built from it.
  LpuDictionary dictionary_{data_.dm};
};

TEST_F(LpuDictionaryTest, ListsEachNameWithTheOrganisationItsIdNames) {
  // An absent file is an empty dictionary.
  EXPECT_EQ(dictionary_.Read().outcome, Outcome::Done);
  EXPECT_TRUE(dictionary_.Entries().empty());
  // Reading never creates the file.
  EXPECT_FALSE(fs::exists(Path()));

  // Four cases: no ID, a name and ID with blanks to trim, an ID missing from the register, and
  // organisation 1 with its short name.
  WriteDictionary(
      {{"Больница на горе", ""}, {"  Больница у реки ", " 2"}, {"Призрачная", "99"}, {"Клиника", "1"}});
  const WorkflowResult read = dictionary_.Read();
  EXPECT_EQ(read.outcome, Outcome::Done);
  EXPECT_EQ(read.records, 4);
  const auto& e = dictionary_.Entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].name, "Больница на горе");
  EXPECT_EQ(e[0].id, "");
  EXPECT_FALSE(e[0].lpuId);
  EXPECT_EQ(e[1].name, "Больница у реки");
  EXPECT_EQ(e[1].id, "2");
  EXPECT_EQ(e[1].lpuId, 2);
  EXPECT_EQ(e[1].lpuName, "Областная больница");  // no short name: the full one
  EXPECT_EQ(e[2].id, "99");
  EXPECT_FALSE(e[2].lpuId);  // not in the register
  EXPECT_EQ(e[3].lpuName, "ГКБ №1");
  // Organisations lists the register's two organisations, id 1 first.
  ASSERT_EQ(dictionary_.Organisations().size(), 2u);
  EXPECT_EQ(dictionary_.Organisations()[0].id, 1);
}

TEST_F(LpuDictionaryTest, SetsTheIdOfEveryRowOfTheNameAsTheLoadMatchesIt) {
  // The third row differs from the first only in case and a trailing blank.
  WriteDictionary({{"Больница на горе", ""}, {"Больница у реки", ""}, {"БОЛЬНИЦА НА ГОРЕ ", "1"}});
  // Name and ID are trimmed and the name compared ignoring case, so rows 0 and 2 both take "2".
  const WorkflowResult set = dictionary_.SetId("  больница на Горе", " 2 ");
  EXPECT_EQ(set.outcome, Outcome::Done);
  EXPECT_FALSE(set.message);
  EXPECT_EQ(set.records, 2);
  EXPECT_EQ(FileRows(), (std::vector<std::pair<std::string, std::string>>{
                            {"Больница на горе", "2"}, {"Больница у реки", ""}, {"БОЛЬНИЦА НА ГОРЕ", "2"}}));
  // The entries were read again.
  EXPECT_EQ(dictionary_.Entries()[0].lpuName, "Областная больница");

  // An empty ID clears it again.
  EXPECT_EQ(dictionary_.SetId("Больница на горе", "").outcome, Outcome::Done);
  EXPECT_EQ(FileRows()[0].second, "");
  // 893 bytes: a 32-byte header, two 32-byte field descriptors and a terminator byte, three
  // records of a deletion flag, NAME 254 and ID 10, and an end mark.
  EXPECT_EQ(fs::file_size(Path()), 32u + 2 * 32 + 1 + 3 * (1 + 254 + 10) + 1);  // no row added
}

TEST_F(LpuDictionaryTest, RefusesWhatTheRegisterOrTheFileDoesNotHoldAndChangesNothing) {
  WriteDictionary({{"Больница на горе", "1"}});
  const std::string before = ReadBytes(Path());
  struct Case {
    const char* name;
    const char* id;
    const char* message;
  };
  // Codes absent from the register, not plain digits or carrying a sign all get the same refusal,
  // quoting the code as typed; a name absent from the file gets its own.
  const Case cases[] = {
      {"Больница на горе", "99", "Организации с кодом \"99\" нет в регистре: код не записан в словарь"},
      {"Больница на горе", "1a", "Организации с кодом \"1a\" нет в регистре: код не записан в словарь"},
      {"Больница на горе", "-2", "Организации с кодом \"-2\" нет в регистре: код не записан в словарь"},
      {"Больница на горе", "100002",
       "Организации с кодом \"100002\" нет в регистре: код не записан в словарь"},
      {"Больница у реки", "2", "Наименования \"Больница у реки\" нет в словаре организаций"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const WorkflowResult result = dictionary_.SetId(c.name, c.id);
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.message->text, c.message);
    // Each refusal leaves the file byte for byte as it was.
    EXPECT_EQ(ReadBytes(Path()), before);
  }
  fs::remove(Path());
  // With no file, SetId is refused and does not create one.
  const WorkflowResult absent = dictionary_.SetId("Больница на горе", "2");
  EXPECT_EQ(absent.outcome, Outcome::Refused);
  EXPECT_NE(absent.message->text.find("ещё нет"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path()));
}

// A dictionary carried over from an older installation keeps ID as a number.
TEST_F(LpuDictionaryTest, NumericIdOfAnOlderDictionaryIsWrittenAsANumber) {
  // ID as a numeric field 5 wide with no decimals.
  WriteDictionary({{"Больница на горе", ""}}, {"NAME;C;254;0", "ID;N;5;0"});
  EXPECT_EQ(dictionary_.SetId("Больница на горе", "2").outcome, Outcome::Done);
  EXPECT_EQ(FileRows()[0].second, "2");
  EXPECT_EQ(dictionary_.Entries()[0].lpuId, 2);
  EXPECT_EQ(dictionary_.SetId("Больница на горе", "").outcome, Outcome::Done);
  EXPECT_EQ(dictionary_.Entries()[0].id, "");  // blank, never organisation 0

  // A one-digit numeric ID takes "2" but cannot hold "12".
  WriteDictionary({{"Больница на горе", ""}}, {"NAME;C;254;0", "ID;N;1;0"});
  const WorkflowResult narrow = dictionary_.SetId("Больница на горе", "2");
  EXPECT_EQ(narrow.outcome, Outcome::Done);
  const std::string before = ReadBytes(Path());
  // Organisation 12 is added so the refusal can only come from the field width.
  data_.dir.RunSql("insert into lpu (lpu_id, name) values (12, 'Двузначная')@");
  EXPECT_EQ(dictionary_.SetId("Больница на горе", "12").outcome, Outcome::Refused);
  EXPECT_EQ(ReadBytes(Path()), before);
}

// A load holds the dictionary open from its first unknown organisation to its end.
TEST_F(LpuDictionaryTest, DictionaryHeldByARunningLoadIsLeftAsItIs) {
  WriteDictionary({{"Больница на горе", ""}});
  {
    // The resolver keeps the dictionary open until it is destroyed at the end of this block.
    LpuResolver load(data_.dm.FSS_t_read, data_.dir.Path(), data_.ui);
    EXPECT_FALSE(load.Resolve("Больница в лесу"));  // added to the dictionary by the load
    const std::string before = ReadBytes(Path());
    const WorkflowResult busy = dictionary_.SetId("Больница на горе", "2");
    EXPECT_EQ(busy.outcome, Outcome::Refused);
    EXPECT_EQ(busy.message->text, "Словарь организаций " + Path() +
                                      " занят другой программой (идёт загрузка файла №1 ФСС?) или закрыт "
                                      "для записи.\n\rСловарь не изменён: повторите позже");
    EXPECT_EQ(ReadBytes(Path()), before);
    // Reading it is no trouble.
    EXPECT_EQ(dictionary_.Read().outcome, Outcome::Done);
    // Two entries: the row written above and the one the load added.
    EXPECT_EQ(dictionary_.Entries().size(), 2u);
  }
  // Once the load is gone, the row it added can be given an ID.
  EXPECT_EQ(dictionary_.SetId("Больница в лесу", "1").outcome, Outcome::Done);
}

TEST_F(LpuDictionaryTest, DamagedDictionaryIsReportedAndLeftAsItIs) {
  WriteDictionary({{"Больница на горе", ""}});
  const std::string good = ReadBytes(Path());
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Byte 0 is the version; field descriptors start at offset 32, so offset 64 is the first letter
  // of the second field's name.
  std::string badVersion = good;
  badVersion[0] = '\x07';
  std::string noId = good;
  noId[32 + 32] = 'X';  // the second field is called XD: no ID field
  // Twenty bytes is shorter than the 32-byte header.
  const Case cases[] = {
      {"cut short", good.substr(0, 20)},
      {"unknown version", badVersion},
      {"no ID field", noId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(Path(), c.bytes);
    const WorkflowResult read = dictionary_.Read();
    EXPECT_EQ(read.outcome, Outcome::Failed);
    EXPECT_EQ(read.message->text.rfind("Не удалось прочитать словарь организаций " + Path() + ": ", 0), 0u)
        << read.message->text;
    // A failed read leaves no entries.
    EXPECT_TRUE(dictionary_.Entries().empty());
    // SetId fails too, with the reason and the note that nothing changed, and writes nothing.
    const WorkflowResult set = dictionary_.SetId("Больница на горе", "2");
    EXPECT_EQ(set.outcome, Outcome::Failed);
    EXPECT_NE(set.message->text.find("\n\rСловарь не изменён"), std::string::npos) << set.message->text;
    EXPECT_EQ(ReadBytes(Path()), c.bytes);
  }
}

}  // namespace
}  // namespace fssreg
