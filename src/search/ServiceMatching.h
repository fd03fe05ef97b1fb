#pragma once
#include <cstdint>

#include "util/Date.h"

namespace fssreg {

class TDM;
class Ui;

// findPol1: the person's accepted polyclinic records at the case's provider within its period.
// The database's names are compared upper-cased with the register's as they are.
inline constexpr const char* kFindPol1Sql =
    "select r.lpu_ogrn, s.d_os, s.d_za, s.d_p_usl, s.summ from report r\n"
    " join stattalon s on r.id_report=s.id_report\n"
    "where r.lpu_ogrn=:l_ogrn and r.economstate=4 and\n"
    "      upper(s.fam)=:fam and upper(s.im)=:im and upper(s.ot)=:ot and s.dr=:dr and\n"
    "      s.d_za>=:d_za and ((s.d_p_usl<=:d_p_usl) or (cast('01.01.1900' as date)>:d_p_usl)) and :flag=1";

// findStac1: the person's paid and twice checked stays at the case's provider begun within its
// period or after it. The names are compared exactly.
inline constexpr const char* kFindStac1Sql =
    "select r.lpu, r.tip_stac, m.startd, m.finish, m.stac_diag, (m.ocncost-m.onech_cost) trp from reports r\n"
    " join hosprec s on s.repn=r.repn\n"
    " join mtl m on m.id_ill=s.id_ill\n"
    " join lpu l on l.id=r.lpu\n"
    "where l.ogph=:l_ogrn and r.see1=1 and r.see2=1 and\n"
    "      m.startd>=:in_stac and ((m.finish<=:out_stac) or (m.startd>:out_stac)) and s.family=:fam and\n"
    "      s.name=:name and s.father=:fath and s.dr=:dr and r.oplat=1 and m.oplat=r.oplat and :flag=1";

// The service matching of an insurer's copy: for the case on screen (the current row of Medp2,
// its person the current row of Enter_smo) the polyclinic records and hospital stays of the same
// person at the same provider within the case's treatment period are looked up in the insurer's
// treatment databases of every year the case touches and recorded under the case through
// FIND_SMOUSL; the user ticks those that belong to the case (findedusl1), each tick saved at once.
//
// One object serves the whole program run (its memory of the last case lives as long); it hooks
// the case list Medp2 while it lives: clearing OMS_UPLOAD2 clears OMS_UPLOAD and makes the next
// save ask "Вы действительно хотите снять флаг выгрузки?" (No keeps the row unsaved, in editing),
// and a saved case is matched again (the memory rule skips it unless its period changed).
// Only the user-interface thread uses it.
class ServiceMatching {
 public:
  ServiceMatching(TDM& dm, Ui& ui);
  ~ServiceMatching();
  ServiceMatching(const ServiceMatching&) = delete;
  ServiceMatching& operator=(const ServiceMatching&) = delete;

  // The years a case is searched in: from the year of its first day to the year of its last day
  // (raised to the first when smaller), one more when the last day is in November or December.
  // An absent day counts as 30.12.1899.
  struct Years {
    int first, last;
  };
  static Years YearsOf(Date dataNl, Date dataOl);

  // Matches the current case, unless it is the case matched or clicked last with the same first
  // and last day (then nothing happens and false is returned). Each year's services are
  // committed when the year is done; a year without a section of FSS.ini is passed over in
  // silence, one whose databases cannot be opened after its message. Raises fb::DbError when a
  // query or FIND_SMOUSL fails: the years finished stay committed, the failed year's services
  // are dropped and the case will be searched again.
  bool Match();

  // --- the case grid and its detail panel ---
  // The panel of the current case opens: a case other than the last one is matched first; then
  // findedusl1 lists the case's services.
  void DetailShown();
  // The panel was closed: the next click on a case re-reads the case list.
  void DetailClosed();
  // A cell of the current case was clicked: it becomes the last case with its period (so that
  // opening its panel lists what is recorded without searching again). True when the case list
  // Medp2 was re-read because a panel was closed before (its first row is then current).
  bool CaseClicked();
  // A cell of the service list was clicked: the current service's SELECTED is saved at once.
  void SaveTick();

 private:
  void OnFieldChanged(const std::string& field);
  bool BeforePost();
  void AfterPost();
  void MatchYear(int year);

  TDM& dm_;
  Ui& ui_;
  // The matching memory.
  std::int64_t lastCase_ = 0;
  Date lastFirstDay_, lastLastDay_;
  bool panelClosed_ = false;
  bool confirmUnmark_ = false;
};

}  // namespace fssreg
