/*
 * Builds the register printout. Both AskPrintRegister overloads gather person numbers, one from
 * the run mode's person list and one from the marked set, and pass them to Ask. Ask takes the
 * period from the tree's current node and names the report after it. RunPrintRegister runs
 * kPrintSql once per person with the table, key and month slots filled in. It adds each case to a
 * RegisterSheet, steps a progress gauge per person, writes the total row and saves.
 */
#include "reports/PrintRegister.h"

#include <ctime>

#include "core/MarkedPersons.h"
#include "core/ProgressGauge.h"
#include "core/TDM.h"
#include "reports/RegisterSheet.h"
#include "reports/ReportFile.h"

namespace fssreg::reports {

namespace {

// The cases of one person in the period. Slots: table and table_id (the
// person table of the run mode), months (empty, or " and m.months=N").
constexpr const char* kPrintSql =
    "select (trim(e.fam)||' '||trim(e.im)||' '||trim(e.ot)||' ') as FIO, e.dr,e.data_ns,"
    "(trim(l.name)||' '||trim(s.name)) as lpu_name0,"
    "case m.type_h when '1' then 'КС' when '2' then 'ДСП' when '3' then 'СД' when '4' then 'СПС' "
    "when '5' then 'АПП' end as typeh_name, m.data_nl,m.data_ol,m.kod_d,m.sum_l,m.fss_upload, m.smo_upload "
    "from @@table@ e join medp m on e.@@table_id@=m.n_pp left join lpu l on l.ogrn=m.l_ogrn "
    "left join smo s on s.ogrn=m.s_ogrn where e.@@table_id@=:id and m.years=:years @@months@ order by "
    "m.data_ol";

// The period of the tree's current node and the report's name after it: "register_2013-07", "register_2013".
void SetPeriod(const TDM& dm, PrintRegisterInput& input) {
  // YEARS is always taken; month stays unset when MONTHS is null, which is the case for a year
  // node.
  input.year = static_cast<int>(dm.Tree.FieldByName("YEARS").AsInt());
  const Value& month = dm.Tree.FieldByName("MONTHS");
  if (!month.IsNull()) input.month = static_cast<int>(month.AsInt());
}

std::string ReportName(const PrintRegisterInput& input) {
  std::string name = "register_" + std::to_string(input.year);
  // Months below 10 get a leading zero: month 7 of 2013 gives "register_2013-07", month 11 gives
  // "register_2013-11" and a year node gives "register_2013".
  if (input.month) name += (*input.month < 10 ? "-0" : "-") + std::to_string(*input.month);
  return name;
}

std::optional<PrintRegisterInput> Ask(TDM& dm, std::vector<std::int64_t> persons) {
  // Nothing is returned for an empty person list or for a closed or empty tree, since the period
  // comes from the tree's current node.
  if (persons.empty() || !dm.Tree.IsOpen() || dm.Tree.IsEmpty()) return std::nullopt;
  PrintRegisterInput input;
  input.templatePath = TemplatePath(dm.GetConfig().ProgramDir(), kRegisterTemplate);
  input.persons = std::move(persons);
  SetPeriod(dm, input);
  input.outPath = NewReportPath(dm.GetConfig().ReportsDir(), ReportName(input), std::time(nullptr));
  input.open = true;
  return input;
}

// The braces fill RegisterCase in its member order; the names are the upper-case columns and
// aliases of kPrintSql.
RegisterCase ReadCase(const fb::Query& print) {
  return {print.FieldByName("FIO"),        print.FieldByName("DR"),         print.FieldByName("DATA_NS"),
          print.FieldByName("LPU_NAME0"),  print.FieldByName("TYPEH_NAME"), print.FieldByName("DATA_NL"),
          print.FieldByName("DATA_OL"),    print.FieldByName("KOD_D"),      print.FieldByName("SUM_L"),
          print.FieldByName("FSS_UPLOAD"), print.FieldByName("SMO_UPLOAD")};
}

}  // namespace

std::optional<PrintRegisterInput> AskPrintRegister(TDM& dm) {
  const bool tfoms = dm.GetRunMode().IsTfoms();
  // TFOMS mode reads Enter_fss by ID and the other modes read Enter_smo by N_PP, matching the
  // table and table_id slots that RunPrintRegister fills.
  fb::Query& list = tfoms ? dm.Enter_fss : dm.Enter_smo;
  if (!list.IsOpen()) return std::nullopt;
  const int field = list.FieldIndex(tfoms ? "ID" : "N_PP");
  std::vector<std::int64_t> persons;
  const int count = list.RecordCount();
  // The key of each of the list's RecordCount rows is copied by row index, in row order.
  for (int i = 0; i < count; ++i) persons.push_back(list.Cell(i, field).AsInt());
  return Ask(dm, std::move(persons));
}

std::optional<PrintRegisterInput> AskPrintRegister(TDM& dm, const MarkedPersons& marked) {
  std::vector<std::int64_t> persons;
  // Each key is converted through Value to an integer, in the order Keys() gives.
  for (const auto& key : marked.Keys()) persons.push_back(Value(key).AsInt());
  return Ask(dm, std::move(persons));
}

WorkflowResult RunPrintRegister(TDM& dm, Ui& ui, const PrintRegisterInput& input) {
  WorkflowResult result;
  auto book = OpenTemplate(input.templatePath, result);
  if (!book) return result;
  RegisterSheet sheet(book->Sheet());

  const bool tfoms = dm.GetRunMode().IsTfoms();
  fb::Query Print(dm.FSS_t_read, kPrintSql);
  Print.SetSlot("table", tfoms ? "enter_fss" : "enter_smo");
  Print.SetSlot("table_id", tfoms ? "id" : "n_pp");
  // A month node adds " and m.months=7" (for July); a year node leaves the slot empty, so every
  // month of :years is printed.
  Print.SetSlot("months", input.month ? " and m.months=" + std::to_string(*input.month) : "");
  Print.SetParam("years", input.year);
  // The gauge counts persons, not cases, and steps once per person after that person's cases are
  // read.
  ProgressGauge gauge(ui, static_cast<int>(input.persons.size()));
  int done = 0;
  for (const std::int64_t person : input.persons) {
    Print.SetParam("id", person);
    for (Print.Open(); !Print.Eof(); Print.Next()) sheet.AddCase(ReadCase(Print));
    Print.Close();
    gauge.Step(++done);
  }
  // Finish writes the total row even when no case was found.
  sheet.Finish();

  result = SaveReport(*book, input.outPath, input.open, ui);
  result.records = sheet.Cases();
  return result;
}

}  // namespace fssreg::reports
