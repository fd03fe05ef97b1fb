#include "tfoms/AnswerServiceSearch.h"

#include "core/TDM.h"
#include "core/TextHelpers.h"
#include "util/Text.h"

namespace fssreg {

AnswerServiceSearch::AnswerServiceSearch(TDM& dm, Ui& ui)
    : dm_(dm),
      ui_(ui),
      getFio_(dm.FSS_t_read, kGetFioSql),
      findStac_(dm.tr_stac_read, kFindStacSql),
      findPol_(dm.tr_pol_read, kFindPolSql) {
  // Only the first row of each search counts.
  findStac_.SetOneWay(true);
  findPol_.SetOneWay(true);
}

AnswerServiceSearch::Lookup AnswerServiceSearch::Find(const AnswerService& service) {
  Lookup lookup;
  for (int year = service.finish.Year(); HasSection(year); ++year) {
    if (!Connect(year)) {
      lookup.verdict = Verdict::YearUnavailable;
      return lookup;
    }
    // A case the register does not know (or whose provider it does not know) is found in no year.
    const CasePerson* person = Person(service.nId);
    if (!person) continue;
    const std::optional<Decimal> cost =
        service.vidpom == kPolyclinicCare ? Record(*person, service) : Stay(*person, service);
    if (cost) {
      lookup.verdict = Verdict::Found;
      lookup.fundCost = cost->Rescaled(4);
      return lookup;
    }
  }
  return lookup;
}

bool AnswerServiceSearch::HasSection(int year) {
  // The command reads a year's section once: the configuration as it was when the search came to it.
  const auto known = sections_.find(year);
  if (known != sections_.end()) return known->second;
  return sections_[year] = dm_.GetConfig().YearSectionExists(year);
}

bool AnswerServiceSearch::Connect(int year) {
  if (year == connectedYear_) return true;
  connectedYear_ = 0;
  if (!dm_.ConnectYear(year, ui_, TDM::MissingYearSection::Silent)) return false;
  connectedYear_ = year;
  return true;
}

const AnswerServiceSearch::CasePerson* AnswerServiceSearch::Person(std::int64_t caseId) {
  auto known = persons_.find(caseId);
  if (known == persons_.end()) {
    std::optional<CasePerson> person;
    getFio_.Close();
    getFio_.SetParam("id", caseId);
    getFio_.Open();
    if (!getFio_.Eof()) {
      person = CasePerson{Trim(getFio_.FieldAt(0).AsText()), Trim(getFio_.FieldAt(1).AsText()),
                          Trim(getFio_.FieldAt(2).AsText()), getFio_.FieldAt(3).AsDate().OrZero(),
                          getFio_.FieldAt(4).AsInt(),        getFio_.FieldAt(5).AsText()};
    }
    getFio_.Close();
    known = persons_.emplace(caseId, std::move(person)).first;
  }
  return known->second ? &*known->second : nullptr;
}

// The hospital keeps the names as the register does; the diagnosis is looked for with Latin letters.
std::optional<Decimal> AnswerServiceSearch::Stay(const CasePerson& person, const AnswerService& service) {
  findStac_.Close();
  findStac_.SetParam("ts", service.vidpom);
  findStac_.SetParam("lpu", person.lpuId);
  findStac_.SetParam("in_stac", service.startd);
  findStac_.SetParam("out_stac", service.finish);
  findStac_.SetParam("fam", person.fam);
  findStac_.SetParam("name", person.im);
  findStac_.SetParam("fath", person.ot);
  findStac_.SetParam("dr", person.dr);
  findStac_.SetParam("diag", SymbTrans(Trim(service.diag), kToEng, ui_));
  findStac_.Open();
  std::optional<Decimal> cost;
  if (!findStac_.Eof()) cost = findStac_.FieldAt(0).AsDecimal(4);
  findStac_.Close();
  return cost;
}

// The polyclinic writes the names with only their first letter as it is (Иванов).
std::optional<Decimal> AnswerServiceSearch::Record(const CasePerson& person, const AnswerService& service) {
  findPol_.Close();
  findPol_.SetParam("l_ogrn", person.lOgrn);
  findPol_.SetParam("fam", LowerAfterFirst(person.fam));
  findPol_.SetParam("im", LowerAfterFirst(person.im));
  findPol_.SetParam("ot", LowerAfterFirst(person.ot));
  findPol_.SetParam("dr", person.dr);
  findPol_.SetParam("d_za", service.startd);
  findPol_.SetParam("d_p_usl", service.finish);
  findPol_.Open();
  std::optional<Decimal> cost;
  if (!findPol_.Eof()) cost = findPol_.FieldAt(0).AsDecimal(4);
  findPol_.Close();
  return cost;
}

}  // namespace fssreg
