#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "fb/Query.h"
#include "util/Date.h"
#include "util/Decimal.h"

namespace fssreg {

class TDM;
class Ui;

// getFIO: the person and the provider of a case of the fund's register.
inline constexpr const char* kGetFioSql =
    "select e.fam,e.im,e.ot,e.dr,l.lpu_id,m.l_ogrn from medp m\n"
    " join enter_fss e on m.n_pp=e.id\n"
    " join lpu l on m.l_ogrn=l.ogrn\n"
    "where m.id=:id";

// findStac: the cost of a stay with exactly these days, person, provider, kind of care and diagnosis
// (hospital database).
inline constexpr const char* kFindStacSql =
    "select m.ocncost from reports r\n"
    " join hosprec s on s.repn=r.repn\n"
    " join mtl m on m.id_ill=s.id_ill\n"
    "where r.tip_stac=:ts and r.lpu=:lpu and r.see1=1 and r.see2=1 and\n"
    "      m.startd=:in_stac and m.finish=:out_stac and s.family=:fam and\n"
    "      s.name=:name and s.father=:fath and s.dr=:dr and m.stac_diag=:diag";

// findPol: the cost of an accepted record with exactly these days, person and provider (polyclinic
// database).
inline constexpr const char* kFindPolSql =
    "select s.summ from report r\n"
    " join stattalon s on r.id_report=s.id_report\n"
    "where r.lpu_ogrn=:l_ogrn and r.economstate=4 and\n"
    "      s.fam=:fam and s.im=:im and s.ot=:ot and s.dr=:dr and\n"
    "      s.d_za=:d_za and s.d_p_usl=:d_p_usl\n"
    " ";

// The kind of care of polyclinic services; every other kind is hospital care.
inline constexpr int kPolyclinicCare = 5;

// One record of an insurer's answer service file, as the intake reads it.
struct AnswerService {
  std::int64_t nId = 0;  // the fund's case number (medp.id)
  int vidpom = 0;        // the kind of care
  Date startd, finish;   // first and last day; day zero when the file has none
  std::string diag;      // as the file spells it
  Decimal cost;          // the insurer's cost, four decimals
  int lpuId = 0;
  int selected = 0;

  // The record the insurer writes for a case without a marked service: both days are day zero.
  bool IsPlaceholder() const { return startd == Date::Zero() && finish == Date::Zero(); }
};

// Looks services of an answer up in the fund's own treatment databases: a
// service is searched in the year of its last day and, while not found, in
// each following year that FSS.ini has a section for; the first year without
// one ends the search. The year's databases are connected through
// TDM::ConnectYear (without the missing-section message) only when the year
// differs from the one connected last; they stay connected when the search
// ends. A case's person and provider are read once (getFIO).
class AnswerServiceSearch {
 public:
  AnswerServiceSearch(TDM& dm, Ui& ui);

  enum class Verdict {
    Found,
    NotFound,         // no searched year holds it, or no year could be searched at all
    YearUnavailable,  // a year's databases could not be connected; the connection has said why
  };
  struct Lookup {
    Verdict verdict = Verdict::NotFound;
    Decimal fundCost{0, 4};  // the cost of the first row found, four decimals; 0 when not found
  };

  // The fund's verdict on one service. Raises fb::DbError when a statement fails.
  Lookup Find(const AnswerService& service);

 private:
  // The case's person and provider; fam, im, ot trimmed.
  struct CasePerson {
    std::string fam, im, ot;
    Date dr;  // day zero when the register has none
    std::int64_t lpuId = 0;
    std::string lOgrn;
  };
  bool HasSection(int year);
  bool Connect(int year);
  const CasePerson* Person(std::int64_t caseId);
  std::optional<Decimal> Stay(const CasePerson& person, const AnswerService& service);
  std::optional<Decimal> Record(const CasePerson& person, const AnswerService& service);

  TDM& dm_;
  Ui& ui_;
  fb::Query getFio_, findStac_, findPol_;
  int connectedYear_ = 0;  // 0: none connected by this search yet
  std::map<int, bool> sections_;
  std::unordered_map<std::int64_t, std::optional<CasePerson>> persons_;
};

}  // namespace fssreg
