/*
 * The writer fills Dir()/TempName(), and Complete() renames that file to the final name and marks
 * it done. Otherwise the destructor deletes the temporary file.
 */
#include "core/ExchangeFile.h"

#include <filesystem>
#include <system_error>

#include "core/Ui.h"
#include "dbf/DbfClock.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTableCreator.h"

namespace fssreg {

namespace fs = std::filesystem;

std::string FullFileName(const std::string& dir, const std::string& fileName) {
  constexpr char kSeparator = fs::path::preferred_separator;
  // "/" also counts as an ending, so "out/" gets no second separator; an empty dir gives a
  // separator followed by the name.
  const bool endsWithSeparator = !dir.empty() && (dir.back() == kSeparator || dir.back() == '/');
  return endsWithSeparator ? dir + fileName : dir + kSeparator + fileName;
}

bool DirectoryExists(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(dir, ec);
}

Date ExchangeToday() {
  const DbfTime now = DbfClock::Now();
  return Date::FromYmd(now.year, now.month, now.day);
}

ExchangeFile::ExchangeFile(std::string dir, std::string fileName)
    : dir_(std::move(dir)), fileName_(std::move(fileName)) {}

ExchangeFile::~ExchangeFile() {
  if (completed_) return;
  std::error_code ignored;
  // Removal errors are ignored, so the destructor never throws, even when no temporary file was
  // made.
  fs::remove(fs::path(dir_) / TempName(), ignored);
}

bool ExchangeFile::MayReplace(Ui& ui) const {
  std::error_code ec;
  if (!fs::exists(fs::path(dir_) / fileName_, ec)) return true;
  return ui.AskOkCancel(kTitleWarning, DbfTableCreator::kOverwriteQuestion);
}

std::string ExchangeFile::FinalPath() const { return FullFileName(dir_, fileName_); }

void ExchangeFile::Complete() {
  std::error_code ec;
  fs::rename(fs::path(dir_) / TempName(), fs::path(dir_) / fileName_, ec);
  // completed_ stays false on failure, so the destructor still removes the temporary file.
  if (ec) throw DbfError("Cannot create file %s", {FinalPath()});
  completed_ = true;
}

}  // namespace fssreg
