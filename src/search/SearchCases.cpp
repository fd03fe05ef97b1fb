#include "search/SearchCases.h"

#include "core/DbErrorText.h"
#include "core/ProgressGauge.h"
#include "core/TDM.h"
#include "core/TextHelpers.h"
#include "core/ToolPanelGuard.h"
#include "core/Ui.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/WriteUnit.h"
#include "util/Date.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// An absent date goes to the databases as day zero, never as no value.
Value DateOrZero(const Value& value) { return Value(value.AsDate().OrZero()); }

// Closes both treatment connections when the search ends, however it ends.
class YearClosed {
 public:
  explicit YearClosed(TDM& dm) : dm_(dm) {}
  ~YearClosed() {
    try {
      dm_.CloseYear();
    } catch (const fb::DbError&) {
      // The engine drops an attachment it cannot detach cleanly; the search's outcome stands.
    }
  }
  YearClosed(const YearClosed&) = delete;
  YearClosed& operator=(const YearClosed&) = delete;

 private:
  TDM& dm_;
};

// The columns of Enter_fss_search the search reads.
struct PersonFields {
  explicit PersonFields(const fb::Query& persons)
      : id(persons.FieldIndex("ID")),
        fam(persons.FieldIndex("FAM")),
        im(persons.FieldIndex("IM")),
        ot(persons.FieldIndex("OT")),
        dr(persons.FieldIndex("DR")),
        dataNs(persons.FieldIndex("DATA_NS")) {}
  int id, fam, im, ot, dr, dataNs;
};

// The two treatment queries and the two register procedures, prepared once
// and executed again for each person with new parameters.
class CaseRecorder {
 public:
  explicit CaseRecorder(TDM& dm)
      : shStac_(dm.tr_stac_read, kShStacSql),
        shPol_(dm.tr_pol_read, kShPolSql),
        loadStac_(dm.FSS_t_write, kLoadMedpStacSql),
        loadPol_(dm.FSS_t_write, kLoadMedpPolSql) {
    // Each person's rows are read once, in order: they need not be kept.
    shStac_.SetOneWay(true);
    shPol_.SetOneWay(true);
    shStac_.Prepare();
    shPol_.Prepare();
    loadStac_.Prepare();
    loadPol_.Prepare();
  }

  // Records the stays and the records of the person of the current row; returns the cases recorded anew.
  int Person(const fb::Query& persons, const PersonFields& f) {
    const Value& id = persons.FieldAt(f.id);
    const Value dr = DateOrZero(persons.FieldAt(f.dr));
    const Value accident = DateOrZero(persons.FieldAt(f.dataNs));
    const std::string fam = persons.FieldAt(f.fam).AsText();
    const std::string im = persons.FieldAt(f.im).AsText();
    const std::string ot = persons.FieldAt(f.ot).AsText();
    return Stays(id, fam, im, ot, dr, accident) + Records(id, fam, im, ot, dr, accident);
  }

 private:
  // The hospital compares the names upper-cased and trimmed: they go as the register holds them.
  int Stays(const Value& id, const std::string& fam, const std::string& im, const std::string& ot,
            const Value& dr, const Value& accident) {
    shStac_.Close();
    shStac_.SetParam("family", fam);
    shStac_.SetParam("name", im);
    shStac_.SetParam("father", ot);
    shStac_.SetParam("dr", dr);
    shStac_.SetParam("startd", accident);
    int recorded = 0;
    for (shStac_.Open(); !shStac_.Eof(); shStac_.Next()) {
      loadStac_.SetParam("N_PP", id);
      loadStac_.SetParam("S_POL", shStac_.FieldAt(0).AsText());
      loadStac_.SetParam("N_POL", shStac_.FieldAt(1).AsText());
      loadStac_.SetParam("LPU", shStac_.FieldAt(2));
      loadStac_.SetParam("TYPE_H", shStac_.FieldAt(3).AsText());
      loadStac_.SetParam("DATA_NL", DateOrZero(shStac_.FieldAt(4)));
      loadStac_.SetParam("DATA_OL", DateOrZero(shStac_.FieldAt(5)));
      loadStac_.SetParam("KOD_D", shStac_.FieldAt(6).AsText());
      loadStac_.SetParam("SUM_L", shStac_.FieldAt(7));
      loadStac_.SetParam("POLIS", shStac_.FieldAt(8).AsText());
      loadStac_.SetParam("DATE_N", DateOrZero(shStac_.FieldAt(9)));
      loadStac_.SetParam("MONTHS", shStac_.FieldAt(10));
      loadStac_.SetParam("YEARS", shStac_.FieldAt(11));
      loadStac_.Execute();
      recorded += IsNew(loadStac_);
    }
    shStac_.Close();
    return recorded;
  }

  // The polyclinic compares the names exactly, in the form its records are written in.
  int Records(const Value& id, const std::string& fam, const std::string& im, const std::string& ot,
              const Value& dr, const Value& accident) {
    shPol_.Close();
    shPol_.SetParam("fam", LowerAfterFirst(fam));
    shPol_.SetParam("im", LowerAfterFirst(im));
    shPol_.SetParam("ot", LowerAfterFirst(ot));
    shPol_.SetParam("dr", dr);
    shPol_.SetParam("d_ns", accident);
    int recorded = 0;
    for (shPol_.Open(); !shPol_.Eof(); shPol_.Next()) {
      const PolicyParts policy = SplitPolicy(shPol_.FieldAt(0).AsText());
      loadPol_.SetParam("N_PP", id);
      loadPol_.SetParam("S_POL", policy.series);
      loadPol_.SetParam("N_POL", policy.number);
      loadPol_.SetParam("LPU_OGRN", shPol_.FieldAt(1).AsText());
      loadPol_.SetParam("DATA_NL", DateOrZero(shPol_.FieldAt(2)));
      loadPol_.SetParam("DATA_OL", DateOrZero(shPol_.FieldAt(3)));
      loadPol_.SetParam("KOD_D", shPol_.FieldAt(4).AsText());
      loadPol_.SetParam("SUM_L", shPol_.FieldAt(5));
      loadPol_.SetParam("POLIS", shPol_.FieldAt(6).AsText());
      loadPol_.SetParam("DATE_N", DateOrZero(shPol_.FieldAt(7)));
      loadPol_.SetParam("MONTHS", shPol_.FieldAt(8));
      loadPol_.SetParam("YEARS", shPol_.FieldAt(9));
      loadPol_.Execute();
      recorded += IsNew(loadPol_);
    }
    shPol_.Close();
    return recorded;
  }

  // APP of a procedure call: 1 when the record became a new case.
  static int IsNew(const fb::Query& call) {
    const Value& app = call.FieldByName("APP");
    return !app.IsNull() && app.AsInt() == 1 ? 1 : 0;
  }

  fb::Query shStac_;
  fb::Query shPol_;
  fb::Query loadStac_;
  fb::Query loadPol_;
};

// Every person of the register through both databases, in one unit; fills the figures of `result`.
void SearchAll(TDM& dm, Ui& ui, SearchCasesResult& result) {
  fb::Query persons(dm.FSS_t_read, kEnterFssSearchSql);
  persons.Open();
  const int count = persons.RecordCount();
  const PersonFields fields(persons);
  ToolPanelGuard panel(ui);
  ProgressGauge gauge(ui, count);

  CaseRecorder recorder(dm);
  fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
  for (int i = 0; i < count; ++i) {
    persons.MoveTo(i);
    result.records += recorder.Person(persons, fields);
    gauge.Step(i + 1);
    ui.ProcessEvents();
  }
  unit.Commit();
  result.persons = count;
}

}  // namespace

std::optional<SearchCasesInput> AskSearchCases(TDM& dm, Ui& ui) {
  const Value treeYear = dm.Tree.IsOpen() ? dm.Tree.FieldByName("YEARS") : Value();
  int year = treeYear.IsNull() ? Date::Today().Year() : static_cast<int>(treeYear.AsInt());
  if (!ui.ChooseYear(year)) return std::nullopt;
  return SearchCasesInput{year};
}

SearchCasesResult RunSearchCases(TDM& dm, Ui& ui, const SearchCasesInput& input) {
  SearchCasesResult result;
  if (!dm.ConnectYear(input.year, ui, TDM::MissingYearSection::Tell)) {
    result.outcome = Outcome::Refused;  // the connection has told why
    return result;
  }
  YearClosed closed(dm);
  try {
    SearchAll(dm, ui, result);
  } catch (const fb::DbError& error) {
    SearchCasesResult failed;
    static_cast<WorkflowResult&>(failed) = WorkflowResult::Failed(DbErrorText(error));
    return failed;
  }
  dm.CloseYear();
  dm.TreeAfterScroll();
  return result;
}

PolicyParts SplitPolicy(std::string_view snPol) {
  const std::string text = Trim(snPol);
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return {"", text};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

}  // namespace fssreg
