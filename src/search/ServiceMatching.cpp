/*
 * Matches the current case of dm_.Medp2 against the treatment databases of each year it spans,
 * sending every polyclinic and hospital row found to FIND_SMOUSL. It also handles edits of that
 * case. The constructor hooks field-change and post callbacks into Medp2, and the destructor
 * clears them. Match remembers the last case and its two days, so a repeated call for an unchanged
 * case does nothing. CaseClicked and DetailShown update or consult that memory. Setting
 * OMS_UPLOAD2 to zero clears OMS_UPLOAD and sets confirmUnmark_, which BeforePost turns into a
 * yes/no question; AfterPost matches again.
 */
#include "search/ServiceMatching.h"

#include <string>

#include "core/TDM.h"
#include "core/Ui.h"
#include "fb/Query.h"
#include "fb/WriteUnit.h"

namespace fssreg {

namespace {

constexpr const char* kFUslProcSql =
    "EXECUTE PROCEDURE FIND_SMOUSL (?vidpom, ?startd, ?finish, ?diag, ?cost, ?medp_id, ?lpu_id, ?ogrn)";

constexpr const char* kUpFindedUslSql = "update findeduslug f set f.selected=:selected where f.id=:id";

constexpr const char* kUnmarkQuestion = "Вы действительно хотите снять флаг выгрузки?";

// The kind of care of a polyclinic record.
constexpr int kPolyclinicCare = 5;

// A null value gives a default-constructed Date, which the rest of the file treats as an absent
// day.
Date DateOf(const Value& value) { return value.IsNull() ? Date() : value.AsDate(); }

// An absent date goes to the databases as day zero.
Value DayOrZero(const Value& value) { return Value(DateOf(value).OrZero()); }

// Null is not zero: only a stored 0 counts.
bool IsZero(const Value& value) { return !value.IsNull() && value.AsInt() == 0; }

// What one matching searches for: the case and its person as the lists hold them.
struct Wanted {
  // flag is 1 when the case has a last day and 0 when it is open; both treatment queries receive
  // it with the day range.
  Value id, ogrn, firstDay, lastDay, flag;
  Value fam, im, ot, dr;
};

// Both treatment queries of a year, each row handed to FIND_SMOUSL.
void RecordYear(TDM& dm, const Wanted& w) {
  fb::Query fUslProc(dm.FSS_t_write, kFUslProcSql);
  // ClearParams first, so a parameter a call leaves unset goes as null rather than as the previous
  // row's value; a non-null cost is passed through AsDecimal(4).
  auto record = [&](Value vidpom, const Value& startd, const Value& finish, const Value& diag,
                    const Value& cost, Value lpuId, Value ogrn) {
    fUslProc.ClearParams();
    fUslProc.SetParam("vidpom", std::move(vidpom));
    fUslProc.SetParam("startd", DayOrZero(startd));
    fUslProc.SetParam("finish", DayOrZero(finish));
    fUslProc.SetParam("diag", diag);
    fUslProc.SetParam("cost", cost.IsNull() ? Value() : Value(cost.AsDecimal(4)));
    fUslProc.SetParam("medp_id", w.id);
    fUslProc.SetParam("lpu_id", std::move(lpuId));
    fUslProc.SetParam("ogrn", std::move(ogrn));
    fUslProc.Execute();
  };

  fb::Query findPol1(dm.tr_pol_read, kFindPol1Sql);
  findPol1.SetParam("l_ogrn", w.ogrn);
  findPol1.SetParam("fam", w.fam);
  findPol1.SetParam("im", w.im);
  findPol1.SetParam("ot", w.ot);
  findPol1.SetParam("dr", w.dr);
  findPol1.SetParam("d_za", w.firstDay);
  findPol1.SetParam("d_p_usl", w.lastDay);
  findPol1.SetParam("flag", w.flag);
  // Polyclinic rows carry no institution id, only the case's OGRN; hospital rows below give their
  // LPU and no OGRN.
  for (findPol1.Open(); !findPol1.Eof(); findPol1.Next())
    record(kPolyclinicCare, findPol1.FieldByName("D_ZA"), findPol1.FieldByName("D_P_USL"),
           findPol1.FieldByName("D_OS"), findPol1.FieldByName("SUMM"), Value(), w.ogrn);
  findPol1.Close();

  fb::Query findStac1(dm.tr_stac_read, kFindStac1Sql);
  findStac1.SetParam("l_ogrn", w.ogrn);
  findStac1.SetParam("in_stac", w.firstDay);
  findStac1.SetParam("out_stac", w.lastDay);
  findStac1.SetParam("fam", w.fam);
  findStac1.SetParam("name", w.im);
  findStac1.SetParam("fath", w.ot);
  findStac1.SetParam("dr", w.dr);
  findStac1.SetParam("flag", w.flag);
  for (findStac1.Open(); !findStac1.Eof(); findStac1.Next())
    record(findStac1.FieldByName("TIP_STAC"), findStac1.FieldByName("STARTD"),
           findStac1.FieldByName("FINISH"), findStac1.FieldByName("STAC_DIAG"), findStac1.FieldByName("TRP"),
           findStac1.FieldByName("LPU"), Value());
  findStac1.Close();
}

}  // namespace

ServiceMatching::ServiceMatching(TDM& dm, Ui& ui) : dm_(dm), ui_(ui) {
  dm_.Medp2.SetFieldChanged([this](const std::string& field) { OnFieldChanged(field); });
  dm_.Medp2.SetBeforePost([this] { return BeforePost(); });
  dm_.Medp2.SetAfterPost([this] { AfterPost(); });
}

ServiceMatching::~ServiceMatching() {
  dm_.Medp2.SetFieldChanged(nullptr);
  dm_.Medp2.SetBeforePost(nullptr);
  dm_.Medp2.SetAfterPost(nullptr);
}

// Absent days go through OrZero. The last year is never before the first, and a last day in
// November or December adds the next year: 2020-03-01 to 2020-11-15 searches 2020 and 2021.
ServiceMatching::Years ServiceMatching::YearsOf(Date dataNl, Date dataOl) {
  const int first = dataNl.OrZero().Year();
  const Date lastDay = dataOl.OrZero();
  const int last = lastDay.Year() < first ? first : lastDay.Year();
  return {first, lastDay.Month() > 10 ? last + 1 : last};
}

bool ServiceMatching::Match() {
  fb::Query& medp2 = dm_.Medp2;
  if (!medp2.IsOpen() || medp2.IsEmpty()) return false;
  const Value& id = medp2.FieldByName("ID");
  const Date firstDay = DateOf(medp2.FieldByName("DATA_NL"));
  const Date lastDay = DateOf(medp2.FieldByName("DATA_OL"));
  // The same case with the same two days was already matched, so there is nothing to do; false
  // tells the caller that no search ran.
  if (id.AsInt() == lastCase_ && firstDay == lastFirstDay_ && lastDay == lastLastDay_) return false;
  lastCase_ = id.AsInt();
  lastFirstDay_ = firstDay;
  lastLastDay_ = lastDay;

  const fb::Query& person = dm_.Enter_smo;
  const Wanted wanted{id,
                      medp2.FieldByName("L_OGRN"),
                      Value(firstDay.OrZero()),
                      Value(lastDay.OrZero()),
                      Value(lastDay.IsNull() ? 0 : 1),
                      person.FieldByName("FAM"),
                      person.FieldByName("IM"),
                      person.FieldByName("OT"),
                      DayOrZero(person.FieldByName("DR"))};
  const Years years = YearsOf(firstDay, lastDay);
  try {
    for (int year = years.first; year <= years.last; ++year) {
      // The services of each year are committed when the year is done.
      fb::WriteUnit unit(dm_.FSS_t_write, fb::PendingWork::Commit);
      // A year whose section is missing is skipped without a message, and the remaining years
      // still run.
      if (!dm_.ConnectYear(year, ui_, TDM::MissingYearSection::Silent)) continue;
      RecordYear(dm_, wanted);
      unit.Commit();
    }
  } catch (...) {
    lastCase_ = 0;  // what the failed year would have found is not recorded: search again next time
    throw;
  }
  return true;
}

void ServiceMatching::DetailShown() {
  if (!dm_.Medp2.IsOpen() || dm_.Medp2.IsEmpty()) return;
  const Value id = dm_.Medp2.FieldByName("ID");
  // Matches only when the shown case is not the last one recorded, then opens the services for its
  // id either way.
  if (id.AsInt() != lastCase_) Match();
  dm_.OpenSmoServices(id);
}

void ServiceMatching::DetailClosed() { panelClosed_ = true; }

bool ServiceMatching::CaseClicked() {
  fb::Query& medp2 = dm_.Medp2;
  if (!medp2.IsOpen() || medp2.IsEmpty()) return false;
  // Records the clicked case as already matched, so DetailShown for it runs no search and Match
  // runs one only if its days change.
  lastCase_ = medp2.FieldByName("ID").AsInt();
  lastFirstDay_ = DateOf(medp2.FieldByName("DATA_NL"));
  lastLastDay_ = DateOf(medp2.FieldByName("DATA_OL"));
  // Only a click after the detail panel was closed refreshes the person row and returns true;
  // clearing panelClosed_ stops the next click from doing so.
  if (!panelClosed_) return false;
  dm_.Enter_smoAfterScroll();
  panelClosed_ = false;
  return true;
}

void ServiceMatching::SaveTick() {
  fb::Query& services = dm_.findedusl1;
  if (!services.IsOpen() || services.IsEmpty()) return;
  // A pending edit is posted first, so the SELECTED value read below is the new one.
  if (services.IsEditing()) services.Post();
  // The update covers only the current services row and runs in its own unit, committed at once.
  fb::WriteUnit unit(dm_.FSS_t_write, fb::PendingWork::Commit);
  fb::Query upFindedUsl(dm_.FSS_t_write, kUpFindedUslSql);
  upFindedUsl.SetParam("id", services.FieldByName("ID"));
  upFindedUsl.SetParam("selected", services.FieldByName("SELECTED"));
  upFindedUsl.Execute();
  unit.Commit();
}

void ServiceMatching::OnFieldChanged(const std::string& field) {
  // Reacts only when OMS_UPLOAD2 holds a stored 0, clearing OMS_UPLOAD and marking the coming post
  // for confirmation.
  if (field != "OMS_UPLOAD2" || !IsZero(dm_.Medp2.FieldByName("OMS_UPLOAD2"))) return;
  dm_.Medp2.SetField("OMS_UPLOAD", Value());
  confirmUnmark_ = true;
}

bool ServiceMatching::BeforePost() {
  // Posts without asking unless an unmark is pending and OMS_UPLOAD2 is still 0; answering no
  // cancels the post but keeps the flag, so the next post asks again.
  if (!confirmUnmark_ || !IsZero(dm_.Medp2.FieldByName("OMS_UPLOAD2"))) return true;
  if (!ui_.AskYesNo(kTitleInformation, kUnmarkQuestion)) return false;
  confirmUnmark_ = false;
  return true;
}

// Every saved edit triggers a new match, which searches only when the id or either day differs
// from the last one recorded.
void ServiceMatching::AfterPost() { Match(); }

}  // namespace fssreg
