#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Config.h"
#include "core/InsuredRegister.h"
#include "core/RunMode.h"
#include "core/Ui.h"
#include "dbf/DbfTable.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

namespace fssreg {

// The data module: the single owner of the program's connections,
// transactions and the shared datasets of the main window, and of their
// logic (the period filter, the two case details, the print-menu state).
// Workflows set parameters on these objects, open or execute them and read
// the results. Created first, before any window; destroyed last.
//
// Only the user-interface thread touches it. Database errors inside a dataset
// operation reach the caller.
class TDM {
 public:
  TDM();
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  // --- start-up ---
  // Reads FSS.ini of `programDir`, connects the register, opens MONTHS and
  // Tree and, when the register test holds, prepares the insured-persons
  // register tables. On a failure shows the system's message through `ui`
  // and returns false: the program must end and nothing after it runs.
  bool Start(const std::string& programDir, Ui& ui);
  // In SMO mode (the SMO prefix test) checks that the SMO code is an insurer
  // of table smo; when it is not, shows the message, closes the register
  // connection and returns false: the program must end.
  bool CheckSmoCode(Ui& ui);
  // Prepares the three insured-persons register tables (polis, archive,
  // contract) from Options/Polis, leaving them closed; called by Start in
  // TFOMS mode only. An index that cannot be attached is shown through `ui`.
  void PrepareRegisterTables(Ui& ui);

  // The configuration read by Start (std::logic_error before it).
  const Config& GetConfig() const;
  // The run mode (Options/RunMode, "TFOMS" when absent), fixed for the run.
  const RunMode& GetRunMode() const { return runMode_; }

  // --- connections and transactions ---
  fb::Connection dbFSS;         // the register
  fb::Connection stacBase;      // the year's hospital treatment database, connected per year
  fb::Connection polBase;       // the year's polyclinic treatment database, connected per year
  fb::Transaction FSS_t_read;   // read, nowait, rec_version, read_committed: every select on the register
  fb::Transaction FSS_t_write;  // write, nowait, concurrency: every change to the register
  fb::Transaction tr_stac_read;
  fb::Transaction tr_pol_read;

  // --- the treatment databases of a year ---
  // Whether a year without a section in FSS.ini is told to the user (the case search) or passed over
  // in silence (the service matching at an insurer, the answer intake at the fund).
  enum class MissingYearSection { Tell, Silent };
  // Connects stacBase and polBase to the year's hospital and polyclinic databases named by StacDB
  // and PolDB of the section "[year]" of FSS.ini, read afresh on every call. The login is the fixed
  // one of the treatment databases unless the section's User and Password keys give another.
  // Closes whatever the two connections held first; true when both are open. On false, with the
  // message shown through `ui` (title "Ошибка"):
  //  - no section: "В файле настроек отсутствует секция, отвечающая за %s год" when `missing` is
  //    Tell; neither connection is touched;
  //  - the hospital database cannot be opened (or StacDB is empty): "Ошибка подключения к базе: %s"
  //    with StacDB; stacBase is closed, polBase is left as it was;
  //  - the polyclinic database cannot be opened: the same message with PolDB; both are closed.
  // Statements on tr_stac_read and tr_pol_read prepare themselves again on the new connections.
  bool ConnectYear(int year, Ui& ui, MissingYearSection missing);
  // Closes both treatment connections (their read transactions are rolled back).
  void CloseYear();

  // --- shared datasets of the main window ---
  fb::Query Tree;       // the period tree: year nodes (MONTHS null) before their month nodes
  fb::Query MONTHS;     // the month list, all rows fetched
  fb::Query Enter_fss;  // TFOMS persons of the period having at least one case (:years, @@months@)
  fb::Query MedP;       // every case of the current Enter_fss person (:id)
  fb::Query Enter_smo;  // SMO persons having a case in the period (:years, @@months@)
  fb::Query Medp2;      // the SMO cases of the current Enter_smo person in the period; each post committed
  fb::Query type_h;     // kinds of care, the lookup of Medp2's NAIM
  fb::Query findedusl;  // services found for a case (:id)
  fb::Query
      findedusl1;    // the insurer's services found for a case (:id); SELECTED editable, each post committed
  fb::Query SMO_ex;  // the SMO code check (:code)
  fb::Query SMO;     // the insurer list, all rows fetched
  fb::Query RecSMO;  // the installation's insurer requisites (:smo_id); FNAME, HEAD, BUH editable
  fb::Query Enter;   // the reference book's persons of the run mode (@@id@, @@table@) with a short FIO
  fb::Query Medp3;   // every case of the current Enter person (:id)
  fb::Query upMedp;  // marks cases as sent: @@fld_name@ a medp date column, @@npp@ an id list

  // --- the insured-persons register (TFOMS mode) ---
  DbfTable pol;    // polis.dbf, tag polisfioy
  DbfTable arch;   // archive.dbf, tag archive_fio
  DbfTable contr;  // contract.dbf, tag contract
  InsuredRegister insuredRegister{pol, arch, contr};

  // --- period tree ---
  // Makes row `recNo` of Tree current, which runs the period filter. False when out of range.
  bool SelectTreeRow(int recNo);
  // Makes the node of `year` (month empty) or of its `month` current. False when there is none.
  bool SelectPeriod(int year, std::optional<int> month);
  // The period filter: re-opens Enter_fss and Enter_smo for the current Tree
  // row (a year node: the whole year; a month node: that month). Runs at each
  // move of Tree; workflows call it to refresh the lists after a load.
  void TreeAfterScroll();
  // The TFOMS case detail: MedP re-opened for the current Enter_fss person (all their cases).
  void Enter_fssAfterScroll();
  // The SMO case detail: Medp2 re-opened for the current Enter_smo person and the Tree period.
  void Enter_smoAfterScroll();

  // --- the main window's data rules ---
  // The services found for case `caseId` (findedusl re-opened; a null id gives an empty list).
  void OpenFoundServices(const Value& caseId);
  // The insurer's services of case `caseId` for ticking (findedusl1 re-opened).
  void OpenSmoServices(const Value& caseId);
  // Makes the insurer's case `caseId` current in the lists as the window shows it: the period
  // tree on the case's month, Enter_smo on its person, Medp2 on the case. False when the
  // register has no such case of a person of enter_smo (the lists then stay where they were).
  bool GoToSmoCase(std::int64_t caseId);
  // The same for the case of service `serviceId`, then findedusl1 opened on the case's services
  // and moved to that service. False when the list under the case does not show it.
  bool GoToSmoService(std::int64_t serviceId);
  // The menu item "Только подтвержденные ФСС": MedP then lists only the cases
  // FSS confirmed (fss_check=1), for this and every later person.
  void SetConfirmedOnly(bool on);
  bool ConfirmedOnly() const { return confirmedOnly_; }
  // The field that identifies a person of the run mode's list, the key of the
  // marked persons: ID of Enter_fss under the TFOMS test, N_PP of Enter_smo otherwise.
  const char* MarkKeyField() const;
  // The SMO person last clicked in the person list, kept for the service matching.
  struct SmoPerson {
    std::string fam, im, ot, dr;
  };
  // Remembers row `recNo` of Enter_smo (not in TFOMS mode, nor for no row).
  void RememberSmoPerson(int recNo);
  const SmoPerson& CurrentSmoPerson() const { return smoPerson_; }
  // The month list (key, name) of MONTHS, for the month choosers of the dialogs.
  std::vector<std::pair<int, std::string>> MonthList();

  // --- print menu (N7 "Печать всех", N8 "Печать отмеченных") ---
  // Enabled exactly when the person list of the run mode has a row: Enter_fss
  // in TFOMS mode (TFOMS test), Enter_smo otherwise.
  bool PrintMenuEnabled() const { return printMenuEnabled_; }
  // Called with the new state at every data change of the two person lists.
  void SetPrintMenuListener(std::function<void(bool)> listener);
  void Enter_fssDSDataChange();
  void Enter_smoDSDataChange();

  // --- marking what an export wrote ---
  // Sets the medp date column `dateColumn` (fss_upload, smo_upload, oms_upload)
  // to today on the cases `ids`, through upMedp in pieces of at most 1,000 ids,
  // all in one unit of the write transaction that commits once. Raises
  // fb::DbError, with nothing marked, when the database refuses.
  // `beforeCommit`, when given, runs inside the unit after the marks and before
  // the commit, also for no ids: an export gives its file its name there, so
  // that a file is under its name only when its cases are marked, and an error
  // it raises leaves nothing marked.
  void MarkCases(const std::string& dateColumn, const std::vector<std::int64_t>& ids,
                 const std::function<void()>& beforeCommit = {});

  // --- register upkeep ---
  // Recomputes the selectivity the server keeps for every index of the
  // register. The server computes it only when an index is built, and the
  // register's indexes are built on empty tables: until this runs after loads,
  // the period filter reads every case of every period. Commits on the write
  // transaction. Only the lists' speed depends on it: a register that refuses
  // (a read-only file, no rights on a server) is used as it is, and false is returned.
  bool RefreshIndexStatistics();
  // The same, once, for a register whose tables hold rows that no index statistics count yet
  // (filled before loads refreshed them): run at start-up. A register that refuses keeps working.
  void RefreshMissingIndexStatistics();

  // --- reference books ---
  // A new RecSMO row is refused silently: always false, nothing changes.
  bool RecSMONewRecord() { return false; }
  // RecSMO re-opened on the installation's insurer: the last four characters
  // of the trimmed run mode (the SMO code of "SMO_XXXX"). A pending edit is dropped.
  void OpenRecSMO();
  // Enter re-opened on the run mode's persons: enter_fss keyed by id under the
  // TFOMS test, enter_smo keyed by n_pp otherwise, in the statement's order
  // (an earlier sort by title is dropped). Medp3 follows its current row.
  void OpenEnter();
  // The reference book's case detail: Medp3 re-opened for the current Enter person.
  void EnterAfterScroll();

 private:
  // "and <alias>.months=N" for a month node of Tree, empty for a year node.
  std::string TreeMonthsSlot(const char* alias) const;
  void UpdatePrintMenu();
  // Whether the connected database has the register's tables (its month list).
  bool IsRegister();

  std::optional<Config> config_;
  RunMode runMode_;
  bool confirmedOnly_ = false;
  SmoPerson smoPerson_;
  bool printMenuEnabled_ = false;
  std::function<void(bool)> printMenuListener_;
};

}  // namespace fssreg
