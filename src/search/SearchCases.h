#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;
class Ui;

// The case search: every registered person's hospital stays and polyclinic
// records of a year's treatment databases that began on or after the person's
// accident become cases of the register. The command of the TFOMS page's
// button btSearch and of `fssreg-cli search-cases`.

// The years the year dialog offers.
inline constexpr int kFirstSearchYear = 2009;
inline constexpr int kLastSearchYear = 3000;

// Enter_fss_search: every person of the register, whatever the period on screen.
inline constexpr const char* kEnterFssSearchSql = "select * from enter_fss e";

// shStac: the paid and twice checked stays of a person from the accident on (hospital database).
inline constexpr const char* kShStacSql =
    "select s.seria,s.number,r.lpu,r.tip_stac,m.startd,m.finish,\n"
    "       m.stac_diag,m.ocncost,s.polis,s.date_n,\n"
    "       extract(month from r.date_beg) as mon,\n"
    "       extract(year from r.date_beg) as yr from hosprec s\n"
    "  join mtl m on m.id_ill=s.id_ill\n"
    "  join reports r on s.repn=r.repn\n"
    "where s.family=upper(trim(:family)) and s.name=upper(trim(:name)) and \n"
    "      s.father=upper(trim(:father)) and s.dr=:dr and m.startd>=:startd \n"
    "      and m.oplat=1 and r.see1=1 and r.see2=1";

// shPol: the accepted records of a person from the accident on (polyclinic database).
inline constexpr const char* kShPolSql =
    "select s.sn_pol,r.lpu_ogrn,s.d_za,s.d_p_usl,s.d_os,s.summ,s.company,rg.d_na,\n"
    "       extract(month from r.startdate) as mon,\n"
    "       extract(year from r.startdate) as yr from stattalon s\n"
    " join report r on s.id_report=r.id_report\n"
    " left join registrat rg on rg.id_stattalon=s.id_stattalon\n"
    "where s.fam=:fam and\n"
    "      s.im=:im and\n"
    "      s.ot=:ot and\n"
    "      s.dr=:dr and s.d_za>=:d_ns and r.economstate=4";

// The register procedures that record a found stay or record as a case.
inline constexpr const char* kLoadMedpStacSql =
    "EXECUTE PROCEDURE LOAD_MEDP_STAC (?N_PP, ?S_POL, ?N_POL, ?LPU, ?TYPE_H, ?DATA_NL, ?DATA_OL, ?KOD_D, "
    "?SUM_L, ?POLIS, ?DATE_N, ?MONTHS, ?YEARS)";
inline constexpr const char* kLoadMedpPolSql =
    "EXECUTE PROCEDURE LOAD_MEDP_POL (?N_PP, ?S_POL, ?N_POL, ?LPU_OGRN, ?DATA_NL, ?DATA_OL, ?KOD_D, "
    "?SUM_L, ?POLIS, ?DATE_N, ?MONTHS, ?YEARS)";

struct SearchCasesInput {
  int year = 0;  // selects the pair of treatment databases; kFirstSearchYear..kLastSearchYear
};

// What a search found: `records` counts the cases it recorded anew, `persons` the persons searched.
struct SearchCasesResult : WorkflowResult {
  std::int64_t persons = 0;
};

// The year dialog, preset with the year of the period tree's current row (the
// current year when the tree has none). nullopt when it was not closed with OK.
std::optional<SearchCasesInput> AskSearchCases(TDM& dm, Ui& ui);

// Connects the year's treatment databases (the missing-section message on);
// when that fails the messages have been shown and the result is Refused
// without a message of its own, nothing searched. Otherwise every person of
// the register is looked up in both databases, with the tool panel disabled and
// the progress gauge moving person by person, and each record found goes to
// LOAD_MEDP_STAC or LOAD_MEDP_POL, all in one unit of the write transaction:
// Done (no message: the lists show the result) when it commits; Failed with the
// database's text, nothing of the search kept, when a treatment query or a
// register procedure fails. Both treatment connections are closed however it
// ends; on success the period filter runs again.
SearchCasesResult RunSearchCases(TDM& dm, Ui& ui, const SearchCasesInput& input);

// The policy of a polyclinic record, written as series and number in one text.
struct PolicyParts {
  std::string series, number;
};
// The trimmed text cut at its first blank: "АБ 12 34" gives "АБ" and "12 34";
// without a blank the series is empty and the number is the whole text.
PolicyParts SplitPolicy(std::string_view snPol);

}  // namespace fssreg
