/*
 * Parses comma-separated id lists for the printout commands and ends those commands, adding a
 * saved-file message before handing the result to Report.
 */
#include "cli/PrintoutCommands.h"

#include <charconv>

#include "util/MessageFormat.h"
#include "util/Text.h"

namespace fssreg::cli {

namespace {

// FormatMessage fills this with the output path and the result's record count.
constexpr const char* kSaved = "Отчёт сохранён в файл %s, случаев: %d";

}  // namespace

std::vector<std::int64_t> ParseIdList(const std::string& text, const std::string& option) {
  std::vector<std::int64_t> ids;
  for (const auto& part : Split(text, ',')) {
    const std::string item = Trim(part);
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), id);
    // Each item must parse whole: "12a" leaves end short, "1,,2" gives an empty item, and "0" or
    // "-3" fail the positive check, so all of them raise UsageError.
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || id <= 0)
      throw UsageError(option + " takes numbers separated by commas, not \"" + text + "\"");
    ids.push_back(id);
  }
  if (ids.empty()) throw UsageError(option + " needs at least one number");
  return ids;
}

int ReportPrintout(CliContext& ctx, WorkflowResult result, const std::string& outPath) {
  // A message the workflow already set, or any outcome other than Done, passes through unchanged.
  if (result.outcome == Outcome::Done && !result.message)
    result.message = ResultMessage{MessageIcon::Information, kTitleInformation,
                                   FormatMessage(kSaved, {outPath, std::to_string(result.records)})};
  return Report(ctx, result);
}

}  // namespace fssreg::cli
