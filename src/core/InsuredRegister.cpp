#include "core/InsuredRegister.h"

#include "core/TextHelpers.h"
#include "core/Ui.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "util/Text.h"

namespace fssreg {
namespace {

constexpr const char* kNotFound = "не найден в базе застрахованных";
constexpr const char* kNoInsurer = "не установлена страховая компания";

std::string FieldText(DbfTable& t, const char* name) { return t.FieldByName(name).AsText(); }

// A field the archive may lack (its policy fields): empty when absent.
std::string OptionalText(const DbfField* f) { return f ? f->AsText() : std::string(); }

// The fields a scan reads from every record, found by name once per lookup.
// A field the table lacks raises its error only where it is read, as a
// lookup by name at that point would.
class PersonFields {
 public:
  explicit PersonFields(DbfTable& t)
      : table_(t),
        family_(t.FindField("FAMILY")),
        name_(t.FindField("NAME")),
        father_(t.FindField("FATHER")),
        birthday_(t.FindField("BIRTHDAY")) {}

  // The record is the same person by name and birth year (the scan goes on while this holds).
  bool SamePersonAndYear(const RegisterQuery& q, const Date& birth) const {
    if (Field(family_, "FAMILY").AsText() != q.fam || Field(name_, "NAME").AsText() != q.im ||
        Field(father_, "FATHER").AsText() != q.ot)
      return false;
    const Date recordBirth = Birthday();
    return !recordBirth.IsNull() && recordBirth.Year() == birth.Year();
  }
  Date Birthday() const { return Field(birthday_, "BIRTHDAY").AsDate(); }

 private:
  DbfField& Field(DbfField* field, const char* name) const {
    return field ? *field : table_.FieldByName(name);
  }

  DbfTable& table_;
  DbfField *family_, *name_, *father_, *birthday_;
};

void PrepareTable(DbfTable& table, const std::string& dir, const char* file, const char* index,
                  const char* tag) {
  table.Close();
  table.SetDatabaseName(dir);
  table.SetTableName(file);
  table.SetExclusive(false);
  table.SetTranslateASCII(true);
  table.AddIndexFile(index);
  table.SetIndexName(tag);
}

}  // namespace

RegisterQuery RegisterQuery::FromFss(const std::string& fam, const std::string& im, const std::string& ot,
                                     const std::string& dr) {
  auto name = [](const std::string& s) { return CapitalizeParts(CapitalizeFirst(s)); };
  return {name(fam), name(im), name(ot), YmdToDmy(dr)};
}

bool InsuredRegister::Prepare(const std::string& polisDir, Ui& ui) {
  contracts_.clear();
  try {
    PrepareTable(pol_, polisDir, kPolisTable, "polisfioy.ntx", "polisfioy");
    PrepareTable(arch_, polisDir, kArchiveTable, "archive_fio.ntx", "archive_fio");
    PrepareTable(contr_, pol_.DatabaseName(), kContractTable, "contract.ntx", "contract");
  } catch (const DbfError& e) {
    ui.Message(MessageIcon::Error, kTitleError, e.what());
    return false;
  }
  return true;
}

void InsuredRegister::Reopen() {
  contracts_.clear();
  for (DbfTable* t : {&pol_, &arch_, &contr_}) {
    t->Close();
    t->Open();
  }
}

void InsuredRegister::Close() {
  contracts_.clear();
  for (DbfTable* t : {&pol_, &arch_, &contr_}) t->Close();
}

std::string InsuredRegister::SmoCodeOf(const std::string& compcode) {
  if (compcode == "01") return "2778";
  if (compcode == "07") return "2779";
  if (compcode == "09") return "2989";
  return {};
}

bool InsuredRegister::IsSingleNumberPolicy(const std::string& policyKind) {
  const std::string kind = Trim(policyKind);
  return kind == "П" || kind == "Э" || kind == "К";
}

RegisterMatch InsuredRegister::Find(const RegisterQuery& query) {
  RegisterMatch match;
  // A birth date that is not a date finds nobody (the scan could never match it).
  if (const std::optional<Date> birth = Date::ParseDmy(query.birthText)) {
    if (!FindInPolis(query, *birth, match)) FindInArchive(query, *birth, match);
  }
  if (!match.found) {
    match.whyNotFound = kNotFound;
    return match;
  }
  FindInsurer(match);
  return match;
}

// polis.dbf: among the records of the person's name and birth year that
// follow the seek, every one with the whole birth date gives the policy; the
// last in index order wins.
bool InsuredRegister::FindInPolis(const RegisterQuery& q, const Date& birth, RegisterMatch& match) {
  if (!pol_.FindKey({q.fam, q.im, q.ot, q.birthText})) return false;
  const PersonFields person(pol_);
  std::string kind, seria, number, personal1;
  for (; !pol_.Eof() && person.SamePersonAndYear(q, birth); pol_.Next()) {
    ++match.recordsScanned;
    if (!(person.Birthday() == birth)) continue;
    match.found = true;
    match.table = kPolisTable;
    match.recordNumber = pol_.RecNo();
    match.contract = FieldText(pol_, "NUMCONTR");
    kind = FieldText(pol_, "TYPE_POLIS");
    seria = FieldText(pol_, "SERIA");
    number = FieldText(pol_, "NUMBER");
    personal1 = FieldText(pol_, "PERSONAL1");
  }
  if (!match.found) return false;
  match.policyKind = Trim(kind);
  match.series = IsSingleNumberPolicy(kind) ? std::string() : seria;
  match.number = IsSingleNumberPolicy(kind) ? personal1 : number;
  return true;
}

// archive.dbf: among the records with the whole birth date, the one with the
// latest datedel (the first of equal ones). A person counts as found only
// with a datedel. The policy comes from that archive record when the archive
// has the policy fields, and stays empty otherwise.
bool InsuredRegister::FindInArchive(const RegisterQuery& q, const Date& birth, RegisterMatch& match) {
  if (!arch_.FindKey({q.fam, q.im, q.ot, q.birthText})) return false;
  const PersonFields person(arch_);
  bool taken = false;
  std::string kind, seria, number, personal1;
  for (; !arch_.Eof() && person.SamePersonAndYear(q, birth); arch_.Next()) {
    ++match.recordsScanned;
    if (!(person.Birthday() == birth)) continue;
    const Date datedel = arch_.FieldByName("DATEDEL").AsDate();
    const int32_t days = datedel.IsNull() ? 0 : datedel.Days();
    const int32_t takenDays = match.dateDeleted.IsNull() ? 0 : match.dateDeleted.Days();
    if (taken && days <= takenDays) continue;
    taken = true;
    match.dateDeleted = datedel;
    match.recordNumber = arch_.RecNo();
    match.contract = FieldText(arch_, "NUMCONTR");
    kind = OptionalText(arch_.FindField("TYPE_POLIS"));
    seria = OptionalText(arch_.FindField("SERIA"));
    number = OptionalText(arch_.FindField("NUMBER"));
    personal1 = OptionalText(arch_.FindField("PERSONAL1"));
  }
  match.found = taken && !match.dateDeleted.IsNull();
  if (!match.found) {
    match.contract.clear();
    match.recordNumber = 0;
    return false;
  }
  match.table = kArchiveTable;
  match.policyKind = Trim(kind);
  match.series = IsSingleNumberPolicy(kind) ? std::string() : seria;
  match.number = IsSingleNumberPolicy(kind) ? personal1 : number;
  return true;
}

// contract.dbf: the insurer of the person's contract.
void InsuredRegister::FindInsurer(RegisterMatch& match) {
  if (!match.contract.empty()) {
    const Contract& contract = ContractOf(match.contract);
    if (contract.found) {
      match.contractFound = true;
      match.compcode = contract.compcode;
      match.smoCode = SmoCodeOf(match.compcode);
    }
  }
  if (match.smoCode.empty()) match.whyNotFound = kNoInsurer;
}

// The seek matches prefixes, so the contract found must carry exactly the
// number sought: an empty or shorter number would otherwise take another
// contract's insurer.
const InsuredRegister::Contract& InsuredRegister::ContractOf(const std::string& number) {
  if (const auto known = contracts_.find(number); known != contracts_.end()) return known->second;
  Contract contract;
  if (contr_.FindKey({number}) && FieldText(contr_, "NUMCONTR") == number) {
    contract.found = true;
    contract.compcode = Trim(FieldText(contr_, "COMPCODE"));
  }
  return contracts_.emplace(number, std::move(contract)).first->second;
}

}  // namespace fssreg
