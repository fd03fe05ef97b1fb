/*
 * Builds the list of inconsistent register records. AskCheckRecords turns the period dialog's
 * dates into an input with the template and output paths. RunCheckRecords runs check_oms over that
 * range, adds each row to the template's sheet and saves the workbook.
 */
#include "tfoms/CheckRecords.h"

#include "core/TDM.h"
#include "reports/InconsistentRecordsSheet.h"
#include "reports/ReportFile.h"

namespace fssreg {

namespace {

constexpr const char* kClean = "Некорректных записей в реестре не обнаружено";

constexpr const char* kCheckOmsSql =
    "select * from check_oms (?dbeg,?dend) ch order by ch.err_type,ch.smo_name,ch.fio,ch.years,ch.mon_num,"
    "ch.data_ol";

// Columns are read by name, so the query's column order does not matter, but their order here must
// follow InconsistentRecord's fields.
reports::InconsistentRecord ReadRecord(const fb::Query& checkOMS) {
  return {checkOMS.FieldByName("ERR_TYPE"), checkOMS.FieldByName("SMO_NAME"), checkOMS.FieldByName("FIO"),
          checkOMS.FieldByName("LPU_NAME"), checkOMS.FieldByName("TYPE_H"),   checkOMS.FieldByName("DATA_NL"),
          checkOMS.FieldByName("DATA_OL"),  checkOMS.FieldByName("KOD_D"),    checkOMS.FieldByName("SUMM")};
}

}  // namespace

std::optional<CheckRecordsInput> AskCheckRecords(TDM& dm, Ui& ui) {
  std::string from, to;
  ui.EditPeriod(from, to);  // the check runs whichever way the dialog was closed
  const auto dfom = Date::ParseDmy(from);
  const auto dto = Date::ParseDmy(to);
  // If either date fails to parse, nothing is returned and no check runs.
  if (!dfom || !dto) return std::nullopt;
  CheckRecordsInput input;
  input.from = *dfom;
  input.to = *dto;
  input.templatePath = reports::TemplatePath(dm.GetConfig().ProgramDir(), kInconsistentRecordsTemplate);
  // The time is taken once, so the sheet's heading and the file name show the same moment.
  input.moment = std::time(nullptr);
  input.outPath = reports::NewReportPath(dm.GetConfig().ReportsDir(), "check_records", input.moment);
  input.open = true;
  return input;
}

WorkflowResult RunCheckRecords(TDM& dm, Ui& ui, const CheckRecordsInput& input) {
  fb::Query checkOMS(dm.FSS_t_read, kCheckOmsSql);
  checkOMS.SetParam("dbeg", input.from);
  checkOMS.SetParam("dend", input.to);
  checkOMS.Open();
  // Returns before the template is opened, so an empty check makes no workbook.
  if (checkOMS.IsEmpty()) return WorkflowResult::Done(kClean);

  WorkflowResult result;
  auto book = reports::OpenTemplate(input.templatePath, result);
  // When the template cannot be used, OpenTemplate has already put its message in result.
  if (!book) return result;
  reports::InconsistentRecordsSheet sheet(book->Sheet());
  sheet.SetHeading(input.moment, input.from, input.to);
  for (; !checkOMS.Eof(); checkOMS.Next()) sheet.AddRecord(ReadRecord(checkOMS));
  checkOMS.Close();
  sheet.Finish();
  result = reports::SaveReport(*book, input.outPath, input.open, ui);
  // Set after SaveReport because its return value replaces the whole result.
  result.records = sheet.Records();
  return result;
}

}  // namespace fssreg
