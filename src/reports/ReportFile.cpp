/*
 * Builds the paths of templates and new report workbooks, and turns the failures of opening a
 * template or saving a workbook into a WorkflowResult that carries a user message instead of an
 * exception. OpenTemplate and SaveReport are the two ends of a report run. OpenTemplate gives the
 * Workbook to fill; when it cannot, it returns nothing and sets the result. SaveReport writes the
 * filled workbook, making its folder first, and can hand the file to the UI to open.
 */
#include "reports/ReportFile.h"

#include <filesystem>
#include <system_error>

#include "core/Ui.h"
#include "reports/ReportError.h"
#include "util/MessageFormat.h"

namespace fssreg::reports {

namespace {

// FormatMessage fills each %s in the order of its list: the missing-template and no-program texts
// take one value, the other two take a file and then the exception's text.
constexpr const char* kTemplateMissing = "Не найден файл-шаблон %s. Печать в Excel не возможна";
constexpr const char* kTemplateDamaged = "Файл-шаблон %s повреждён: %s. Печать в Excel не возможна";
constexpr const char* kNotSaved = "Не удалось сохранить отчёт в файл %s: %s";
constexpr const char* kNoProgram =
    "Отчёт сохранён в файл %s. Не найдена программа, которая может его открыть";
constexpr const char* kExtension = ".xlsx";

}  // namespace

std::string TemplatePath(const std::string& programDir, const std::string& fileName) {
  return (std::filesystem::path(programDir) / "templates" / fileName).string();
}

std::string NewReportPath(const std::string& folder, const std::string& name, std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char stamp[32];
  // The stamp always has the same width, so the files of one report sort by the time they were
  // made, to the second.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::filesystem::path dir(folder);
  const std::string base = name + "_" + stamp;
  std::filesystem::path path = dir / (base + kExtension);
  std::error_code ec;
  // When exists fails it sets ec and returns false, which ends the loop on the current candidate.
  // Counting starts at 2, so a second workbook made in the same second becomes "…-2.xlsx".
  for (int n = 2; std::filesystem::exists(path, ec); ++n)
    path = dir / (base + "-" + std::to_string(n) + kExtension);
  return path.string();
}

std::optional<Workbook> OpenTemplate(const std::string& templatePath, WorkflowResult& result) {
  const std::string fileName = std::filesystem::path(templatePath).filename().string();
  std::error_code ec;
  // With an error code, is_regular_file returns false on any error, so a path that cannot be
  // inspected, or a directory, is also reported as a missing template.
  if (!std::filesystem::is_regular_file(templatePath, ec)) {
    result = WorkflowResult::Failed(FormatMessage(kTemplateMissing, {fileName}));
    return std::nullopt;
  }
  try {
    return Workbook::FromTemplate(templatePath);
  } catch (const ReportError& e) {
    result = WorkflowResult::Failed(FormatMessage(kTemplateDamaged, {templatePath, e.what()}));
    return std::nullopt;
  }
}

WorkflowResult SaveReport(Workbook& book, const std::string& path, bool open, Ui& ui) {
  try {
    const auto folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // An empty parent path means a bare file name in the working directory, so no folder is made.
    // A folder that cannot be made is rethrown as ReportError so that it gets the same not-saved
    // message as a failed write.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
      std::filesystem::create_directories(folder, ec);
      if (ec) throw ReportError(ec.message());
    }
    book.Save(path);
  } catch (const ReportError& e) {
    return WorkflowResult::Failed(FormatMessage(kNotSaved, {path, e.what()}));
  }
  WorkflowResult result;
  result.files.push_back(path);
  // The saved file stays listed even when no program opens it; only the message changes.
  if (open && !ui.OpenDocument(path))
    result.message =
        ResultMessage{MessageIcon::Information, kTitleInformation, FormatMessage(kNoProgram, {path})};
  return result;
}

}  // namespace fssreg::reports
