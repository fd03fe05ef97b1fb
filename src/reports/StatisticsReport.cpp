#include "reports/StatisticsReport.h"

#include <algorithm>
#include <set>

#include "core/TDM.h"
#include "reports/ReportFile.h"
#include "reports/StatisticsSheet.h"
#include "reports/Withholdings.h"
#include "util/Text.h"

namespace fssreg::reports {

namespace {

// The confirmed cases of one insurer (:smo_id) by provider. Slots: yr and gb_yr
// add the year of the invoice to the select and the grouping, lpu_remove and smo
// narrow the cases.
constexpr const char* kStatFssSql =
    "select l.lpu_id,l.name,@@yr@ count(*) cnt,sum(m.sum_s) sum_s, sum(m.sum_l) sum_l from medp m "
    "join lpu l on l.ogrn=m.l_ogrn join smo s on s.ogrn=m.s_ogrn where m.fss_check=1 and "
    "s.smo_id=:smo_id @@lpu_remove@ @@smo@ group by l.lpu_id,l.name @@gb_yr@ order by l.lpu_id @@gb_yr@";

// The three blocks of the report and the slots that select their cases.
struct Block {
  const char* yr;
  const char* gbYr;
  const char* lpuRemove;
  const char* smo;
  const char* amount;  // the amount column
};
constexpr Block kAllCases{"", "", "", "", "SUM_L"};
constexpr Block kByYear{"extract(year from m.d_st) yr,", ",yr", " and lpu_remove=0",
                        " and (not m.d_st is null)", "SUM_S"};
constexpr Block kRefusals{"", "", " and lpu_remove=1", " and (not m.d_st is null)", "SUM_S"};

// Every insurer's group of the block, in the order of the insurer codes; an insurer without rows has none.
std::vector<StatGroup> ReadBlock(TDM& dm, Ui& ui, const Block& block) {
  dm.SMO.Close();
  dm.SMO.Open();
  const int code = dm.SMO.FieldIndex("SMO_ID"), name = dm.SMO.FieldIndex("NAME");
  const bool byYear = block.yr[0] != '\0';
  fb::Query statFSS(dm.FSS_t_read, kStatFssSql);
  statFSS.SetSlot("yr", block.yr);
  statFSS.SetSlot("gb_yr", block.gbYr);
  statFSS.SetSlot("lpu_remove", block.lpuRemove);
  statFSS.SetSlot("smo", block.smo);
  std::vector<StatGroup> groups;
  for (int i = 0; i < dm.SMO.RecordCount(); ++i) {
    statFSS.SetParam("smo_id", dm.SMO.Cell(i, code));
    StatGroup group{Trim(dm.SMO.Cell(i, name).AsText()), {}};
    Value lastLpu;
    for (statFSS.Open(); !statFSS.Eof(); statFSS.Next()) {
      const Value& lpu = statFSS.FieldByName("LPU_ID");
      if (group.providers.empty() || !byYear || !(lpu == lastLpu))
        group.providers.push_back({statFSS.FieldByName("NAME"), {}});
      lastLpu = lpu;
      group.providers.back().cells.push_back(
          {byYear ? static_cast<int>(statFSS.FieldByName("YR").AsInt()) : 0, statFSS.FieldByName("CNT"),
           statFSS.FieldByName(block.amount)});
      ui.ProcessEvents();
    }
    statFSS.Close();
    if (!group.providers.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<int> YearsOf(const std::vector<StatGroup>& groups) {
  std::set<int> years;
  for (const StatGroup& group : groups)
    for (const StatProvider& provider : group.providers)
      for (const StatCell& cell : provider.cells) years.insert(cell.year);
  return {years.begin(), years.end()};
}

}  // namespace

StatisticsInput AskStatistics(TDM& dm) {
  StatisticsInput input;
  input.templatePath = TemplatePath(dm.GetConfig().ProgramDir(), kStatisticsTemplate);
  input.moment = std::time(nullptr);
  input.outPath = NewReportPath(dm.GetConfig().ReportsDir(), "statistics", input.moment);
  input.open = true;
  return input;
}

WorkflowResult RunStatistics(TDM& dm, Ui& ui, const StatisticsInput& input) {
  WorkflowResult result;
  auto book = OpenTemplate(input.templatePath, result);
  if (!book) return result;
  StatisticsSheet sheet(book->Sheet());
  sheet.SetMoment(input.moment);
  // The insurer list is read again for each block; it is left on the insurer last chosen in the
  // withholdings dialog, which the next showing of the dialog starts on.
  const std::string chosen =
      dm.SMO.IsOpen() && !dm.SMO.IsEmpty() ? dm.SMO.FieldByName("SMO_ID").AsText() : "";
  const std::vector<StatGroup> allCases = ReadBlock(dm, ui, kAllCases);
  sheet.FillAllCases(allCases);
  const std::vector<StatGroup> byYear = ReadBlock(dm, ui, kByYear);
  sheet.FillByYear(byYear, YearsOf(byYear));
  sheet.FillRefusals(ReadBlock(dm, ui, kRefusals));
  if (!chosen.empty()) SelectInsurer(dm, chosen);
  result = SaveReport(*book, input.outPath, input.open, ui);
  for (const StatGroup& group : allCases)
    for (const StatProvider& provider : group.providers) result.records += provider.cells.front().cnt.AsInt();
  return result;
}

}  // namespace fssreg::reports
