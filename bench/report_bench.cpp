// The register printout of 10,000 treatment cases: the report engine filling
// template t2 and saving the workbook, against libxlsxwriter writing the same
// cells, number formats, row heights, merge, formula and grid lines from
// scratch, in the same run and taking turns. Prints cases per second of each
// and the ratio of the engine's time to libxlsxwriter's (below 1.5 is the
// aim), for wall-clock and processor time. BM_PrintRegister runs the whole
// printout ("Печать всех") on a register holding the cases, reading them
// person by person. REPORT_BENCH_CASES sets the number of cases.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "fixtures/RegisterFiller.h"
#include "fixtures/TestDataModule.h"
#include "reports/PrintRegister.h"
#include "reports/RegisterSheet.h"
#include "reports/TextWidth.h"
#include "reports/Workbook.h"
#include "util/Decimal.h"

using namespace fssreg;

namespace {

// Case i belongs to person i / 4, so cases 0 to 3 share person 0. The same count splits the filled
// register, where the division truncates: 10,002 cases give 2,500 persons.
constexpr int kCasesPerPerson = 4;
// A row whose person or provider wraps is set to lines times this; three lines give 38.25 points.
// A row of one line keeps the default.
constexpr double kRowHeight = 12.75;  // the template's default row height, points

// Unset gives 10,000. Text atoi cannot read gives 0, and a negative count leaves Cases() empty,
// because its loop never runs.
int CaseCount() {
  const char* text = std::getenv("REPORT_BENCH_CASES");
  return text ? std::atoi(text) : 10000;
}

// Built once per process and named by the process id, so two runs at once do not write each
// other's workbooks; main removes it at the end.
std::filesystem::path Dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("fssreg_report_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string TemplatePath() {
  return (std::filesystem::path(FSSREG_BIN_DIR) / "templates" / "t2.xltx").string();
}

// The array sizes 7, 4 and 5 are written out again as the moduli in Cases(); a change to either
// one needs the same change to the other.
const char* const kSurnames[] = {"Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Васильев"};
const char* const kProviders[] = {"ГБУЗ \"Городская больница №2\" ООО \"СК Надежда\"",
                                  "ГБУЗ \"Областная клиническая больница\" ЗАО \"МАКС-М\"",
                                  "ГАУЗ \"Центральная городская клиническая больница\" ООО \"СК Надежда\"",
                                  "ГБУЗ \"Детская областная больница\" ЗАО \"МАКС-М\""};
const char* const kKinds[] = {"КС", "ДСП", "СД", "СПС", "АПП"};

// The cases as the register's statement returns them: persons with four cases each, every
// fifth case not yet sent to the insurer.
const std::vector<reports::RegisterCase>& Cases() {
  // Built once, on first call; main calls it before running the benchmarks, so no timing includes
  // this loop. For example, i = 13 is person 3, with treatment from 14 February 2013, diagnosis
  // S72.3 and an SMO upload date. i = 0, 5, 10 get no SMO upload date. The day 1 + i % 27 never
  // passes 27, so every month gives a valid date.
  static const std::vector<reports::RegisterCase> cases = [] {
    std::vector<reports::RegisterCase> rows;
    const int count = CaseCount();
    for (int i = 0; i < count; ++i) {
      const int person = i / kCasesPerPerson;
      const Date from = Date::FromYmd(2013, 1 + i % 12, 1 + i % 27);
      reports::RegisterCase c;
      c.fio = std::string(kSurnames[person % 7]) + " Иван" + std::to_string(person) + " Петрович ";
      c.dr = Date::FromDays(20000 + person % 9000);
      c.dataNs = Date::FromDays(40000 + person % 900);
      c.lpuName = std::string(kProviders[i % 4]);
      c.typehName = std::string(kKinds[i % 5]);
      c.dataNl = from;
      c.dataOl = Date::FromDays(from.Days() + 10);
      c.kodD = std::string("S72.") + std::to_string(i % 10);
      c.sumL = Decimal(1000000 + i * 37, 2);
      c.fssUpload = Date::FromDays(from.Days() + 40);
      if (i % 5) c.smoUpload = Date::FromDays(from.Days() + 20);
      rows.push_back(c);
    }
    return rows;
  }();
  return cases;
}

// Each iteration loads the template again, adds every case, finishes the sheet and overwrites
// engine.xlsx. The iteration-invariant rate multiplies the case count by the iterations and
// divides by the time, giving cases per second. file_kb reads the file left by the last iteration.
void BM_ReportEngine(benchmark::State& state) {
  const auto& cases = Cases();
  const std::string out = (Dir() / "engine.xlsx").string();
  for (auto _ : state) {
    auto book = reports::Workbook::FromTemplate(TemplatePath());
    reports::RegisterSheet sheet(book.Sheet());
    for (const auto& c : cases) sheet.AddCase(c);
    sheet.Finish();
    book.Save(out);
  }
  state.counters["cases_per_s"] =
      benchmark::Counter(static_cast<double>(cases.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(out)) / 1024;
}

// libxlsxwriter fixes a cell's whole format when it writes the cell: one format per column kind,
// each with the grid lines, and the bold ones of the total row.
struct PeerFormats {
  lxw_format *number, *text, *date, *money, *total, *totalMoney, *title, *heading;
  // The formats belong to the workbook passed in, so each iteration's new workbook gets its own
  // set.
  explicit PeerFormats(lxw_workbook* book) {
    // The vertical top alignment is set first. A nonzero align then adds a horizontal one beside
    // it, and 0 keeps the default horizontal alignment.
    auto make = [&](bool bold, bool wrap, const char* numFormat, uint8_t align) {
      lxw_format* f = workbook_add_format(book);
      format_set_border(f, LXW_BORDER_THIN);
      format_set_font_name(f, "Arial");
      format_set_font_size(f, 10);
      format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
      if (align) format_set_align(f, align);
      if (bold) format_set_bold(f);
      if (wrap) format_set_text_wrap(f);
      if (numFormat) format_set_num_format(f, numFormat);
      return f;
    };
    number = make(false, false, nullptr, LXW_ALIGN_CENTER);
    text = make(false, true, nullptr, 0);
    date = make(false, false, "dd.mm.yyyy", LXW_ALIGN_CENTER);
    money = make(false, false, "0.00", 0);
    total = make(true, false, nullptr, LXW_ALIGN_CENTER);
    totalMoney = make(true, false, "0.00", 0);
    title = make(true, true, nullptr, LXW_ALIGN_CENTER);
    heading = make(true, true, nullptr, LXW_ALIGN_CENTER);
  }
};

// A null date is written as a blank cell in the blank format. That cell still gets its grid lines,
// which an empty, unwritten cell would lack.
void PeerDate(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const Value& value, lxw_format* date,
              lxw_format* blank) {
  if (value.IsNull()) {
    worksheet_write_blank(sheet, row, col, blank);
  } else {
    worksheet_write_number(sheet, row, col, value.AsDate().Days(), date);
  }
}

void BM_Libxlsxwriter(benchmark::State& state) {
  const auto& cases = Cases();
  const std::string out = (Dir() / "peer.xlsx").string();
  // The eleven widths line up with the eleven headings and the col < 11 loops. Index 1 and index 4
  // also drive the wrap count of the person and provider.
  const double widths[] = {5.7, 30.7, 11.7, 11.7, 34.7, 9.7, 23.7, 9.7, 13.7, 11.7, 11.7};
  const char* headings[] = {"№ п/п",
                            "Фамилия, имя, отчество",
                            "Дата рождения",
                            "Дата несчастного случая",
                            "Медицинская организация, страховая медицинская организация",
                            "Вид помощи",
                            "Период лечения",
                            "Диагноз по МКБ-10",
                            "Стоимость, руб.",
                            "Передано в ФСС",
                            "Передано в СМО"};
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(out.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Реестр");
    PeerFormats f(book);
    for (int col = 0; col < 11; ++col) worksheet_set_column(sheet, col, col, widths[col], nullptr);
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9);
    // Zero-based rows: the title is merged over row 0, headings are in row 2, column numbers 1 to
    // 11 in row 3, and cases start at row 4, which Excel calls row 5.
    worksheet_merge_range(
        sheet, 0, 0, 0, 10,
        "Реестр случаев оказания медицинской помощи лицам, пострадавшим в результате тяжёлых "
        "несчастных случаев на производстве",
        f.title);
    for (int col = 0; col < 11; ++col) {
      worksheet_write_string(sheet, 2, col, headings[col], f.heading);
      worksheet_write_number(sheet, 3, col, col + 1, f.number);
    }
    lxw_row_t row = 4;
    int n = 1;
    for (const auto& c : cases) {
      worksheet_write_number(sheet, row, 0, n++, f.number);
      worksheet_write_string(sheet, row, 1, c.fio.AsText().c_str(), f.text);
      PeerDate(sheet, row, 2, c.dr, f.date, f.number);
      PeerDate(sheet, row, 3, c.dataNs, f.date, f.number);
      worksheet_write_string(sheet, row, 4, c.lpuName.AsText().c_str(), f.text);
      worksheet_write_string(sheet, row, 5, c.typehName.AsText().c_str(), f.number);
      worksheet_write_string(sheet, row, 6, (c.dataNl.AsText() + "-" + c.dataOl.AsText()).c_str(), f.number);
      worksheet_write_string(sheet, row, 7, c.kodD.AsText().c_str(), f.number);
      worksheet_write_number(sheet, row, 8, c.sumL.AsDouble(), f.money);
      PeerDate(sheet, row, 9, c.fssUpload, f.date, f.number);
      PeerDate(sheet, row, 10, c.smoUpload, f.date, f.number);
      // the row high enough for the wrapped person and provider, as the engine makes it
      const int lines = std::max(reports::WrappedLineCount(c.fio.AsText(), widths[1]),
                                 reports::WrappedLineCount(c.lpuName.AsText(), widths[4]));
      // Only rows of more than one line get an explicit height, as with the engine.
      if (lines > 1) worksheet_set_row(sheet, row, lines * kRowHeight, nullptr);
      ++row;
    }
    // After the loop, row equals 4 plus the case count. With 10,000 cases the total is at
    // zero-based row 10,004, and SUM(I5:I10004) covers Excel rows 5 to 10,004, exactly the case
    // rows.
    worksheet_merge_range(sheet, row, 0, row, 7, "ИТОГО:", f.total);
    const std::string formula = "=SUM(I5:I" + std::to_string(row) + ")";
    worksheet_write_formula(sheet, row, 8, formula.c_str(), f.totalMoney);
    worksheet_write_blank(sheet, row, 9, f.number);
    worksheet_write_blank(sheet, row, 10, f.number);
    // workbook_close writes the file, so a failed write shows up here, and the benchmark stops
    // with an error.
    if (workbook_close(book) != LXW_NO_ERROR)
      state.SkipWithError("libxlsxwriter could not write the workbook");
  }
  state.counters["cases_per_s"] =
      benchmark::Counter(static_cast<double>(cases.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(out)) / 1024;
}

// A register with the cases of July 2013, four a person, and the month chosen in the period tree.
test::TestDataModule& FilledRegister() {
  // The module and its filling are static, so the register is filled once per process. A later
  // call only repeats the check of the stored result, throwing each time when the period was not
  // found.
  static test::TestDataModule module;
  static const bool filled = [] {
    test::RegisterFiller filler(module.dm.FSS_t_write);
    filler.AddReferences(2013);
    filler.FillPeriod(2013, 7, CaseCount() / kCasesPerPerson, kCasesPerPerson, false);
    filler.Commit();
    // The tree is reopened after the commit so that it reads July 2013 before SelectPeriod looks
    // for it.
    module.dm.Tree.Close();
    module.dm.Tree.Open();
    return module.dm.SelectPeriod(2013, 7);
  }();
  if (!filled) throw std::runtime_error("the period of the filled register is not in the tree");
  return module;
}

void BM_PrintRegister(benchmark::State& state) {
  auto& module = FilledRegister();
  auto input = reports::AskPrintRegister(module.dm);
  input->templatePath = TemplatePath();
  input->outPath = (Dir() / "printout.xlsx").string();
  input->open = false;
  // Holds the record count of the last iteration only; each run prints the same register.
  std::int64_t cases = 0;
  for (auto _ : state) cases = reports::RunPrintRegister(module.dm, module.ui, *input).records;
  state.counters["cases_per_s"] =
      benchmark::Counter(static_cast<double>(cases), benchmark::Counter::kIsIterationInvariantRate);
}

// The printout is heavier, so it gets fewer repetitions. main reads the medians over repetitions
// from MedianReporter.
BENCHMARK(BM_ReportEngine)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(2);
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(2);
BENCHMARK(BM_PrintRegister)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  fssreg::bench::InitializeTakingTurns(argc, argv);
  // Builds the cases here, outside any timed loop, before the first benchmark asks for them.
  Cases();
  fssreg::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto engine = reporter.medians.find("BM_ReportEngine");
  const auto peer = reporter.medians.find("BM_Libxlsxwriter");
  const auto whole = reporter.medians.find("BM_PrintRegister");
  // Medians are in the milliseconds the benchmarks report, so dividing by 1,000 gives seconds.
  // With 10,000 cases and a median of 2,000 ms, this prints 5,000 cases/s.
  if (whole != reporter.medians.end())
    std::cout << "whole printout from the register, median: "
              << static_cast<double>(Cases().size()) / (whole->second.first / 1000) << " cases/s\n";
  // The ratio is printed only when both the engine and libxlsxwriter ran, for example when a
  // filter left one out.
  if (engine != reporter.medians.end() && peer != reporter.medians.end()) {
    const double cases = static_cast<double>(Cases().size());
    std::cout << "register printout of " << Cases().size() << " cases, median:"
              << " engine " << cases / (engine->second.first / 1000) << " cases/s,"
              << " libxlsxwriter " << cases / (peer->second.first / 1000) << " cases/s;"
              << " engine/libxlsxwriter time: wall " << engine->second.first / peer->second.first << ", cpu "
              << engine->second.second / peer->second.second << " (aim: at most 1.5)\n";
  }
  // Removes the engine, libxlsxwriter and printout workbooks with their directory.
  std::filesystem::remove_all(Dir());
  benchmark::Shutdown();
  return 0;
}
