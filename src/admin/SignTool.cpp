/*
 * Finds the signing program and starts it without waiting, turning each failure into a Failed
 * result. FindSignTool builds a list of absolute directories, the program directory first and then
 * the absolute search path entries in order, and returns the first one that holds an executable
 * file of that name. RunSignTool takes the program directory from the configuration's path and
 * reads PATH from the environment. When the start itself fails, Reason turns the error code into
 * the reason shown to the user.
 */
#include "admin/SignTool.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "core/TDM.h"
#include "util/DetachedProcess.h"
#include "util/MessageFormat.h"
#include "util/Text.h"

namespace fssreg {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotStartedText = "Не удалось запустить программу ЭЦП ZEP.exe: %s";
constexpr const char* kNotFoundText =
    "программа не найдена ни в каталоге программы (%s), ни в путях поиска PATH";

#ifdef _WIN32
constexpr char kSearchPathSeparator = ';';
#else
constexpr char kSearchPathSeparator = ':';
#endif

// A candidate counts only when status succeeds, it is a regular file (symlinks followed) and at
// least one execute bit is set, so a directory named ZEP.exe or a file without any execute bit is
// passed over.
bool IsProgramFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  constexpr fs::perms kAnyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & kAnyExec) != fs::perms::none;
}

// Why a program file found did not start, in the user's words where the system's are technical.
std::string Reason(const std::error_code& error, const std::string& path) {
  // ENOEXEC, EACCES and EPERM get fixed wording; any other code falls back to the system's own
  // message, always after the path.
  switch (error.value()) {
    case ENOEXEC:
      return path + ": файл не является программой";
    case EACCES:
    case EPERM:
      return path + ": нет права на запуск";
    default:
      return path + ": " + error.message();
  }
}

}  // namespace

std::optional<std::string> FindSignTool(const std::string& programDir, const std::string& searchPath) {
  std::vector<fs::path> dirs;
  std::error_code ec;
  // The program directory as the program was told it; made whole once, here.
  if (!programDir.empty()) dirs.push_back(fs::absolute(programDir, ec));
  // Empty and relative entries are dropped here: with the ':' separator, "/usr/bin::bin" keeps
  // only /usr/bin.
  for (const std::string& entry : Split(searchPath, kSearchPathSeparator)) {
    const fs::path dir(entry);
    if (dir.is_absolute()) dirs.push_back(dir);
  }
  for (const fs::path& dir : dirs) {
    const fs::path candidate = dir / kSignToolFile;
    if (IsProgramFile(candidate)) return candidate.string();
  }
  return std::nullopt;
}

WorkflowResult RunSignTool(TDM& dm) {
  // The directory is the parent of the configuration's path: a path /a/b/x gives /a/b.
  const std::string programDir = fs::path(dm.GetConfig().Path()).parent_path().string();
  // An unset PATH is searched as empty text, so only the program directory is looked in.
  const char* path = std::getenv("PATH");
  const std::optional<std::string> program = FindSignTool(programDir, path ? path : "");
  if (!program)
    return WorkflowResult::Failed(
        FormatMessage(kNotStartedText, {FormatMessage(kNotFoundText, {programDir})}));
  // A nonzero error code means the process did not start.
  if (const std::error_code error = StartDetached(*program, {kSignToolArgument}))
    return WorkflowResult::Failed(FormatMessage(kNotStartedText, {Reason(error, *program)}));
  // A default-constructed result is the Done without a message.
  return {};
}

}  // namespace fssreg
