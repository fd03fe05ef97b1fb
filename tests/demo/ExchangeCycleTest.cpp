// The whole exchange cycle on a small demo workspace, walked with the commands of
// scripts/demo-cycle: FSS file #1 into the fund's copy, the case search, the upload to FSS and
// its answer, SMO files #1 and #2 into the insurer's copy, the insurer's services matched and
// ticked, its answer back into the fund's copy, and the fund's reports on the result. Each hop is
// checked in the register it reached; the reports against both registers.
// The walk runs on registers opened by the embedded engine and on a Firebird server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "fixtures/CliRun.h"
#include "fixtures/FirebirdServer.h"
#include "fixtures/Fss1Workspace.h"
#include "fixtures/TestPaths.h"
#include "fixtures/WorkbookReader.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::RunCli;

enum class Engine { Embedded, Server };

// The newest file of `dir` whose name begins with `prefix`.
std::string NewestFile(const fs::path& dir, const std::string& prefix) {
  fs::path newest;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
        (newest.empty() || entry.last_write_time() > fs::last_write_time(newest)))
      newest = entry.path();
  return newest.string();
}

// The first number after `label` in `text`, or -1.
int64_t NumberAfter(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::stoll(text.substr(at + label.size()));
}

// A money or counter cell of a workbook in hundredths; an empty cell is 0.
int64_t Hundredths(const test::ReadWorkbook& book, const std::string& cell) {
  const std::string value = book.At(cell).value;
  return value.empty() ? 0 : std::llround(std::stod(value) * 100);
}

// The number of rows from `first` up to the first row whose `until` column is empty.
int64_t RowCount(const test::ReadWorkbook& book, int first, char until) {
  int64_t rows = 0;
  while (!book.At(until + std::to_string(first + rows)).value.empty()) ++rows;
  return rows;
}

// The sum of `column` over `rows` rows from `first`.
int64_t ColumnSum(const test::ReadWorkbook& book, char column, int64_t first, int64_t rows) {
  int64_t sum = 0;
  for (int64_t row = first; row < first + rows; ++row) sum += Hundredths(book, column + std::to_string(row));
  return sum;
}

class ExchangeCycleTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::Server) {
      if (!test::FirebirdServer::Installed()) GTEST_SKIP() << test::FirebirdServer::kNotInstalled;
      server_ = std::make_unique<test::FirebirdServer>();
    }
    // The workspace the README walks: the default one.
    const CliResult made = test::RunProgram("fssreg-make-demo", {workspace_.string()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    fundDb_ = (workspace_ / "tfoms" / "fss.fdb").string();
    insurerDb_ = (workspace_ / "smo2778" / "fss.fdb").string();
    if (server_) {
      fundDb_ = server_->Serve(Home("tfoms"), fundDb_);
      insurerDb_ = server_->Serve(Home("smo2778"), insurerDb_);
    }
  }

  std::string Home(const std::string& copy) const { return (workspace_ / copy).string(); }
  std::string Out() const { return (workspace_ / "outgoing").string(); }
  CliResult Fund(std::vector<std::string> args) const { return On("tfoms", std::move(args)); }
  CliResult Insurer(std::vector<std::string> args) const { return On("smo2778", std::move(args)); }
  CliResult On(const std::string& copy, std::vector<std::string> args) const {
    args.insert(args.begin(), {"--home", Home(copy)});
    return RunCli(args);
  }
  int64_t AtFund(const std::string& sql) const { return test::CountOn(fundDb_, sql); }
  int64_t AtInsurer(const std::string& sql) const { return test::CountOn(insurerDb_, sql); }

  test::TempDir dir_;
  const fs::path workspace_ = dir_.Path() / "workspace";
  std::unique_ptr<test::FirebirdServer> server_;
  std::string fundDb_, insurerDb_;
};

TEST_P(ExchangeCycleTest, EveryHopArrives) {
  // FSS file #1 of July: its persons join May's (two strangers and one without a birth date stay out).
  const int64_t mayPersons = AtFund("select count(*) from enter_fss");
  const CliResult fss1 = Fund({"load-fss1", Home("incoming") + "/9900_20130701.xml"});
  EXPECT_EQ(fss1.exitCode, 1) << fss1.output;  // the error list of the planted problems
  EXPECT_EQ(AtFund("select count(*) from enter_fss"), mayPersons + 45);

  // The case search records the treatment of May's and July's persons, once.
  const int64_t casesBefore = AtFund("select count(*) from medp");
  const CliResult search = Fund({"search-cases", "--year", "2013"});
  ASSERT_EQ(search.exitCode, 0) << search.output;
  const int64_t recorded = NumberAfter(search.output, "cases recorded: ");
  EXPECT_GT(recorded, 45) << search.output;
  EXPECT_EQ(AtFund("select count(*) from medp"), casesBefore + recorded);

  // The upload carries every case not yet sent to FSS; FSS confirms all of them.
  const int64_t unsent = AtFund("select count(*) from medp where fss_upload is null");
  const int64_t confirmedBefore = AtFund("select count(*) from medp where fss_check = 1");
  const CliResult upload = Fund({"export-fss", "--dir", Out()});
  ASSERT_EQ(upload.exitCode, 0) << upload.output;
  EXPECT_EQ(AtFund("select count(*) from medp where fss_upload is null"), 0);
  const std::string uploadFile = NewestFile(Out(), "RS99000");
  const CliResult played = test::RunProgram("fssreg-play-fss", {uploadFile});
  ASSERT_EQ(played.exitCode, 0) << played.output;
  const CliResult fss2 = Fund({"load-fss2", NewestFile(Out(), "PR99000")});
  ASSERT_EQ(fss2.exitCode, 0) << fss2.output;
  EXPECT_EQ(AtFund("select count(*) from medp where fss_check = 1"), confirmedBefore + unsent);

  // SMO files #1 of May and July and the confirmed cases of each insurer in SMO files #2.
  for (const char* month : {"5", "7"}) {
    const CliResult smo1 = Fund({"export-smo1", "--dir", Out(), "--month", month, "--year", "2013"});
    ASSERT_EQ(smo1.exitCode, 0) << smo1.output;
  }
  const CliResult smo2 = Fund({"export-smo2", "--dir", Out()});
  ASSERT_EQ(smo2.exitCode, 0) << smo2.output;
  const std::string caseFile = NewestFile(Out(), "medp_2778_fss_");
  ASSERT_FALSE(caseFile.empty()) << smo2.output;
  const int64_t sentTo2778 = NumberAfter(smo2.output.substr(smo2.output.find(caseFile)), "Записей: ");
  EXPECT_GT(sentTo2778, 0) << smo2.output;

  // The insurer's copy takes the persons and then the cases.
  for (const std::string& file : {Out() + "/fss_0513.dbf", Out() + "/fss_0713.dbf", caseFile}) {
    const CliResult load = Insurer({"load-tfoms", file});
    ASSERT_EQ(load.exitCode, 0) << file << "\n" << load.output;
  }
  EXPECT_EQ(AtInsurer("select count(*) from enter_smo"), 90);
  EXPECT_EQ(AtInsurer("select count(*) from medp"), sentTo2778);
  EXPECT_EQ(AtInsurer("select count(*) from medp where fss_check = 1"), sentTo2778);

  // The insurer matches every case with its own databases, ticks what it finds, fills its invoice.
  std::vector<int64_t> cases;
  for (int64_t id = 0;;) {
    id = AtInsurer("select coalesce(min(id), 0) from medp where id > " + std::to_string(id));
    if (id == 0) break;
    cases.push_back(id);
  }
  int64_t answered = 0;
  for (const int64_t id : cases) {
    SCOPED_TRACE("insurer's case " + std::to_string(id));
    const std::string caseId = std::to_string(id);
    const CliResult matched = Insurer({"match-services", "--case", caseId});
    ASSERT_EQ(matched.exitCode, 0) << matched.output;
    EXPECT_EQ(NumberAfter(matched.output, "findedusl1: "),
              AtInsurer("select count(*) from findeduslug where medp_id = " + caseId));
    for (int64_t service = 0;;) {
      service = AtInsurer("select coalesce(min(id), 0) from findeduslug where medp_id = " + caseId +
                          " and id > " + std::to_string(service));
      if (service == 0) break;
      const CliResult ticked = Insurer({"tick-service", "--service", std::to_string(service), "--on"});
      ASSERT_EQ(ticked.exitCode, 0) << ticked.output;
    }
    // The fund's files leave the kind of care empty: only a case with services can be answered.
    const int64_t kind = AtInsurer(
        "select coalesce(cast(min(vidpom) as integer), 0) from findeduslug "
        "where selected = 1 and medp_id = " +
        caseId);
    if (kind == 0) continue;
    ++answered;
    const int64_t cost = AtInsurer(
        "select cast(coalesce(sum(cost), 0) * 100 as bigint) from findeduslug where medp_id = " + caseId +
        " and selected = 1");
    char sum[32];
    std::snprintf(sum, sizeof sum, "%lld.%02lld", static_cast<long long>(cost / 100),
                  static_cast<long long>(cost % 100));
    const CliResult edited =
        Insurer({"edit-case", "--case", caseId, "--type-h", std::to_string(kind), "--sum-s", sum, "--invoice",
                 "N" + caseId, "--invoice-date", "01.09.2013", "--answer", "1"});
    ASSERT_EQ(edited.exitCode, 0) << edited.output;
  }
  // Most cases were found in the insurer's databases: a stay or a record of its own at its tariff.
  const int64_t ticked = AtInsurer("select count(*) from findeduslug where selected = 1");
  const int64_t withServices =
      AtInsurer("select count(distinct medp_id) from findeduslug where selected = 1");
  EXPECT_EQ(withServices, answered);
  EXPECT_GT(withServices * 2, sentTo2778) << withServices << " of " << sentTo2778;
  EXPECT_EQ(AtInsurer("select count(*) from findeduslug where selected = 0"), 0);

  const CliResult answer = Insurer({"export-answer", "--dir", Out()});
  ASSERT_EQ(answer.exitCode, 0) << answer.output;
  EXPECT_EQ(AtInsurer("select count(*) from medp where oms_upload is not null"), answered);

  // The fund re-finds every ticked service in its own databases and costs each answered case at
  // its own tariff, above the insurer's.
  const CliResult intake = Fund({"load-answer", NewestFile(Out(), "opl_2778_")});
  ASSERT_EQ(intake.exitCode, 0) << intake.output;
  EXPECT_EQ(AtFund("select count(*) from medp where n_st starting with 'N'"), answered);
  EXPECT_EQ(AtFund("select count(*) from findeduslug where cost_tfoms is not null and cost > 0"), ticked);
  EXPECT_EQ(AtFund("select cast(sum(cost) * 100 as bigint) from findeduslug"),
            AtInsurer("select cast(sum(cost) * 100 as bigint) from findeduslug where selected = 1"));
  EXPECT_EQ(AtFund("select count(*) from findeduslug where cost > 0 and cost >= cost_tfoms"), 0);
  EXPECT_EQ(AtFund("select count(*) from medp m where m.n_st is not null and m.sum_l is distinct from "
                   "(select sum(f.cost_tfoms) from findeduslug f where f.medp_id = m.id)"),
            0);
  // The insurer's sums came along with the invoices.
  const int64_t invoiced = AtInsurer("select cast(sum(sum_s) * 100 as bigint) from medp");
  EXPECT_EQ(AtFund("select cast(sum(sum_s) * 100 as bigint) from medp where n_st is not null"), invoiced);

  // The statistics: every case FSS confirmed for the insurer under its providers (its group comes
  // first, by code), and the invoiced cases under the invoices' year, at the insurer's cost.
  const std::string statistics = Out() + "/statistics.xlsx";
  const CliResult stat = Fund({"report-stat", "--out", statistics});
  ASSERT_EQ(stat.exitCode, 0) << stat.output;
  const test::ReadWorkbook statBook = test::ReadWithOpenpyxl(statistics);
  EXPECT_EQ(ColumnSum(statBook, 'B', 8, RowCount(statBook, 8, 'A')), sentTo2778 * 100);
  ASSERT_EQ(statBook.At("H4").value, "2013 год");
  const int64_t yearRows = RowCount(statBook, 8, 'E');
  EXPECT_EQ(ColumnSum(statBook, 'H', 8, yearRows), answered * 100);
  EXPECT_EQ(ColumnSum(statBook, 'I', 8, yearRows), invoiced);

  // The insurer's withholdings of September 2013, the month of its invoices: every answered case
  // at the insurer's cost, by provider, under the total.
  const std::string withholdings = Out() + "/withholdings.xlsx";
  const CliResult withheld = Fund({"report-withholdings", "--kind", "lpu", "--year", "2013", "--from", "9",
                                   "--to", "9", "--smo", "2778", "--out", withholdings});
  ASSERT_EQ(withheld.exitCode, 0) << withheld.output;
  const test::ReadWorkbook withheldBook = test::ReadWithOpenpyxl(withholdings);
  const int64_t providers = RowCount(withheldBook, 7, 'A') - 1;
  const std::string totalRow = std::to_string(7 + providers);
  EXPECT_EQ(withheldBook.At("A" + totalRow).value, "ИТОГО");
  EXPECT_EQ(withheldBook.At("H" + totalRow).value, "=SUM(H7:H" + std::to_string(6 + providers) + ")");
  EXPECT_EQ(ColumnSum(withheldBook, 'H', 7, providers), invoiced);

  // The record control of 2013: each answered case costs the fund more than the insurer, and
  // every other case sent to an insurer has no answer yet.
  const std::string control = Out() + "/check.xlsx";
  const CliResult checked =
      Fund({"check-records", "--from", "01.01.2013", "--to", "31.12.2013", "--out", control});
  ASSERT_EQ(checked.exitCode, 0) << checked.output;
  const test::ReadWorkbook controlBook = test::ReadWithOpenpyxl(control);
  ASSERT_EQ(controlBook.At("A5").value, "Разница между суммой в ТФОМС и представленной СМО");
  const int missingHeading = 6 + static_cast<int>(answered);
  ASSERT_EQ(controlBook.At("A" + std::to_string(missingHeading)).value, "Отсутствует ответ от СМО");
  EXPECT_EQ(ColumnSum(controlBook, 'H', 6, answered),
            AtFund("select cast(sum(cost_tfoms) * 100 as bigint) from findeduslug") - invoiced);
  const int64_t unanswered = AtFund("select count(*) from medp where smo_upload is not null") - answered;
  EXPECT_EQ(RowCount(controlBook, missingHeading + 1, 'B'), unanswered);
  EXPECT_EQ(RowCount(controlBook, 6, 'B'), answered);
}

INSTANTIATE_TEST_SUITE_P(Engines, ExchangeCycleTest, ::testing::Values(Engine::Embedded, Engine::Server),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param == Engine::Embedded ? "Embedded" : "Server";
                         });

}  // namespace
}  // namespace fssreg
