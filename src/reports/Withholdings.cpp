/*
 * Builds an insurer's withholdings reports for a span of months of one year. AskWithholdings
 * gathers the input from the insurer list and the configuration, and RunWithholdings sends it by
 * kind to ByLpu or ByPerson. Each of these runs its query first and, when it finds no rows,
 * returns a finished result with a notice, so no template is opened and no file is written.
 * Otherwise it fills the sheet row by row, finishes it, saves it and reports the row count.
 * SelectInsurer moves the shared insurer list, so that the statistics report can restore the
 * dialog's choice.
 */
#include "reports/Withholdings.h"

#include <ctime>

#include "core/TDM.h"
#include "reports/LpuWithholdingsSheet.h"
#include "reports/PersonWithholdingsSheet.h"
#include "reports/PrintoutText.h"
#include "reports/ReportFile.h"

namespace fssreg::reports {

namespace {

constexpr const char* kNoWithholding = "За выбранный период не найдено ни одного удержания";
constexpr const char* kNoRefusal = "За выбранный период не найдено ни одного отказа от удержания";

// The insurer's withholdings by provider.
constexpr const char* kGetDeterSql = "select g.*,(g.app+g.st+g.dst) itog from get_deter(:m1,:m2,:y,:smo) g";
// The insurer's withheld (:reject 0) or refused (:reject 1) cases by person. The two treatment
// dates come besides their joined text, which the database writes in its own date format.
constexpr const char* kDetManSql =
    "select s.name smo_name, (trim(e.fam)||' '||substring(trim(e.im) from 1 for 1)||'.'||"
    "substring(trim(e.ot) from 1 for 1)||'.') FIO, ms.name month_name,l.name lpu_name,mt.naim type_h, "
    "(m.data_nl||' - '||m.data_ol) per_lec, m.data_nl, m.data_ol, m.kod_d,m.sum_s,sum_l,"
    "case m.lpu_remove when 1 then 'Да' else '' end lpu_remove from enter_fss e join medp m on e.id=m.n_pp "
    "join lpu l on m.l_ogrn=l.ogrn join smo s on s.ogrn=m.s_ogrn join months ms on "
    "(ms.id=extract(month from m.d_st)) join medp_t mt on mt.id=m.type_h where m.fss_check=1 and "
    "(not m.sum_s is null) and (extract(month from m.d_st) between :m1 and :m2) and "
    "(extract(year from m.d_st)=:y) and m.s_ogrn=:smo and m.lpu_remove=:reject order by "
    "e.fam,e.im,e.ot,m.months";

// The trailing underscore takes the year appended in AskWithholdings. Refusals leaves the switch
// for the final return, which also serves any value outside the enum.
const char* ReportName(WithholdingsKind kind) {
  switch (kind) {
    case WithholdingsKind::ByLpu:
      return "withholdings_lpu_";
    case WithholdingsKind::ByPerson:
      return "withholdings_persons_";
    case WithholdingsKind::Refusals:
      break;
  }
  return "refusals_";
}

// Both queries name their period and insurer parameters :m1, :m2, :y and :smo, so one setter
// serves both.
void SetPeriod(fb::Query& query, const WithholdingsInput& input) {
  query.SetParam("m1", input.fromMonth);
  query.SetParam("m2", input.toMonth);
  query.SetParam("y", input.year);
  query.SetParam("smo", input.smoOgrn);
}

WorkflowResult ByLpu(TDM& dm, Ui& ui, const WithholdingsInput& input) {
  fb::Query get_deter(dm.FSS_t_read, kGetDeterSql);
  SetPeriod(get_deter, input);
  get_deter.Open();
  // Emptiness is checked before the template is opened, so an empty period writes nothing. The
  // open query is released when it goes out of scope.
  if (get_deter.IsEmpty()) return WorkflowResult::Done(kNoWithholding);
  WorkflowResult result;
  auto book = OpenTemplate(input.templatePath, result);
  if (!book) return result;
  LpuWithholdingsSheet sheet(book->Sheet());
  sheet.SetHeading(MonthsOfYear(input.fromName, input.toName, input.year), Value(input.smoName));
  // Open leaves the query on its first row and IsEmpty does not move it, so reading starts at the
  // first provider.
  for (; !get_deter.Eof(); get_deter.Next())
    sheet.AddProvider({get_deter.FieldByName("LPU_NAME"), get_deter.FieldByName("APP"),
                       get_deter.FieldByName("ST"), get_deter.FieldByName("DST"),
                       get_deter.FieldByName("ITOG")});
  get_deter.Close();
  // Finish is called only after the last AddProvider.
  sheet.Finish();
  result = SaveReport(*book, input.outPath, input.open, ui);
  // The count is assigned after SaveReport because that assignment replaces the whole result; it
  // is set even when the save failed.
  result.records = sheet.Providers();
  return result;
}

WorkflowResult ByPerson(TDM& dm, Ui& ui, const WithholdingsInput& input) {
  // Person withholdings and refusals share one query and one sheet; :reject picks lpu_remove 0 or
  // 1.
  const bool refusals = input.kind == WithholdingsKind::Refusals;
  fb::Query det_man(dm.FSS_t_read, kDetManSql);
  SetPeriod(det_man, input);
  det_man.SetParam("reject", refusals ? 1 : 0);
  det_man.Open();
  if (det_man.IsEmpty()) return WorkflowResult::Done(refusals ? kNoRefusal : kNoWithholding);
  WorkflowResult result;
  auto book = OpenTemplate(input.templatePath, result);
  if (!book) return result;
  PersonWithholdingsSheet sheet(book->Sheet(), refusals);
  // The heading takes the insurer's name from the first row rather than from the input; the
  // emptiness check above guarantees that row exists.
  sheet.SetHeading(det_man.FieldByName("SMO_NAME"), MonthsOfYear(input.fromName, input.toName, input.year));
  for (; !det_man.Eof(); det_man.Next())
    sheet.AddCase({det_man.FieldByName("SMO_NAME"), det_man.FieldByName("FIO"),
                   det_man.FieldByName("MONTH_NAME"), det_man.FieldByName("LPU_NAME"),
                   det_man.FieldByName("TYPE_H"), det_man.FieldByName("DATA_NL"),
                   det_man.FieldByName("DATA_OL"), det_man.FieldByName("KOD_D"), det_man.FieldByName("SUM_S"),
                   det_man.FieldByName("SUM_L")});
  det_man.Close();
  sheet.Finish();
  result = SaveReport(*book, input.outPath, input.open, ui);
  result.records = sheet.Cases();
  return result;
}

}  // namespace

const char* WithholdingsTemplate(WithholdingsKind kind) {
  // Every kind other than ByLpu uses the person template.
  return kind == WithholdingsKind::ByLpu ? "t5.xltx" : "t3_1.xltx";
}

bool SelectInsurer(TDM& dm, const std::string& smoCode) {
  // A list that is already open is searched as it stands, without being read again.
  if (!dm.SMO.IsOpen()) dm.SMO.Open();
  const int code = dm.SMO.FieldIndex("SMO_ID");
  for (int row = 0; row < dm.SMO.RecordCount(); ++row) {
    if (dm.SMO.Cell(row, code).AsText() == smoCode) {
      // The first row whose SMO_ID text matches wins; the list moves only on a match.
      dm.SMO.MoveTo(row);
      return true;
    }
  }
  return false;
}

std::optional<WithholdingsInput> AskWithholdings(TDM& dm, WithholdingsKind kind, int year, int fromMonth,
                                                 int toMonth) {
  // The insurer is read from the list's current row, so the list must be open and hold at least
  // one row.
  if (!dm.SMO.IsOpen() || dm.SMO.IsEmpty()) return std::nullopt;
  WithholdingsInput input;
  input.kind = kind;
  input.year = year;
  input.fromMonth = fromMonth;
  input.toMonth = toMonth;
  // A month id that is missing from MonthList leaves its name empty.
  for (const auto& [id, name] : dm.MonthList()) {
    if (id == fromMonth) input.fromName = name;
    if (id == toMonth) input.toName = name;
  }
  input.smoOgrn = dm.SMO.FieldByName("OGRN").AsText();
  input.smoName = dm.SMO.FieldByName("NAME").AsText();
  input.templatePath = TemplatePath(dm.GetConfig().ProgramDir(), WithholdingsTemplate(kind));
  // The base is the kind's name plus the year; NewReportPath adds the time stamp and any counter.
  input.outPath =
      NewReportPath(dm.GetConfig().ReportsDir(), ReportName(kind) + std::to_string(year), std::time(nullptr));
  input.open = true;
  return input;
}

WorkflowResult RunWithholdings(TDM& dm, Ui& ui, const WithholdingsInput& input) {
  // Refusals is handled by ByPerson, which tells it apart by input.kind.
  return input.kind == WithholdingsKind::ByLpu ? ByLpu(dm, ui, input) : ByPerson(dm, ui, input);
}

}  // namespace fssreg::reports
