#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;
class Ui;

// Taking in an insurer's answer at the fund: the answer case file
// opl_XXXX_MMYY.dbf (one record per case) and its answer service file
// OplUsl_XXXX_MMYY.dbf beside it (one record per service the insurer marked,
// or one placeholder record for a case without any). Every service is looked
// up again in the fund's own treatment databases (AnswerServiceSearch) and
// stored in findeduslug with the insurer's and the fund's cost; every case
// with a stored service goes to LOAD_SMOANSW; then each such case's sum_l
// becomes the sum of the fund's costs of its marked services. The command of
// the TFOMS page's button RzBitBtn5 and of `fssreg-cli load-answer`.

// findeduslug rows of the case with the same first and last day (the person in either person table).
inline constexpr const char* kQFUslSql =
    "select f.id, f.startd, f.finish, f.medp_id from findeduslug f\n"
    "join medp m on m.id=f.medp_id\n"
    "left join enter_fss ef on ef.id=m.n_pp\n"
    "left join enter_smo es on es.n_pp=m.n_pp\n"
    "where (f.startd=:startd and f.finish=:finish) and\n"
    "((ef.id is not null) or (es.n_pp is not null)) and (f.medp_id=:m_id)";

// The service update and insert, with both costs.
inline constexpr const char* kServiceUpdateSql =
    "update findeduslug f set f.vidpom=:vidpom, f.startd=:startd, f.finish=:finish, f.diag=:diag, "
    "f.cost=:cost,\n"
    "         f.lpu_id=:lpu_id, f.selected=:selected, f.cost_tfoms=:cost_tfoms where f.id=:id";
inline constexpr const char* kServiceInsertSql =
    "insert into findeduslug (vidpom, startd, finish, diag, cost, medp_id, lpu_id, selected, cost_tfoms)\n"
    "       values (:vidpom,:startd,:finish,:diag,:cost,:m_id,:lpu_id,:selected,:cost_tfoms)";

// The cost update: the fund's cost of each answered case from its marked services (@@ids@: "(id,...)").
inline constexpr const char* kCostUpdateSql =
    "update medp m set m.sum_l=(select sum(f.cost_tfoms) from findeduslug f where f.selected=1 and "
    "f.medp_id=m.id) where m.id in @@ids@";

struct LoadAnswerInput {
  std::string file;  // the answer case file, full path
};

// What an intake did: `records` counts the service records stored, `cases` the cases loaded.
struct LoadAnswerResult : WorkflowResult {
  std::int64_t cases = 0;
};

// The open-file dialog for answer case files; nullopt when it was cancelled.
std::optional<LoadAnswerInput> AskLoadAnswer(Ui& ui);

// The answer service file beside `caseFile`: "oplUsl_" followed by the case
// file's name without its first four characters, whatever the letter case of
// the name in the directory (the name spelt so, the insurer's spelling
// "OplUsl_...", then any other). nullopt when the directory has none.
std::optional<std::string> FindAnswerServiceFile(const std::string& caseFile);

// Takes the whole answer in one unit of the write transaction, all or nothing:
// - Refused with "Ошибка при открытии файла NAME" when either file cannot be
//   opened (missing, not a DBF, a field missing or of another kind): the case
//   file needs N_ID, LPU_REMOVE (whole numbers), SUM_S (a number with
//   decimals), N_ST, S_POL, N_POL, TYPE_H, KOD_D (texts), D_ST, DATA_NL,
//   DATA_OL (dates); the service file N_ID, VIDPOM, LPU_ID, SELECTED (whole
//   numbers), COST (a number with decimals), DIAG (text), STARTD, FINISH (dates).
// - Refused with the error list when a service is found in no searched year
//   (a placeholder record is stored without a search; any other service that
//   no year could be searched for is not found) or LOAD_SMOANSW refuses a case.
// - Refused with a message when the service file has no records: nothing is loaded.
// - Failed without a message of its own when a year's treatment databases
//   cannot be connected (the connection has said why); Failed with the
//   error's text on a database or table error, the cost update's included.
// In every one of these the register stays as it was.
// - Done with "Успешно загружено!" otherwise; the lists are read anew.
LoadAnswerResult RunLoadAnswer(TDM& dm, Ui& ui, const LoadAnswerInput& input);

}  // namespace fssreg
