#include "tfoms/LoadFss1.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/DbErrorText.h"
#include "core/ProgressGauge.h"
#include "core/TDM.h"
#include "core/TextHelpers.h"
#include "core/ToolPanelGuard.h"
#include "core/Ui.h"
#include "dbf/DbfError.h"
#include "fb/DbError.h"
#include "fb/StoredProc.h"
#include "fb/WriteUnit.h"
#include "tfoms/FssXmlError.h"
#include "tfoms/FssXmlReader.h"
#include "tfoms/LpuResolver.h"
#include "tfoms/RegisterLookahead.h"
#include "util/CodePage.h"
#include "util/MessageFormat.h"
#include "util/Text.h"

namespace fssreg {

namespace {

constexpr const char* kFileFilter = "Файл ФСС (9900_*.xml)|9900_*.xml";
constexpr const char* kMappingFile = "fss.xtr";
// "9900_" + year + month + two characters + ".xml"
constexpr size_t kFileNameLength = 17;

// The case fields the load reads; fss.xtr must map every one.
const char* const kCaseFields[] = {"fam",  "im",   "ot",   "dr",   "DS",   "DL",
                                   "DIAG", "SUDL", "NUDL", "DUDL", "VUDL", "monaim"};

// Cases read, looked up in the insured-persons register and stored together.
constexpr size_t kCasesPerBatch = 256;

// Widths of the register columns (and procedure parameters) the file's texts go to.
constexpr size_t kNameWidth = 40;        // enter_fss.fam, im, ot
constexpr size_t kLpuNameWidth = 250;    // ENTER_FSS_INS.L_NAMEF
constexpr size_t kDiagWidth = 7;         // medp.kod_d
constexpr size_t kDocWidth = 10;         // medp.sudl, nudl
constexpr size_t kDocIssuerWidth = 150;  // medp.vudl
constexpr size_t kDateWidth = 8;         // YYYYMMDD

// A date in the short date format; empty or impossible dates give a null
// date, passed on as no value.
Date DmyDate(const std::string& dmy) {
  const std::optional<Date> date = Date::ParseDmy(dmy);
  return date ? *date : Date();
}

// A compact file date as a date: YmdToDmy, then the short date format.
Date FileDate(const std::string& ymd) { return DmyDate(YmdToDmy(ymd)); }

// A text of the file as a message shows it, `text` being the value as the
// load uses it: whole when it is at most one character longer than its
// column, otherwise by its first `width` characters and its length, so that
// an over-long value is never repeated whole.
std::string Shown(const std::string& text, const XmlValue& value, size_t width) {
  const size_t length = value.cut ? value.length : CharCount(text);
  if (length <= width + 1) return text;
  return CharPrefix(text, width) + "…(длина " + std::to_string(length) + ")";
}

// Closes the insured-persons register tables at the end of the load, however it ends.
class RegisterTablesClosed {
 public:
  explicit RegisterTablesClosed(InsuredRegister& insured) : insured_(insured) {}
  ~RegisterTablesClosed() { insured_.Close(); }
  RegisterTablesClosed(const RegisterTablesClosed&) = delete;
  RegisterTablesClosed& operator=(const RegisterTablesClosed&) = delete;

 private:
  InsuredRegister& insured_;
};

// Stores the persons and cases of a file that has been read and checked, one
// unit of the write transaction per person.
class PersonLoader {
 public:
  PersonLoader(TDM& dm, Ui& ui, const std::string& programDir, int year, int month)
      : dm_(dm),
        ui_(ui),
        year_(year),
        month_(month),
        lpu_(dm.FSS_t_read, programDir, ui),
        enterFssIns_(dm.FSS_t_write, "ENTER_FSS_INS"),
        loadMedp_(dm.FSS_t_write, "LOAD_MEDP"),
        // Run in the person's own transaction, which has just registered them.
        getNpp_(dm.FSS_t_write, kGetNppSql) {}

  // Stores the cases of `reader`, a batch at a time; `total` is how many the
  // file held when it was checked.
  void Run(FssXmlReader& reader, size_t total) {
    const int maximum = static_cast<int>(std::min<size_t>(total, INT_MAX));
    ProgressGauge progress(ui_, maximum);
    std::vector<XmlFields> cases;
    std::vector<CaseText> texts;
    std::vector<Person> persons;
    int done = 0;
    while (reader.ReadCases(cases, kCasesPerBatch)) {
      texts.clear();
      persons.clear();
      texts.reserve(cases.size());
      for (const XmlFields& item : cases) persons.push_back(PersonOf(texts.emplace_back(item)));
      // The register is read on a thread of its own while the persons are stored.
      RegisterLookahead insured(
          dm_.insuredRegister, [&persons](size_t i) -> const RegisterQuery& { return persons[i]; },
          persons.size());
      for (size_t i = 0; i < cases.size(); ++i) {
        LoadPerson(texts[i], persons[i], insured.Take(i));
        progress.Step(std::min(++done, maximum));
        ui_.ProcessEvents();
      }
    }
  }

  bool AnyPersonFailed() const { return anyPersonFailed_; }
  const ErrorList& Errors() const { return errors_; }
  std::int64_t PersonsStored() const { return personsStored_; }

 private:
  // The values of one case as the file gives them, each looked up by name once.
  struct CaseText {
    explicit CaseText(const XmlFields& item)
        : fam(item.Field("fam")),
          im(item.Field("im")),
          ot(item.Field("ot")),
          dr(item.Field("dr")),
          ds(item.Field("DS")),
          dl(item.Field("DL")),
          diag(item.Field("DIAG")),
          sudl(item.Field("SUDL")),
          nudl(item.Field("NUDL")),
          dudl(item.Field("DUDL")),
          vudl(item.Field("VUDL")),
          monaim(item.Field("monaim")) {}
    const XmlValue &fam, &im, &ot, &dr, &ds, &dl, &diag, &sudl, &nudl, &dudl, &vudl, &monaim;
  };

  // The person as registered: the names capitalised and the birth date as the
  // insured-persons register is searched (DD.MM.YYYY), and the two dates of
  // the registration, worked out once for the lookup, the checks and both statements.
  struct Person : RegisterQuery {
    Date dr, dataNs;
  };

  static Person PersonOf(const CaseText& c) {
    RegisterQuery query = RegisterQuery::FromFss(c.fam.text, c.im.text, c.ot.text, c.dr.text);
    const Date dr = DmyDate(query.birthText);
    return {std::move(query), dr, FileDate(c.ds.text)};
  }

  // One person and their case: stored together, or rolled back together with
  // the person's error lines. A person's errors never affect the next person.
  // `insured` is what the insured-persons register knows of the person.
  void LoadPerson(const CaseText& c, const Person& person, const RegisterMatch& insured) {
    const std::string who = Shown(person.fam, c.fam, kNameWidth) + " " + Shown(person.im, c.im, kNameWidth) +
                            " " + Shown(person.ot, c.ot, kNameWidth);
    personFailed_ = false;

    if (!insured.found) AddError(who + " не найден в базе застрахованных");
    if (insured.smoCode.empty()) AddError(who + " не установлена страховая компания");

    const std::optional<int> lpuId = ResolveLpu(who, c.monaim);

    const std::string diag = SymbTrans(ReplaceAll(c.diag.text, " ", ""), kToEng, ui_);
    const bool registrable = CheckWidths(who, c, person, diag);
    const Date dataNl = CheckDate(who, c.dl, "дата начала лечения");
    const Date dudl = CheckDate(who, c.dudl, "дата выдачи документа");

    // The person and the case are one unit: it is rolled back unless both are stored.
    // A database failure of the registration itself ends the load.
    fb::WriteUnit unit(dm_.FSS_t_write, fb::PendingWork::Commit);
    if (registrable) Register(c, person);
    if (personFailed_) return EndFailedPerson();

    try {
      StoreCase(c, person, *lpuId, insured, dataNl, diag, dudl);
      unit.Commit();
      ++personsStored_;
    } catch (const fb::DbError& e) {
      unit.Rollback();
      AddError(who + " случай не сохранён: " + Trim(DbErrorText(e)));
      EndFailedPerson();
    }
  }

  // The organisation of the case; a lookup that fails is this person's error, not the load's.
  std::optional<int> ResolveLpu(const std::string& who, const XmlValue& monaim) {
    std::optional<int> lpuId;
    try {
      lpuId = lpu_.Resolve(monaim.text);
    } catch (const std::exception& e) {
      AddError(who + " медицинская организация не найдена: " + Trim(e.what()));
    }
    if (!lpuId) {
      AddError(who + " не установлен ОГРН медицинской организации,");
      AddError("   проводившая лечение: (" + Shown(Trim(monaim.text), monaim, kLpuNameWidth) + ")");
    }
    return lpuId;
  }

  // The date of a file text (YYYYMMDD); an empty text and a text that is no date are the person's errors.
  Date CheckDate(const std::string& who, const XmlValue& ymd, const char* what) {
    const Date date = FileDate(ymd.text);
    if (date.IsNull()) {
      if (Trim(ymd.text).empty() && !ymd.cut)
        AddError(who + " не заполнена " + what);
      else
        AddError(who + " неверная " + what + ": \"" + Shown(ymd.text, ymd, kDateWidth) + "\"");
    }
    return date;
  }

  // Texts longer than the register keeps them are errors of the person; names
  // that do not fit cannot even be passed to the registration. `value` is the
  // text as the load uses it, `read` the file's value it comes from: a value
  // the reader kept only the start of is longer than any column.
  bool CheckWidths(const std::string& who, const CaseText& c, const Person& person, const std::string& diag) {
    struct Width {
      const char* field;
      const std::string& value;
      const XmlValue& read;
      size_t width;
      bool blocksRegistration;
    } widths[] = {
        {"FAM", person.fam, c.fam, kNameWidth, true},
        {"IM", person.im, c.im, kNameWidth, true},
        {"OT", person.ot, c.ot, kNameWidth, true},
        {"MONAIM", c.monaim.text, c.monaim, kLpuNameWidth, true},
        {"DIAG", diag, c.diag, kDiagWidth, false},
        {"SUDL", c.sudl.text, c.sudl, kDocWidth, false},
        {"NUDL", c.nudl.text, c.nudl, kDocWidth, false},
        {"VUDL", c.vudl.text, c.vudl, kDocIssuerWidth, false},
    };
    bool registrable = true;
    for (const Width& w : widths) {
      if (!w.read.cut && CharCount(w.value) <= w.width) continue;
      AddError(who + " поле " + w.field + " длиннее " + std::to_string(w.width) + " символов" +
               (w.read.cut ? " (длина " + std::to_string(w.read.length) + ")" : ""));
      if (w.blocksRegistration) registrable = false;
    }
    return registrable;
  }

  void Register(const CaseText& c, const Person& person) {
    enterFssIns_.ClearParams();
    enterFssIns_.SetParam("FAM", person.fam);
    enterFssIns_.SetParam("IM", person.im);
    enterFssIns_.SetParam("OT", person.ot);
    enterFssIns_.SetParam("DR", person.dr);
    enterFssIns_.SetParam("L_NAMEF", c.monaim.text);
    enterFssIns_.SetParam("DATA_NS", person.dataNs);
    enterFssIns_.SetParam("KOD_T", "2");
    enterFssIns_.SetParam("MONTHS", month_);
    enterFssIns_.SetParam("YEARS", year_);
    enterFssIns_.Execute();
    if (enterFssIns_.Output("err").AsText() != "1") return;
    AddError("--------- " + person.fam + " " + person.im + "." + person.ot + ". ---------");
    const std::pair<const char*, const char*> flags[] = {
        {"err1", "  -   не заполнена фамилия"},
        {"err2", "  -   не заполнено имя"},
        {"err4", "  -   не заполнена дата рождения"},
        {"err7", "  -   не заполнена дата несчастного случая"},
    };
    for (const auto& [output, line] : flags)
      if (enterFssIns_.Output(output).AsText() == "1") AddError(line);
  }

  void StoreCase(const CaseText& c, const Person& person, int lpuId, const RegisterMatch& insured,
                 Date dataNl, const std::string& diag, Date dudl) {
    getNpp_.Close();
    getNpp_.SetParam("fam", UpperCase(Trim(c.fam.text)));
    getNpp_.SetParam("im", UpperCase(Trim(c.im.text)));
    getNpp_.SetParam("ot", UpperCase(Trim(c.ot.text)));
    getNpp_.SetParam("dr", person.dr);
    getNpp_.SetParam("data_ns", person.dataNs);
    getNpp_.Open();
    if (getNpp_.IsEmpty()) return;
    loadMedp_.ClearParams();
    loadMedp_.SetParam("N_PP", getNpp_.FieldByName("id"));
    loadMedp_.SetParam("LPU_ID", lpuId);
    loadMedp_.SetParam("SMO_ID", insured.smoCode);
    loadMedp_.SetParam("DATA_NL", dataNl);
    loadMedp_.SetParam("DIAG", diag);
    loadMedp_.SetParam("SUDL", c.sudl.text);
    loadMedp_.SetParam("NUDL", c.nudl.text);
    loadMedp_.SetParam("DUDL", dudl);
    loadMedp_.SetParam("VUDL", c.vudl.text);
    loadMedp_.SetParam("N_POL", insured.number);
    loadMedp_.SetParam("S_POL", insured.series);
    loadMedp_.SetParam("MONTHS", month_);
    loadMedp_.SetParam("YEARS", year_);
    loadMedp_.Execute();
  }

  void AddError(std::string line) {
    errors_.Add(std::move(line));
    personFailed_ = true;
  }

  // The person's unit is rolled back as it leaves scope; two blank lines close the person's block.
  void EndFailedPerson() {
    errors_.AddBlank();
    errors_.AddBlank();
    anyPersonFailed_ = true;
  }

  TDM& dm_;
  Ui& ui_;
  int year_, month_;
  LpuResolver lpu_;
  fb::StoredProc enterFssIns_;
  fb::StoredProc loadMedp_;
  fb::Query getNpp_;
  ErrorList errors_;
  bool personFailed_ = false;
  bool anyPersonFailed_ = false;
  std::int64_t personsStored_ = 0;
};

// Adds the file's year and its months to the period tree and shows them.
void BuildTree(TDM& dm, int year) {
  if (dm.FSS_t_write.IsActive()) dm.FSS_t_write.Commit();  // BUILD_TREE commits by itself
  fb::StoredProc buildTree(dm.FSS_t_write, "BUILD_TREE");
  buildTree.SetAutoCommit(true);
  buildTree.SetParam("N_YEAR", year);
  buildTree.Execute();
  dm.Tree.Close();
  dm.Tree.Open();
  dm.Tree.FetchAll();
}

// fss.xtr in the program directory, or nullopt when it is missing.
std::optional<std::string> MappingPath(const TDM& dm) {
  const std::filesystem::path programDir = std::filesystem::path(dm.GetConfig().Path()).parent_path();
  const std::string path = (programDir / kMappingFile).string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

constexpr const char* kNoMapping = "Не найден файл fss.xtr";

}  // namespace

std::optional<LoadFss1Input> AskLoadFss1(TDM& dm, Ui& ui) {
  if (!MappingPath(dm)) {
    ui.Message(MessageIcon::Error, kTitleError, kNoMapping);
    return std::nullopt;
  }
  const std::optional<std::string> chosen = ui.OpenFile(kFileFilter);
  if (!chosen) return std::nullopt;
  return LoadFss1Input{*chosen};
}

WorkflowResult RunLoadFss1(TDM& dm, Ui& ui, const LoadFss1Input& input) {
  const std::optional<std::string> mappingPath = MappingPath(dm);
  if (!mappingPath) return WorkflowResult::Refused(kNoMapping);
  const std::string programDir = std::filesystem::path(*mappingPath).parent_path().string();

  const std::string name = std::filesystem::path(input.file).filename().string();
  const std::string wrongName = FormatMessage("Имя файла %s не соответствует формату", {name});
  if (CharCount(name) != kFileNameLength) return WorkflowResult::Refused(wrongName);
  const std::string monthText = CharSub(name, 9, 2);
  const std::string yearText = CharSub(name, 5, 4);
  for (const std::string* text : {&monthText, &yearText})
    if (!ParseDigits(*text)) return WorkflowResult::Refused("'" + *text + "' is not a valid integer value");
  const int month = *ParseDigits(monthText);
  const int year = *ParseDigits(yearText);
  if (month < 1 || month > 12) return WorkflowResult::Refused(wrongName);

  // The whole file is read and checked before anything is stored, keeping
  // nothing but the number of its cases; the cases are read again as they are stored.
  std::optional<FssXmlReader> reader;
  size_t caseCount = 0;
  try {
    const FssXmlMapping mapping = FssXmlMapping::Load(*mappingPath);
    for (const char* field : kCaseFields)
      if (!mapping.HasItemField(field))
        throw FssXmlError(std::string("В файле fss.xtr не описано поле ") + field);
    caseCount = FssXmlReader(input.file, mapping).CountCases();
    reader.emplace(input.file, mapping);
  } catch (const FssXmlError& e) {
    return WorkflowResult::Refused(e.what());
  }

  // The register tables are opened before anything is stored, so that a table
  // or index that cannot be opened refuses the whole load.
  try {
    dm.insuredRegister.Reopen();
  } catch (const DbfError& e) {
    dm.insuredRegister.Close();
    return WorkflowResult::Refused(e.what());
  }
  RegisterTablesClosed registerClosed(dm.insuredRegister);

  BuildTree(dm, year);
  WorkflowResult result;
  {
    ToolPanelGuard panel(ui);
    PersonLoader loader(dm, ui, programDir, year, month);
    try {
      loader.Run(*reader, caseCount);
    } catch (const FssXmlError& e) {
      // The file changed since it was checked: what was stored before stays.
      result = WorkflowResult::Failed(e.what());
    } catch (const DbfError& e) {
      // A damaged insured-persons register: every later answer would be wrong.
      result = WorkflowResult::Failed(e.what());
    } catch (const fb::DbError& e) {
      result = WorkflowResult::Failed(DbErrorText(e));
    }
    result.errors = loader.Errors();
    result.records = loader.PersonsStored();
    if (result.outcome == Outcome::Done) {
      if (loader.AnyPersonFailed())
        result.outcome = Outcome::Refused;
      else
        result.message = ResultMessage{MessageIcon::Information, kTitleInformation, "Успешно загружено!"};
    }
  }
  // The lists show what was stored, whether or not some persons were refused;
  // the server learns the register's new size first, so the lists use its indexes.
  dm.RefreshIndexStatistics();
  dm.TreeAfterScroll();
  return result;
}

}  // namespace fssreg
