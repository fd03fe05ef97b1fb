/*
 * Builds the insurer's answer printout. AskPrintAnswer sets the template, the case ids and a new
 * report path named after the SMO code. RunPrintAnswer opens the template and writes the insurer's
 * full name. It then reads the cases in id lists, adding one AnswerSheet row for each, writes the
 * signatures from dm.RecSMO and saves. The sheet's case count becomes the result's record count.
 */
#include "reports/PrintAnswer.h"

#include <ctime>

#include "core/IdLists.h"
#include "core/TDM.h"
#include "reports/AnswerSheet.h"
#include "reports/ReportFile.h"

namespace fssreg::reports {

namespace {

// The printed cases; the slot id takes a parenthesised list of medp.id values.
constexpr const char* kPrintSmoSql =
    "select (trim(e.fam)||' '||substring(e.im from 1 for 1)||'.'||substring(e.ot from 1 for 1)||'.') as FIO, "
    "l.name,mt.fnaim,m.data_nl,m.data_ol,trim(m.n_st) as n_st,m.d_st,m.sum_s from enter_smo e "
    "join medp m on e.n_pp=m.n_pp left join medp_t mt on m.type_h=mt.id left join lpu l on m.l_ogrn=l.ogrn "
    "where m.id in @@id@";
// The installation's insurer, for its full name.
constexpr const char* kGetSmoSql = "select * from smo s where s.smo_id=:smo";

// The braces fill AnswerCase in its member order; the field names are the upper-case columns and
// aliases of kPrintSmoSql.
AnswerCase ReadCase(const fb::Query& printSMO) {
  return {printSMO.FieldByName("FIO"),     printSMO.FieldByName("NAME"),    printSMO.FieldByName("FNAIM"),
          printSMO.FieldByName("DATA_NL"), printSMO.FieldByName("DATA_OL"), printSMO.FieldByName("N_ST"),
          printSMO.FieldByName("D_ST"),    printSMO.FieldByName("SUM_S")};
}

}  // namespace

PrintAnswerInput AskPrintAnswer(TDM& dm, std::vector<std::int64_t> ids) {
  PrintAnswerInput input;
  input.templatePath = TemplatePath(dm.GetConfig().ProgramDir(), kAnswerTemplate);
  input.ids = std::move(ids);
  input.outPath = NewReportPath(dm.GetConfig().ReportsDir(), "answer_" + SmoCodeFromTail(dm.GetRunMode()),
                                std::time(nullptr));
  input.open = true;
  return input;
}

WorkflowResult RunPrintAnswer(TDM& dm, Ui& ui, const PrintAnswerInput& input) {
  WorkflowResult result;
  // OpenTemplate records any failure in result, and that result is returned unchanged.
  auto book = OpenTemplate(input.templatePath, result);
  if (!book) return result;
  AnswerSheet sheet(book->Sheet(), input.today);

  fb::Query getSMO(dm.FSS_t_read, kGetSmoSql);
  // The insurer's name is looked up by SmoCode(), while the signatures below use
  // SmoCodeFromTail().
  getSMO.SetParam("smo", dm.GetRunMode().SmoCode());
  getSMO.Open();
  sheet.SetInsurer(getSMO.FieldByName("FNAME"));
  getSMO.Close();

  // The server takes a limited number of values in one list: a long export is read in pieces.
  fb::Query printSMO(dm.FSS_t_read, kPrintSmoSql);
  for (const std::string& list : IdLists(input.ids)) {
    // Each list from IdLists fills the @@id@ slot, so every piece is a separate "m.id in …" query;
    // rows are added piece by piece in the order the server returns them.
    printSMO.SetSlot("id", list);
    for (printSMO.Open(); !printSMO.Eof(); printSMO.Next()) {
      sheet.AddCase(ReadCase(printSMO));
      // Handling events after each row keeps the interface responsive during a long read.
      ui.ProcessEvents();
    }
    printSMO.Close();
  }

  // RecSMO is a shared query of dm, closed first so that it reopens with the new smo_id.
  dm.RecSMO.Close();
  dm.RecSMO.SetParam("smo_id", SmoCodeFromTail(dm.GetRunMode()));
  dm.RecSMO.Open();
  sheet.Finish(dm.RecSMO.FieldByName("HEAD"), dm.RecSMO.FieldByName("BUH"));
  dm.RecSMO.Close();

  // SaveReport's result replaces the one filled by OpenTemplate, and the case count is set on it
  // afterwards.
  result = SaveReport(*book, input.outPath, input.open, ui);
  result.records = sheet.Cases();
  return result;
}

}  // namespace fssreg::reports
