// Broken and hostile files through the commands that read them: every case
// ends with the command's message, exit status 1, and the register, the file
// and the folders around it exactly as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "dbf/DbfTable.h"
#include "fixtures/CliRun.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/Fss1Workspace.h"
#include "fixtures/Fss2File.h"
#include "fixtures/RegisterDump.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TfomsFiles.h"
#include "fixtures/TreatmentYear.h"
#include "reports/ZipPackage.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// A sound setting of one command: the program directory, the file of one kind
// it reads, and the command line that reads it.
struct Setting {
  // A type-erased owner of the fixture object (workspace, fund or insurer); its folders live as
  // long as the Setting, and the paths below point into them.
  std::shared_ptr<void> keep;  // the fixtures the paths below belong to
  // Register compared row by row before and after the run; Files scans its folder but skips this
  // file itself.
  std::string registerPath;
  // The path the damage is applied to and whose message the output must name.
  std::string file;
  std::vector<std::string> args;
};

// --- the settings, one per kind of file ---------------------------------------------

Setting LoadFss1Of(const std::function<std::string(const test::Fss1Workspace&)>& file) {
  // All four load-fss1 settings share one workspace shape and its LoadArgs, and differ only in
  // which of its files the lambda picks for damage.
  auto ws = std::make_shared<test::Fss1Workspace>(3);
  return {ws, ws->Home().RegisterPath(), file(*ws), ws->LoadArgs()};
}

Setting FssFile1() {
  return LoadFss1Of([](const test::Fss1Workspace& ws) { return ws.FssFile(); });
}
Setting FssXtr() {
  return LoadFss1Of([](const test::Fss1Workspace& ws) { return ws.Home().Path() + "/fss.xtr"; });
}
Setting PolisTable() {
  return LoadFss1Of([](const test::Fss1Workspace& ws) { return ws.PolisDir() + "/polis.dbf"; });
}
Setting PolisIndex() {
  return LoadFss1Of([](const test::Fss1Workspace& ws) { return ws.PolisDir() + "/polisfioy.ntx"; });
}

// The incoming folder is separate from the program directory, so Files scans two folders for this
// setting.
struct FundWithCases {
  test::TestProgramDir home;
  test::TempDir incoming;
};

Setting FssFile2() {
  auto fund = std::make_shared<FundWithCases>();
  // The register's person 11 and case 101 match the record written to the file below (same n_pp,
  // name and birth date), so the undamaged file describes a case the register holds.
  fund->home.RunSql(
      "insert into enter_fss (id, fam, im, ot, dr, months, years) values (11, 'ПЕТРОВ', 'ИВАН', 'ИЛЬИЧ', "
      "'1960-01-02', 7, 2013)@"
      "insert into medp (id, n_pp, sum_l, months, years, fss_upload) values (101, 11, 1500.25, 7, 2013, "
      "'2013-08-01')@");
  const std::string file = fund->incoming.File("PR99000130801.dbf");
  test::Fss2Record record;
  record.nPp = 101, record.fam = "ПЕТРОВ", record.im = "ИВАН", record.ot = "ИЛЬИЧ";
  record.dr = Date::FromYmd(1960, 1, 2);
  test::WriteFss2File(file, {record});
  return {fund, fund->home.RegisterPath(), file, {"--home", fund->home.Path(), "load-fss2", file}};
}

struct Insurer {
  // Each insurer setting gets its own program directory with one insurer and one provider already
  // inserted before its file is written.
  Insurer() : home("SMO_2778") {
    home.RunSql(
        "insert into smo (smo_id, name, ogrn) values ('2778', 'Надежда-Мед', '1037800123455')@"
        "insert into lpu (lpu_id, name, ogrn) values (1, 'ГБУЗ ГБ №2', '1027800061234')@");
  }
  test::TestProgramDir home;
  test::TempDir incoming;
};

Setting SmoFile1() {
  auto insurer = std::make_shared<Insurer>();
  const std::string file = insurer->incoming.File("fss_0713.dbf");
  test::WriteSmo1File(file, {{11, "Петров", "Пётр", "Павлович", Date::FromYmd(1970, 3, 5),
                              Date::FromYmd(2013, 7, 12), Date::FromYmd(2013, 6, 20)}});
  return {insurer, insurer->home.RegisterPath(), file, {"--home", insurer->home.Path(), "load-tfoms", file}};
}

Setting SmoFile2() {
  auto insurer = std::make_shared<Insurer>();
  // Person 11 must be in enter_smo because the case written below refers to n_pp 11.
  insurer->home.RunSql(
      "insert into enter_smo (n_pp, fam, im, ot, dr, months, years) values (11, 'ПЕТРОВ', 'ПЁТР', "
      "'ПАВЛОВИЧ', "
      "'1970-03-05', 7, 2013)@");
  const std::string file = insurer->incoming.File("medp_2778_fss_0813.dbf");
  test::Smo2Case c;
  c.nPp = 11, c.nId = 101, c.lOgrn = "1027800061234", c.typeH = "1", c.kodD = "S72.0";
  c.dataNl = Date::FromYmd(2013, 7, 1), c.dataOl = Date::FromYmd(2013, 7, 15), c.sumL = Decimal(1234550, 2);
  test::WriteSmo2File(file, {c});
  return {insurer, insurer->home.RegisterPath(), file, {"--home", insurer->home.Path(), "load-tfoms", file}};
}

struct FundWithTemplates {
  // Templates are added at construction, so templates/t2.xltx exists before a damage replaces it;
  // `out` holds the printed workbook.
  FundWithTemplates() { home.AddTemplates(); }
  test::TestProgramDir home;
  test::TempDir out;
};

Setting RegisterTemplate() {
  auto fund = std::make_shared<FundWithTemplates>();
  fund->home.RunSql(
      "insert into enter_fss (id, fam, im, ot, dr, months, years) values (11, 'ПЕТРОВ', 'ИВАН', 'ИЛЬИЧ', "
      "'1960-01-02', 7, 2013)@"
      "insert into medp (id, n_pp, sum_l, months, years) values (101, 11, 1500.25, 7, 2013)@");
  return {
      fund,
      fund->home.RegisterPath(),
      fund->home.Path() + "/templates/t2.xltx",
      {"--home", fund->home.Path(), "print-register", "--year", "2013", "--out", fund->out.File("r.xlsx")}};
}

// A person of the register and a stay of theirs in the hospital database of 2013.
struct FundWithTreatment {
  // The register person and the hospital stay share name and birth date, and the stay begins the
  // day after data_ns. The year is closed before FSS.ini is written with its section, so
  // search-cases --year 2013 reads that hospital database.
  FundWithTreatment() {
    home.RunSql(
        "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '1027800000011')@"
        "insert into enter_fss (fam, im, ot, dr, data_ns, months, years)"
        " values ('ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ', '1970-05-01', '2013-03-10', 3, 2013)@");
    test::HospitalStay stay;
    stay.family = "ИВАНОВ", stay.name = "ИВАН", stay.father = "ИВАНОВИЧ";
    stay.dr = Date::FromYmd(1970, 5, 1);
    stay.startd = Date::FromYmd(2013, 3, 11), stay.finish = Date::FromYmd(2013, 3, 20);
    year.hospital.AddStay(stay);
    year.Close();
    home.WriteIni("[Options]\nFSSDb=" + home.RegisterPath() + "\nRunMode=TFOMS\n" + year.IniSection());
  }
  test::TestProgramDir home;
  test::TreatmentYear year{2013};
};

Setting HospitalDatabase() {
  auto fund = std::make_shared<FundWithTreatment>();
  return {fund,
          fund->home.RegisterPath(),
          fund->year.hospital.Path(),
          {"--home", fund->home.Path(), "search-cases", "--year", "2013"}};
}

// The persons command only needs the settings file here, and the damaged file is FSS.ini itself.
Setting Ini() {
  auto home = std::make_shared<test::TestProgramDir>();
  return {home, home->RegisterPath(), home->Path() + "/FSS.ini", {"--home", home->Path(), "persons"}};
}

// --- the damages ----------------------------------------------------------------------

std::string Garbage(size_t size) {
  // A fixed seed gives the same bytes on every run, so a failing case repeats; each generator
  // output keeps only its low 8 bits through the char cast.
  std::mt19937 random(20130701);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Writes a 16-bit value low byte first; bits above 0xFFFF are lost.
void PutU16(std::string& b, size_t at, unsigned value) {
  b[at] = static_cast<char>(value & 0xFF);
  b[at + 1] = static_cast<char>(value >> 8);
}

// What a damage does to the file at `path`; it may leave something (a lock) held until it goes.
using Damage = std::function<std::shared_ptr<void>(const std::string& path)>;

// Reads the whole file, edits it in memory and writes it back; the empty holder means nothing
// stays held.
Damage Rewrite(std::function<void(std::string&)> change) {
  return [change](const std::string& path) {
    std::string bytes = test::ReadBytes(path);
    change(bytes);
    test::WriteBytes(path, bytes);
    return std::shared_ptr<void>();
  };
}
Damage Truncated(size_t keep) {
  // std::min keeps resize from growing a file shorter than `keep` with zero bytes; such a file
  // stays as it was.
  return Rewrite([keep](std::string& b) { b.resize(std::min(keep, b.size())); });
}
Damage CutInHalf() {
  // Odd sizes round down: 4097 bytes become 2048.
  return Rewrite([](std::string& b) { b.resize(b.size() / 2); });
}
Damage BinaryGarbage() {
  // The content is replaced by exactly 4096 random bytes, whatever the original size was.
  return Rewrite([](std::string& b) { b = Garbage(4096); });
}
Damage Replace(const std::string& from, const std::string& to) {
  return Rewrite([from, to](std::string& b) {
    const size_t at = b.find(from);
    // Throws when the text is absent, so the case cannot quietly run against an undamaged file.
    if (at == std::string::npos) throw std::logic_error("no " + from + " in the file");
    b.replace(at, from.size(), to);
  });
}
Damage ADirectory() {
  return [](const std::string& path) {
    // The file is removed first so a folder of the same name can take its place.
    fs::remove(path);
    fs::create_directory(path);
    return std::shared_ptr<void>();
  };
}
// A zip package of another kind in place of the workbook template (an
// OpenDocument spreadsheet): a sound archive with no workbook in it.
Damage AnotherPackage() {
  return [](const std::string& path) {
    reports::ZipPackage package;
    package.SetPart("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    package.SetPart("content.xml", "<?xml version=\"1.0\"?><office:document-content/>");
    // The template is removed and an archive with only mimetype and content.xml is written in its
    // place: a valid zip with no workbook part.
    fs::remove(path);
    package.Write(path);
    return std::shared_ptr<void>();
  };
}
// A name that cannot be opened: a link that leads round in a circle (the tests
// run as the superuser too, whom file permissions do not stop).
Damage Unreadable() {
  return [](const std::string& path) {
    fs::remove(path);
    // Link targets are bare file names, so they resolve in the same folder. For /d/t2.xltx:
    // t2.xltx.loop2 points to t2.xltx.loop, which points back to t2.xltx.loop2, and t2.xltx points
    // into that circle. Opening the path therefore fails even for the superuser.
    fs::create_symlink(fs::path(path).filename().string() + ".loop", path + ".loop2");
    fs::create_symlink(fs::path(path).filename().string() + ".loop2", path + ".loop");
    fs::create_symlink(fs::path(path).filename().string() + ".loop", path);
    return std::shared_ptr<void>();
  };
}
// A named pipe nobody writes to: opening it for reading would wait for ever.
Damage APipe() {
  return [](const std::string& path) {
    fs::remove(path);
    // The FIFO is readable and writable by its owner only; a failed mkfifo throws, so the case
    // never runs on the original file.
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    return std::shared_ptr<void>();
  };
}
// The table opened exclusively by another program (this test) while the command runs.
Damage LockedTable() {
  return [](const std::string& path) {
    // The table is opened exclusively in this process; the returned holder keeps it open until the
    // test resets it after the command has run.
    auto table = std::make_shared<DbfTable>();
    table->SetDatabaseName(fs::path(path).parent_path().string());
    table->SetTableName(fs::path(path).filename().string());
    table->SetExclusive(true);
    table->Open();
    return std::shared_ptr<void>(table);
  };
}
// The index of a table that now holds only its first record: the index's
// entries point past the end of the table.
Damage IndexBeyondItsTable() {
  return [](const std::string& path) {
    // The table edited is always the sibling polis.dbf, whichever index path was passed in.
    const std::string table = (fs::path(path).parent_path() / "polis.dbf").string();
    std::string bytes = test::ReadBytes(table);
    // In the dBASE header, bytes 8-9 give the header length and bytes 10-11 the record length,
    // both little-endian.
    const unsigned headerLength = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9])
                                                                             << 8;
    const unsigned recordLength =
        static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    // Keeps the header and exactly one record.
    bytes.resize(headerLength + recordLength);
    // Sets the 32-bit record count at bytes 4-7 to 1, so the header agrees with the shortened
    // body.
    bytes[4] = 1, bytes[5] = bytes[6] = bytes[7] = 0;
    // Appends the 0x1A end-of-file byte after the single record.
    test::WriteBytes(table, bytes + "\x1A");
    return std::shared_ptr<void>();
  };
}

// --- the table ------------------------------------------------------------------------

struct Case {
  // Label of the kind of file, used with `damage` in the trace of a failing case.
  const char* kind;
  // Factory called anew for each case, so every damage hits a fresh setting.
  Setting (*setting)();
  const char* damage;
  Damage apply;
  // A text the command's output must hold: "%s" stands for the file's full
  // path, "%n" for its name.
  std::string message;
  // load-fss1 puts the file's year into the period tree before the first
  // person; a register index found damaged at the first person leaves that.
  bool yearInTree = false;
};

// Replaces every "%s" with the full path and every "%n" with the file name: "%n" for
// /tmp/x/fss_0713.dbf gives "fss_0713.dbf".
std::string Expand(std::string text, const std::string& path) {
  for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, path);
  for (size_t at; (at = text.find("%n")) != std::string::npos;)
    text.replace(at, 2, fs::path(path).filename().string());
  return text;
}

// The files of the folders of the register and of the damaged file, with their bytes.
std::map<std::string, std::string> Files(const Setting& s) {
  // When the register and the file share a folder, the map keys by path, so entries scanned twice
  // count once.
  std::map<std::string, std::string> files;
  for (const fs::path& dir : {fs::path(s.registerPath).parent_path(), fs::path(s.file).parent_path()}) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const fs::path& p = entry.path();
      // The register is compared through its dump, and workbook files are left out of the byte
      // comparison.
      if (p == s.registerPath || p.extension() == ".xlsx") continue;
      std::error_code ec;
      // symlink_status does not follow links, so the loop links and the FIFO are recorded as
      // "<other>" and never opened; an error from the status also gives "<other>".
      files[p.string()] =
          fs::is_regular_file(fs::symlink_status(p, ec)) ? test::ReadBytes(p.string()) : "<other>";
    }
  }
  return files;
}

// The rows that `before` and `after` do not share, each marked "-" (gone) or "+" (new).
std::vector<std::string> Changes(const std::vector<std::string>& before,
                                 const std::vector<std::string>& after) {
  std::vector<std::string> gone, added, changes;
  // std::set_difference needs both lists sorted in the same order. With before {a, b} and after
  // {b, c}, the result is {"- a", "+ c"}.
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  for (const auto& row : gone) changes.push_back("- " + row);
  for (const auto& row : added) changes.push_back("+ " + row);
  return changes;
}

std::vector<Case> DbfCases(const char* kind, Setting (*setting)(), const std::string& cannotOpen) {
  // An empty `cannotOpen` keeps the table layer's own message; otherwise the command's message
  // replaces it in all eight cases, as for FSS file #2.
  const auto expect = [&](const char* layerText) {
    return cannotOpen.empty() ? std::string(layerText) : cannotOpen;
  };
  return {
      {kind, setting, "truncated in its header", Truncated(20), expect("Error on Read of file %s")},
      {kind, setting, "wrong version", Rewrite([](std::string& b) { b[0] = 0x02; }),
       expect("Table Header for %s is invalid")},
      {kind, setting, "header beyond the file",
       Rewrite([](std::string& b) { PutU16(b, 8, static_cast<unsigned>(b.size()) + 512); }),
       expect("Table Header for %s is invalid")},
      {kind, setting, "binary garbage", BinaryGarbage(), expect("Table Header for %s is invalid")},
      {kind, setting, "a directory", ADirectory(), expect("Access denied to file %s")},
      {kind, setting, "unreadable", Unreadable(), expect("Access denied to file %s")},
      {kind, setting, "a named pipe", APipe(), expect("Access denied to file %s")},
      {kind, setting, "locked by another program", LockedTable(), expect("Access denied to file %s")},
  };
}

std::vector<Case> AllCases() {
  // The hand-written cases cover the XML, text, index, template, database and settings files; each
  // table kind gets its eight cases below.
  std::vector<Case> cases = {
      {"FSS file #1", FssFile1, "truncated", CutInHalf(), "файл обрывается, не закрыт элемент <FSS>"},
      {"FSS file #1", FssFile1, "wrong version", Replace("version=\"1.0\"", "version=\"2.0\""),
       "Ошибка в файле %n, строка 1: Unsupported version '2.0'"},
      {"FSS file #1", FssFile1, "binary garbage", BinaryGarbage(), "Ошибка в файле %n, строка"},
      {"FSS file #1", FssFile1, "a directory", ADirectory(), "Не удалось открыть файл %n"},
      {"FSS file #1", FssFile1, "unreadable", Unreadable(), "Не удалось открыть файл %n"},
      {"FSS file #1", FssFile1, "a named pipe", APipe(), "Не удалось открыть файл %n"},
      {"fss.xtr", FssXtr, "truncated", CutInHalf(), "fss.xtr"},
      {"fss.xtr", FssXtr, "binary garbage", BinaryGarbage(), "fss.xtr"},
      {"fss.xtr", FssXtr, "a directory", ADirectory(), "Не найден файл fss.xtr"},
      {"fss.xtr", FssXtr, "unreadable", Unreadable(), "Не найден файл fss.xtr"},
      {"polisfioy.ntx", PolisIndex, "index pointing outside its table", IndexBeyondItsTable(),
       "Index file %s does not match table", true},
      {"polisfioy.ntx", PolisIndex, "truncated", CutInHalf(), "%s"},
      {"polisfioy.ntx", PolisIndex, "binary garbage", BinaryGarbage(), "%s"},
      {"polisfioy.ntx", PolisIndex, "a directory", ADirectory(), "%s"},
      {"t2.xltx", RegisterTemplate, "truncated", CutInHalf(),
       "Файл-шаблон %s повреждён: это не архив книги (не zip). Печать в Excel не возможна"},
      {"t2.xltx", RegisterTemplate, "wrong version", AnotherPackage(),
       "Файл-шаблон %s повреждён: это не книга Office Open XML (нет описания частей). Печать в Excel не "
       "возможна"},
      {"t2.xltx", RegisterTemplate, "binary garbage", BinaryGarbage(),
       "Файл-шаблон %s повреждён: это не архив книги (не zip). Печать в Excel не возможна"},
      {"t2.xltx", RegisterTemplate, "a directory", ADirectory(),
       "Не найден файл-шаблон t2.xltx. Печать в Excel не возможна"},
      {"t2.xltx", RegisterTemplate, "unreadable", Unreadable(), "Не найден файл-шаблон t2.xltx"},
      {"hospital database", HospitalDatabase, "truncated", CutInHalf(), "Ошибка"},
      {"hospital database", HospitalDatabase, "binary garbage", BinaryGarbage(),
       "Ошибка подключения к базе: %s"},
      {"hospital database", HospitalDatabase, "a directory", ADirectory(), "Ошибка подключения к базе: %s"},
      {"hospital database", HospitalDatabase, "unreadable", Unreadable(), "Ошибка подключения к базе: %s"},
      {"FSS.ini", Ini, "binary garbage", BinaryGarbage(),
       "Файл настроек FSS.ini не удалось прочитать (%s: это не текстовый файл). Приложение будет закрыто"},
      {"FSS.ini", Ini, "a directory", ADirectory(),
       "Файл настроек FSS.ini не удалось прочитать (%s: это папка, а не файл). Приложение будет закрыто"},
      {"FSS.ini", Ini, "unreadable", Unreadable(), "FSS.ini"},
  };
  // Four table kinds of eight cases each are appended after the hand-written ones.
  for (auto&& more : {DbfCases("polis.dbf", PolisTable, ""),
                      DbfCases("FSS file #2", FssFile2, "Ошибка при открытии файла %n"),
                      DbfCases("SMO file #1", SmoFile1, ""), DbfCases("SMO file #2", SmoFile2, "")})
    cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

TEST(HostileFilesCommand, EveryBrokenFileIsRefusedWithItsMessageAndChangesNothing) {
  for (const Case& c : AllCases()) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.damage);
    const Setting setting = c.setting();
    // The damage comes before both snapshots, so "before" already includes it; the test checks
    // that the command changes nothing more.
    std::shared_ptr<void> held = c.apply(setting.file);
    const auto registerBefore = test::RegisterDump(setting.registerPath);
    const auto filesBefore = Files(setting);

    const test::CliResult run = RunCli(setting.args);

    EXPECT_EQ(run.exitCode, 1) << run.output;
    // Every refusal must mention "Ошибка" as well as the case's own text.
    EXPECT_NE(run.output.find("Ошибка"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(Expand(c.message, setting.file)), std::string::npos)
        << "expected: " << Expand(c.message, setting.file) << "\n"
        << run.output;
    // The lock is held through the command's run and released before the after-state is taken.
    held.reset();
    std::vector<std::string> changes = Changes(registerBefore, test::RegisterDump(setting.registerPath));
    // Only added TREE rows are forgiven, and only for cases that set yearInTree; any other change
    // still fails.
    if (c.yearInTree)
      std::erase_if(changes, [](const std::string& row) { return row.starts_with("+ TREE|"); });
    EXPECT_EQ(changes, std::vector<std::string>{}) << run.output;
    // The whole path-to-bytes map must match, so an added, removed or rewritten file in either
    // folder fails the case.
    EXPECT_TRUE(Files(setting) == filesBefore) << "the files around the register or the damaged file changed";
  }
}

}  // namespace
}  // namespace fssreg
