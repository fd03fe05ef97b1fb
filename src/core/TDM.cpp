/*
 * Holds the register connection, the two treatment-database connections, their transactions and
 * the queries the windows show, and links the queries as master-detail lists. Start reads FSS.ini,
 * fixes the run mode, opens the register and fetches the months and the period tree. CheckSmoCode
 * must run after Start in SMO mode. The after-scroll callbacks set in the constructor do the
 * linking: a move in the tree reopens both person lists, and a move in a person list reopens that
 * person's cases. Writes go through FSS_t_write, either from queries that commit on post or from
 * MarkCases inside one write unit. ConnectYear and CloseYear open and close the treatment
 * databases of one year on their own.
 */
#include "core/TDM.h"

#include <filesystem>
#include <stdexcept>

#include "core/IdLists.h"
#include "core/RegisterLogin.h"
#include "fb/DbError.h"
#include "fb/WriteUnit.h"
#include "util/MessageFormat.h"

namespace fssreg {

namespace {

constexpr const char* kNoConfigText = "Не найден файл настроек FSS.ini. Приложение будет закрыто";
constexpr const char* kConnectFailedText = "Ошибка подключения.Проверьте правильность путей в файле FSS.ini";
constexpr const char* kRegisterInUseText =
    "Ошибка подключения.База данных регистра занята другой программой. Закройте ту программу и повторите "
    "запуск";
constexpr const char* kUnknownSmoText =
    "Страховая компания с кодом \"%s\" не найдена. \n\rПроверьте правильность заполнения параметра RunMode в "
    "файле Fss.ini";

constexpr const char* kNoYearSectionText = "В файле настроек отсутствует секция, отвечающая за %s год";
constexpr const char* kTreatmentDbText = "Ошибка подключения к базе: %s";

// Every connection gets the fixed register login and the WIN1251 character set; only the register
// connection also sets an empty SQL role.
void SetLogin(fb::Connection& connection, bool withRole) {
  connection.SetParam("user_name", kRegisterUser);
  connection.SetParam("password", kRegisterPassword);
  connection.SetParam("lc_ctype", "WIN1251");
  if (withRole) connection.SetParam("sql_role_name", "");
}

constexpr const char* kNotRegisterText =
    "База данных \"%s\" из параметра FSSDb файла FSS.ini не является базой данных реестра. Приложение будет "
    "закрыто";

void ShowError(Ui& ui, const std::string& text) { ui.Message(MessageIcon::Error, kTitleError, text); }

// Reconnects a treatment connection to `name` with the section's login; false when it cannot be opened.
bool OpenTreatmentDb(fb::Connection& connection, const std::string& name,
                     const Config::TreatmentDbs& section) {
  // The connection is closed and renamed before any check, so a failed or empty name leaves it
  // closed rather than still open on an earlier database.
  connection.Close();
  connection.SetDatabaseName(name);
  // The year section's user and password are used when present; otherwise the fixed register
  // login.
  connection.SetParam("user_name", section.user.value_or(kRegisterUser));
  connection.SetParam("password", section.password.value_or(kRegisterPassword));
  if (name.empty()) return false;  // an empty name would not name a database at all
  try {
    connection.Open();
  } catch (const fb::DbError&) {
    return false;
  }
  return true;
}

}  // namespace

// In the SQL texts, :name is a parameter set with SetParam and @@name@ a slot whose text SetSlot
// puts in. @@months@ receives TreeMonthsSlot's optional month condition, @@id@ and @@table@ choose
// the mode's table in Enter, and @@fld_name@ and @@npp@ receive the date column and the id list in
// upMedp.
TDM::TDM()
    : FSS_t_read(dbFSS, fb::TransactionKind::Read),
      FSS_t_write(dbFSS, fb::TransactionKind::Write),
      tr_stac_read(stacBase, fb::TransactionKind::Read),
      tr_pol_read(polBase, fb::TransactionKind::Read),
      Tree(FSS_t_read,
           "select * from tree t\n"
           "order by t.years desc,t.months asc"),
      MONTHS(FSS_t_read,
             "select * from months \n"
             "order by id"),
      Enter_fss(FSS_t_read,
                "select distinct e.id,e.ss,e.fam,e.im,e.ot,e.dr,c.naim,e.data_ns,e.d_ins from enter_fss e\n"
                " join medp m on m.n_pp=e.id\n"
                " left join cs_type c on c.code=e.kod_t\n"
                "where e.years=:years @@months@\n"
                "order by e.fam,e.im,e.ot,e.dr"),
      MedP(FSS_t_read,
           "select m.id, trim(m.s_pol)||' '||trim(m.n_pol) as snpol,l.name as name_lpu,\n"
           "       mt.naim,m.data_nl,m.data_ol,m.kod_d,m.sum_l,m.sum_s,\n"
           "       s.name as name_smo,fss_check,m.fss_upload,m.smo_upload,\n"
           "       m.n_st,m.d_st,m.lpu_remove from medp m\n"
           " left join lpu l on m.l_ogrn=l.ogrn\n"
           " left join medp_t mt on m.type_h=mt.id\n"
           " left join smo s on m.s_ogrn=s.ogrn\n"
           "where m.n_pp=:id --and m.years=:years @@months@"),
      Enter_smo(FSS_t_read,
                "select distinct e.n_pp,e.fam,e.im,e.ot,e.data_ns,e.d_ins,e.dr from enter_smo e\n"
                " join medp m on m.n_pp=e.n_pp\n"
                "where m.years=:years @@months@\n"
                "order by e.fam,e.im,e.ot,e.dr"),
      Medp2(FSS_t_read,
            "select m.*,l.name as name_lpu from medp m\n"
            " left join lpu l on m.l_ogrn=l.ogrn \n"
            "where m.n_pp=:n_pp and m.years=:years @@months@"),
      type_h(FSS_t_read,
             "SELECT\n"
             "    ID,\n"
             "    NAIM,\n"
             "    FNAIM\n"
             "FROM\n"
             "    MEDP_T "),
      findedusl(
          FSS_t_read,
          "select l.name lpu_name, mt.naim, f.startd, f.finish, f.diag, f.cost, f.cost_tfoms, f.selected "
          "from findeduslug f\n"
          "join lpu l on l.lpu_id=f.lpu_id\n"
          "join medp_t mt on mt.id=f.vidpom\n"
          "where f.medp_id=:id"),
      findedusl1(FSS_t_read,
                 "select f.id, l.name lpu_name, mt.naim, f.startd, f.finish, f.diag, f.cost, f.selected "
                 "from findeduslug f\n"
                 "join lpu l on l.lpu_id=f.lpu_id\n"
                 "join medp_t mt on mt.id=f.vidpom\n"
                 "where f.medp_id=:id"),
      SMO_ex(FSS_t_read,
             "select s.smo_id from smo s\n"
             " where s.smo_id=:code"),
      SMO(FSS_t_read,
          "select smo_id,name,ogrn from smo\n"
          "order by smo_id"),
      RecSMO(FSS_t_read,
             "select s.smo_id,s.fname,s.head,s.buh from smo s\n"
             "where s.smo_id=:smo_id"),
      // A person without a first name or patronymic (null) keeps a name in the list.
      Enter(FSS_t_read,
            "select @@id@ as id,\n"
            "(trim(e.fam)||' '||substring(trim(coalesce(e.im,'')) from 1 for 1)||'.'||"
            "substring(trim(coalesce(e.ot,'')) from 1 for 1)||'.') as FIO,\n"
            "e.dr,e.d_ins,e.data_ns from @@table@ e\n"
            "order by e.fam,e.im,e.ot,e.dr"),
      Medp3(FSS_t_read,
            "select trim(m.s_pol)||' '||trim(m.n_pol) as snpol,l.name as name_lpu,\n"
            "       mt.naim,m.data_nl,m.data_ol,m.kod_d,m.sum_l,m.sum_s,\n"
            "       s.name as name_smo,fss_check,m.fss_upload,m.smo_upload,\n"
            "       m.n_st,m.d_st from medp m\n"
            " left join lpu l on m.l_ogrn=l.ogrn\n"
            " left join medp_t mt on m.type_h=mt.id\n"
            " left join smo s on m.s_ogrn=s.ogrn\n"
            "where m.n_pp=:id\n"
            "order by m.data_ol"),
      upMedp(FSS_t_write,
             "update medp\n"
             " set @@fld_name@=current_date\n"
             "where id in @@npp@") {
  // The logins are set once here; OpenTreatmentDb later replaces the user and password of the
  // treatment connections for each year.
  SetLogin(dbFSS, true);
  SetLogin(stacBase, false);
  SetLogin(polBase, false);

  // Deleting a row of the FSS person list removes it from enter_fss by its old id, through the
  // write transaction.
  Enter_fss.SetUpdateTransaction(FSS_t_write);
  Enter_fss.SetDeleteSql("delete from enter_fss where id=:old_id");

  Medp2.SetUpdateTransaction(FSS_t_write);
  Medp2.SetUpdateSql(
      "update medp set S_POL=:S_POL, N_POL=:N_POL, TYPE_H=:TYPE_H, DATA_NL=:DATA_NL, DATA_OL=:DATA_OL,\n"
      "  KOD_D=:KOD_D, SUM_L=:SUM_L, SUM_S=:SUM_S, N_ST=:N_ST, D_ST=:D_ST, OMS_UPLOAD2=:OMS_UPLOAD2,\n"
      "  OMS_UPLOAD=:OMS_UPLOAD, LPU_REMOVE=:LPU_REMOVE\n"
      "where ID=:OLD_ID");
  // Each posted edit of a case commits at once. The service selection and the SMO record below do
  // the same.
  Medp2.SetCommitOnPost(true);

  findedusl1.SetUpdateTransaction(FSS_t_write);
  findedusl1.SetUpdateSql("update findeduslug f set f.selected=:selected where f.id=:old_id");
  findedusl1.SetCommitOnPost(true);

  RecSMO.SetUpdateTransaction(FSS_t_write);
  RecSMO.SetUpdateSql("update smo set FNAME=:FNAME, HEAD=:HEAD, BUH=:BUH where SMO_ID=:OLD_SMO_ID");
  RecSMO.SetCommitOnPost(true);

  // The FSS and SMO person lists also refresh the print menu on each move, each only in its own
  // run mode.
  Tree.SetAfterScroll([this] { TreeAfterScroll(); });
  Enter_fss.SetAfterScroll([this] {
    Enter_fssAfterScroll();
    Enter_fssDSDataChange();
  });
  Enter_smo.SetAfterScroll([this] {
    Enter_smoAfterScroll();
    Enter_smoDSDataChange();
  });
  Enter.SetAfterScroll([this] { EnterAfterScroll(); });
}

TDM::~TDM() = default;

const Config& TDM::GetConfig() const {
  // Valid only after Start has read FSS.ini; earlier calls raise logic_error.
  if (!config_) throw std::logic_error("the configuration is read at start-up");
  return *config_;
}

bool TDM::Start(const std::string& programDir, Ui& ui) {
  const std::string path = Config::PathIn(programDir);
  std::error_code ec;
  // The error_code form makes a filesystem failure count as a missing file instead of throwing.
  if (!std::filesystem::exists(path, ec)) {
    ShowError(ui, kNoConfigText);
    return false;
  }
  try {
    config_.emplace(path);
  } catch (const ConfigError& e) {
    ShowError(ui, std::string("Файл настроек FSS.ini не удалось прочитать (") + e.what() +
                      "). Приложение будет закрыто");
    return false;
  }
  // The run mode is fixed here, from Options/RunMode, for the rest of the run.
  runMode_ = RunMode(config_->RunModeText());

  // An already open register connection is closed first, so the new name applies to a fresh
  // connection.
  if (dbFSS.IsOpen()) dbFSS.Close();
  dbFSS.SetDatabaseName(config_->FssDb());
  try {
    // An empty name would not name a database at all.
    if (config_->FssDb().empty()) throw fb::DbError("no database name");
    dbFSS.Open();
  } catch (const fb::DbError& e) {
    // A program whose engine holds the file for itself is no fault of the paths.
    ShowError(ui, e.HasCode(fb::kDatabaseHeldElsewhere) ? kRegisterInUseText : kConnectFailedText);
    return false;
  } catch (const std::exception&) {
    // Failures other than database errors are also reported as a problem with the FSS.ini paths.
    ShowError(ui, kConnectFailedText);
    return false;
  }

  try {
    MONTHS.Open();
    MONTHS.FetchAll();
    // A register (it has its months) that holds rows nobody counted yet is counted
    // before the tree runs the period filter.
    RefreshMissingIndexStatistics();
    Tree.Open();
    Tree.FetchAll();
  } catch (const std::exception& e) {
    // The program ends: a database that is no register says so, any other failure with its own text.
    ShowError(ui, IsRegister() ? std::string(e.what()) : FormatMessage(kNotRegisterText, {config_->FssDb()}));
    // Start-up fails with the register closed again.
    dbFSS.Close();
    return false;
  }

  // The insured-persons tables are prepared only when the configuration asks for the register
  // test; Prepare shows its own failure, and start-up goes on either way.
  if (config_->RegisterTest()) PrepareRegisterTables(ui);
  return true;
}

// A register is recognised by its MONTHS table in the system catalogue, so an empty table still
// counts. A failing catalogue query answers true, so the caller shows the database's own error
// instead of the not-a-register text.
bool TDM::IsRegister() {
  try {
    fb::Query months(FSS_t_read, "select 1 from rdb$relations where rdb$relation_name='MONTHS'");
    months.Open();
    return !months.IsEmpty();
  } catch (const fb::DbError&) {
    return true;  // the database cannot even say: its own error is the better message
  }
}

void TDM::PrepareRegisterTables(Ui& ui) { insuredRegister.Prepare(GetConfig().Polis(), ui); }

bool TDM::CheckSmoCode(Ui& ui) {
  // Only an SMO-prefixed run mode is checked; TFOMS and any other mode pass.
  if (!runMode_.IsSmoPrefix()) return true;
  const std::string& code = runMode_.SmoCode();
  bool found = false;
  try {
    SMO_ex.Close();
    // The code is characters 5 to 8 of the run mode, for example "2778" from "SMO_2778"; it must
    // be an existing smo_id.
    SMO_ex.SetParam("code", code);
    SMO_ex.Open();
    found = !SMO_ex.IsEmpty();
  } catch (const std::exception& e) {
    ShowError(ui, e.what());
    // Every failure here closes the register, so the program ends without an open register
    // connection.
    dbFSS.Close();
    return false;
  }
  if (!found) {
    SMO_ex.Close();
    ShowError(ui, FormatMessage(kUnknownSmoText, {code}));
    dbFSS.Close();
    return false;
  }
  SMO_ex.Close();
  return true;
}

bool TDM::ConnectYear(int year, Ui& ui, MissingYearSection missing) {
  // With no section for the year the call returns false, and shows a message only when the caller
  // asks for one with Tell.
  const std::optional<Config::TreatmentDbs> section = GetConfig().TreatmentDatabases(year);
  if (!section) {
    if (missing == MissingYearSection::Tell)
      ShowError(ui, FormatMessage(kNoYearSectionText, {std::to_string(year)}));
    return false;
  }
  if (!OpenTreatmentDb(stacBase, section->stacDb, *section)) {
    ShowError(ui, FormatMessage(kTreatmentDbText, {section->stacDb}));
    return false;
  }
  if (!OpenTreatmentDb(polBase, section->polDb, *section)) {
    // The stationary database is closed again when the second one fails, so either both are open
    // or neither is.
    stacBase.Close();
    ShowError(ui, FormatMessage(kTreatmentDbText, {section->polDb}));
    return false;
  }
  return true;
}

void TDM::CloseYear() {
  stacBase.Close();
  polBase.Close();
}

bool TDM::SelectTreeRow(int recNo) {
  // A closed tree or a row out of range leaves the current selection unchanged.
  if (!Tree.IsOpen() || recNo < 0 || recNo >= Tree.RecordCount()) return false;
  Tree.MoveTo(recNo);
  return true;
}

bool TDM::SelectPeriod(int year, std::optional<int> month) {
  if (!Tree.IsOpen()) return false;
  const int years = Tree.FieldIndex("YEARS");
  const int months = Tree.FieldIndex("MONTHS");
  for (int i = 0; i < Tree.RecordCount(); ++i) {
    const Value& y = Tree.Cell(i, years);
    const Value& m = Tree.Cell(i, months);
    if (y.IsNull() || y.AsInt() != year) continue;
    // A given month matches only a row with that month. No month matches only the year's own row,
    // whose MONTHS is null. The first match in tree order is selected.
    if (month ? (!m.IsNull() && m.AsInt() == *month) : m.IsNull()) return SelectTreeRow(i);
  }
  return false;
}

std::string TDM::TreeMonthsSlot(const char* alias) const {
  const Value& months = Tree.FieldByName("MONTHS");
  if (months.IsNull()) return "";
  // Month 3 with alias "m" gives "and m.months=3"; a year node gives an empty text, so the list
  // covers the whole year.
  return std::string("and ") + alias + ".months=" + std::to_string(months.AsInt());
}

void TDM::TreeAfterScroll() {
  const Value years = Tree.FieldByName("YEARS");

  Enter_fss.Close();
  Enter_fss.SetParam("years", years);
  // Enter_fss filters on the person's months (alias e), Enter_smo below on the case's months
  // (alias m).
  Enter_fss.SetSlot("months", TreeMonthsSlot("e"));
  // The rows come as the list asks for them: the first screen need not wait for the last row.
  Enter_fss.Open();
  // With no person in the list there are no cases to show, so the case list is closed; Medp2 below
  // likewise.
  if (Enter_fss.IsEmpty()) MedP.Close();

  Enter_smo.Close();
  Enter_smo.SetParam("years", years);
  Enter_smo.SetSlot("months", TreeMonthsSlot("m"));
  Enter_smo.Open();
  if (Enter_smo.IsEmpty()) Medp2.Close();
  UpdatePrintMenu();
}

void TDM::MarkCases(const std::string& dateColumn, const std::vector<std::int64_t>& ids,
                    const std::function<void()>& beforeCommit) {
  // With no ids no write unit is opened, but beforeCommit still runs, so the caller's step happens
  // in every case.
  if (ids.empty()) {
    if (beforeCommit) beforeCommit();
    return;
  }
  // The updates and the caller's step run in one write unit and are committed together by the
  // Commit at the end.
  fb::WriteUnit unit(FSS_t_write, fb::PendingWork::Commit);
  upMedp.SetSlot("fld_name", dateColumn);
  // Each text from IdLists goes into the @@npp@ slot and is executed in turn; the @@fld_name@
  // column of those cases is set to current_date.
  for (const std::string& idList : IdLists(ids)) {
    upMedp.SetSlot("npp", idList);
    upMedp.Execute();
  }
  if (beforeCommit) beforeCommit();
  unit.Commit();
}

bool TDM::RefreshIndexStatistics() {
  try {
    // Recomputes the statistics of every active user index in one write unit; any database error
    // returns false, and the statements are then not re-planned.
    fb::WriteUnit unit(FSS_t_write, fb::PendingWork::Commit);
    fb::Query indexes(FSS_t_write,
                      "select trim(rdb$index_name) from rdb$indices\n"
                      "where coalesce(rdb$system_flag, 0)=0 and coalesce(rdb$index_inactive, 0)=0");
    indexes.Open();
    for (int i = 0; i < indexes.RecordCount(); ++i) {
      fb::Query statistics(FSS_t_write, "set statistics index \"" + indexes.Cell(i, 0).AsText() + "\"");
      statistics.Execute();
    }
    indexes.Close();
    unit.Commit();
  } catch (const fb::DbError&) {
    return false;
  }
  // A statement keeps the plan it was prepared with: the lists plan again with the new figures.
  dbFSS.ReplanStatements();
  return true;
}

void TDM::RefreshMissingIndexStatistics() {
  try {
    // Lists the tables with an active user index that has no statistics yet. The first such table
    // that holds a row starts one full refresh of all indexes, and the scan then stops.
    fb::Query tables(FSS_t_read,
                     "select distinct trim(rdb$relation_name) from rdb$indices\n"
                     "where coalesce(rdb$system_flag, 0)=0 and coalesce(rdb$index_inactive, 0)=0\n"
                     "  and coalesce(rdb$statistics, 0)=0");
    tables.Open();
    for (int i = 0; i < tables.RecordCount(); ++i) {
      fb::Query anyRow(FSS_t_read, "select first 1 1 from \"" + tables.Cell(i, 0).AsText() + "\"");
      anyRow.Open();
      if (!anyRow.IsEmpty()) {
        RefreshIndexStatistics();
        return;
      }
    }
  } catch (const fb::DbError&) {
    // Only the lists' speed depends on it: a register that refuses (a read-only file, a
    // database that is no register) is used as it is, and start-up goes on to judge it.
  }
}

void TDM::Enter_fssAfterScroll() {
  // The case list follows the current FSS person by its ID; the confirmed-only filter is set again
  // after each reopening.
  MedP.Close();
  MedP.SetParam("id", Enter_fss.FieldByName("ID"));
  MedP.Open();
  if (confirmedOnly_) MedP.SetFilterText("fss_check=1");
}

void TDM::SetConfirmedOnly(bool on) {
  confirmedOnly_ = on;
  // While the case list is closed only the flag changes; Enter_fssAfterScroll applies it at the
  // next opening. Switching off clears only a filter that is actually set.
  if (!MedP.IsOpen()) return;
  if (on)
    MedP.SetFilterText("fss_check=1");
  else if (MedP.IsFiltered())
    MedP.ClearFilter();
}

void TDM::OpenFoundServices(const Value& caseId) {
  findedusl.Close();
  findedusl.SetParam("id", caseId);
  findedusl.Open();
}

void TDM::OpenSmoServices(const Value& caseId) {
  findedusl1.Close();
  findedusl1.SetParam("id", caseId);
  findedusl1.Open();
}

bool TDM::GoToSmoCase(std::int64_t caseId) {
  // Looks up the case's person, year and month; only cases of persons in enter_smo are found.
  fb::Query where(FSS_t_read,
                  "select m.n_pp, m.years, m.months from medp m\n"
                  " join enter_smo e on e.n_pp=m.n_pp\n"
                  "where m.id=:id");
  where.SetParam("id", caseId);
  where.Open();
  if (where.IsEmpty()) return false;
  const Value& months = where.FieldByName("MONTHS");
  const std::optional<int> month = months.IsNull() ? std::nullopt : std::optional<int>(months.AsInt());
  // A case whose month has no node of its own is reached through its year.
  if (!SelectPeriod(static_cast<int>(where.FieldByName("YEARS").AsInt()), month) &&
      !SelectPeriod(static_cast<int>(where.FieldByName("YEARS").AsInt()), std::nullopt))
    return false;
  // Scans the list's rows for the first one whose field equals the key; a null field never
  // matches.
  auto moveTo = [](fb::Query& list, const char* field, std::int64_t key) {
    for (int r = 0; r < list.RecordCount(); ++r)
      if (!list.Cell(r, list.FieldIndex(field)).IsNull() &&
          list.Cell(r, list.FieldIndex(field)).AsInt() == key) {
        list.MoveTo(r);
        return true;
      }
    return false;
  };
  // Moving to the person reopens Medp2 for that person through Enter_smo's scroll callback, so the
  // case is then searched among that person's cases.
  return moveTo(Enter_smo, "N_PP", where.FieldByName("N_PP").AsInt()) && moveTo(Medp2, "ID", caseId);
}

bool TDM::GoToSmoService(std::int64_t serviceId) {
  fb::Query service(FSS_t_read, "select f.medp_id from findeduslug f where f.id=:id");
  service.SetParam("id", serviceId);
  service.Open();
  // A missing service, a service without a case, or a case that cannot be reached returns false
  // before the service list is opened.
  if (service.IsEmpty() || service.FieldAt(0).IsNull() || !GoToSmoCase(service.FieldAt(0).AsInt()))
    return false;
  // The service list is opened for that case, and the service is then selected by its ID.
  OpenSmoServices(service.FieldAt(0));
  const int id = findedusl1.FieldIndex("ID");
  for (int r = 0; r < findedusl1.RecordCount(); ++r)
    if (findedusl1.Cell(r, id).AsInt() == serviceId) {
      findedusl1.MoveTo(r);
      return true;
    }
  return false;
}

// The key of a marked person is the enter_fss ID in TFOMS mode and the enter_smo N_PP otherwise,
// matching the list each mode shows.
const char* TDM::MarkKeyField() const { return runMode_.IsTfoms() ? "ID" : "N_PP"; }

void TDM::RememberSmoPerson(int recNo) {
  // Ignored in TFOMS mode and for rows outside the fetched range; the remembered SMO person then
  // stays as it was.
  if (runMode_.IsTfoms() || recNo < 0 || !Enter_smo.IsOpen() || recNo >= Enter_smo.FetchedCount()) return;
  auto text = [&](const char* field) { return Enter_smo.Cell(recNo, Enter_smo.FieldIndex(field)).AsText(); };
  smoPerson_ = {text("FAM"), text("IM"), text("OT"), text("DR")};
}

std::vector<std::pair<int, std::string>> TDM::MonthList() {
  std::vector<std::pair<int, std::string>> list;
  // Empty while the months table is not open, as before Start.
  if (!MONTHS.IsOpen()) return list;
  const int id = MONTHS.FieldIndex("ID"), name = MONTHS.FieldIndex("NAME");
  for (int r = 0; r < MONTHS.RecordCount(); ++r)
    list.emplace_back(static_cast<int>(MONTHS.Cell(r, id).AsInt()), MONTHS.Cell(r, name).AsText());
  return list;
}

void TDM::Enter_smoAfterScroll() {
  Medp2.Close();
  Medp2.SetParam("n_pp", Enter_smo.FieldByName("N_PP"));
  // Medp2 follows both the person and the tree's period, with the same year and month as
  // Enter_smo.
  Medp2.SetParam("years", Tree.FieldByName("YEARS"));
  Medp2.SetSlot("months", TreeMonthsSlot("m"));
  Medp2.Open();
}

void TDM::OpenRecSMO() {
  RecSMO.Close();
  // The SMO record is found by the last four characters of the trimmed run mode.
  RecSMO.SetParam("smo_id", SmoCodeFromTail(runMode_));
  RecSMO.Open();
}

void TDM::OpenEnter() {
  const bool tfoms = runMode_.IsTfoms();
  Enter.Close();
  // Each opening lists the persons as the statement orders them.
  Enter.ClearSort();
  Medp3.ClearSort();
  // One statement serves both modes: TFOMS lists enter_fss by id, SMO lists enter_smo by n_pp,
  // both under the column ID that EnterAfterScroll reads.
  Enter.SetSlot("id", tfoms ? "e.id" : "e.n_pp");
  Enter.SetSlot("table", tfoms ? "enter_fss" : "enter_smo");
  Enter.Open();
  if (Enter.IsEmpty()) Medp3.Close();
}

void TDM::EnterAfterScroll() {
  Medp3.Close();
  // Medp3 has no period condition: it shows every case of the person, ordered by data_ol.
  Medp3.SetParam("id", Enter.FieldByName("ID"));
  Medp3.Open();
}

void TDM::SetPrintMenuListener(std::function<void(bool)> listener) {
  printMenuListener_ = std::move(listener);
  // A new listener hears the current state at once, without waiting for the next list change.
  if (printMenuListener_) printMenuListener_(printMenuEnabled_);
}

void TDM::Enter_fssDSDataChange() {
  // Each person list drives the print menu only in its own run mode.
  if (runMode_.IsTfoms()) UpdatePrintMenu();
}

void TDM::Enter_smoDSDataChange() {
  if (!runMode_.IsTfoms()) UpdatePrintMenu();
}

void TDM::UpdatePrintMenu() {
  const fb::Query& list = runMode_.IsTfoms() ? Enter_fss : Enter_smo;
  // The menu is enabled while the person list of the current mode is open and has at least one
  // row.
  printMenuEnabled_ = list.IsOpen() && !list.IsEmpty();
  if (printMenuListener_) printMenuListener_(printMenuEnabled_);
}

}  // namespace fssreg
