/*
 * Runs the claims cycle through separate processes: `export-fss` writes an upload file into an
 * outgoing folder, `fssreg-play-fss` writes an answer to it, and `load-fss2` loads that answer
 * into the register. SetUp holds two persons and three cases, and `Register` reads each case's
 * number, check flag, comment and sent state straight from the database to compare after each
 * step. The first test checks the upload with the external dbfdump tool, then loads a refusing
 * answer that must change nothing, then a confirming one. The second checks a file that is not a
 * table and wrong usage.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/CliRun.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestProgramDir.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// The claims loop through the command line: export-fss writes the upload
// file, FSS (played by fssreg-play-fss) answers it, load-fss2 takes the answer in.
class LoadFss2Command : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only case 101 has a sum; cases 101 and 102 belong to person 11 and case 103 to person 12.
    home_.RunSql(
        "insert into enter_fss (id, fam, im, ot, dr, months, years) values (11, 'ПЕТРОВ', 'ИВАН', 'ИЛЬИЧ', "
        "'1960-01-02', 7, 2013)@"
        "insert into enter_fss (id, fam, im, ot, dr, months, years) values (12, 'СИДОРОВА', 'ОЛЬГА', "
        "'ПЕТРОВНА', '1971-05-06', 7, 2013)@"
        "insert into medp (id, n_pp, sum_l, months, years) values (101, 11, 1500.25, 7, 2013)@"
        "insert into medp (id, n_pp, months, years) values (102, 11, 7, 2013)@"
        "insert into medp (id, n_pp, months, years) values (103, 12, 7, 2013)@");
  }

  // The case number, fss_check and the comment of every case, as "101:1:comment".
  std::vector<std::string> Register() const {
    // Each call opens its own connection and read transaction, so it sees what the commands run
    // before it left in the database.
    fb::Connection db;
    db.SetDatabaseName(home_.RegisterPath());
    db.Open();
    fb::Transaction read(db, fb::TransactionKind::Read);
    fb::Query q(read, "select id, fss_check, comments, fss_upload from medp order by id");
    std::vector<std::string> rows;
    for (q.Open(); !q.Eof(); q.Next())
      rows.push_back(q.FieldAt(0).AsText() + ":" + q.FieldAt(1).AsText() + ":" + q.FieldAt(2).AsText() +
                     (q.FieldAt(3).IsNull() ? ":unsent" : ":sent"));
    return rows;
  }

  // The upload file export-fss writes into the outgoing folder.
  std::string Export() {
    const auto run = RunCli({"--home", home_.Path(), "export-fss", "--dir", outgoing_.Path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Returns the first entry of the outgoing folder, the only file the export is expected to
    // write.
    for (const auto& entry : fs::directory_iterator(outgoing_.Path())) return entry.path().string();
    ADD_FAILURE() << "no upload file";
    return {};
  }
  // The play options come first, then the upload file to answer and the path to write the answer
  // to.
  test::CliResult Answer(const std::string& upload, std::vector<std::string> args) {
    args.push_back(upload);
    args.push_back(answer_);
    return test::RunProgram("fssreg-play-fss", args);
  }
  test::CliResult Load() { return RunCli({"--home", home_.Path(), "load-fss2", answer_}); }

  test::TestProgramDir home_;
  test::TempDir outgoing_;
  test::TempDir incoming_;
  // Members are initialised in declaration order, so incoming_ already exists when answer_ takes a
  // path inside it.
  std::string answer_ = incoming_.File("PR99000130801.dbf");
};

TEST_F(LoadFss2Command, FssConfirmsTheUploadedCasesAndARefusedAnswerChangesNothing) {
  const std::string upload = Export();
  // The export marks all three cases sent but leaves the check flag at 0.
  EXPECT_EQ(Register(), (std::vector<std::string>{"101:0::sent", "102:0::sent", "103:0::sent"}));

  // An independent reader sees the records.
  std::string dump;
  {
    // dbfdump runs through popen, and the unique_ptr closes the pipe with pclose when the block
    // ends.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("dbfdump -m -r '" + upload + "'").c_str(), "r"),
                                               pclose);
    ASSERT_TRUE(pipe);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) dump += buffer;
  }
  for (const std::string& line :
       {std::string("N_PP: 101"), std::string("N_PP: 103"), std::string("S_ALL: 1500.25"),
        "FAM: " + FromUtf8("СИДОРОВА ", CodePage::Cp866), std::string("W: 2")})
    EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;

  // FSS refuses the second case (another surname and birth date on its side): nothing is kept.
  auto played = Answer(upload, {"--refuse", "102:fam+dr"});
  ASSERT_EQ(played.exitCode, 0) << played.output;
  const auto refused = Load();
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_EQ(refused.output,
            "Обнаружены некорректные записи:\n"
            "  -  в реестре ТФОМС уникальный номер 102 не соответствует фамилии \"ПЕТРОВА\"\n"
            "  -  в реестре ТФОМС уникальный номер 102 не соответствует дате рождения \"03.01.1960\"\n"
            "\n");
  // After the refused answer the register matches its state right after the export.
  EXPECT_EQ(Register(), (std::vector<std::string>{"101:0::sent", "102:0::sent", "103:0::sent"}));

  // The corrected answer confirms every case with FSS's comments.
  played = Answer(upload, {"--comment", "103:Принято к оплате"});
  ASSERT_EQ(played.exitCode, 0) << played.output;
  const auto loaded = Load();
  EXPECT_EQ(loaded.exitCode, 0) << loaded.output;
  EXPECT_EQ(loaded.output, "Информация: Успешно загружено!\n");
  EXPECT_EQ(Register(),
            (std::vector<std::string>{"101:1:Оплата подтверждена:sent", "102:1:Оплата подтверждена:sent",
                                      "103:1:Принято к оплате:sent"}));
}

TEST_F(LoadFss2Command, RefusalsAndWrongUsage) {
  // A file of plain text stands where the answer table should be.
  test::WriteBytes(answer_, "not a table");
  const auto notDbf = Load();
  EXPECT_EQ(notDbf.exitCode, 1);
  EXPECT_EQ(notDbf.output, "Ошибка: Ошибка при открытии файла PR99000130801.dbf\n");
  EXPECT_EQ(RunCli({"--home", home_.Path(), "load-fss2"}).exitCode, 2);
  EXPECT_EQ(RunCli({"--home", home_.Path(), "load-fss2", answer_, answer_}).exitCode, 2);
  // None of the failed runs changed a case, and no export ran, so all three are still unsent.
  EXPECT_EQ(Register(), (std::vector<std::string>{"101:0::unsent", "102:0::unsent", "103:0::unsent"}));
}

}  // namespace
}  // namespace fssreg
