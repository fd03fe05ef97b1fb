/*
 * Loads FSS.ini in two steps: ReadIni checks the raw bytes, then the INI reader parses the file.
 * The constructor copies the Options values once, so they stay fixed for the run. Each
 * year-section query first reloads the file through Refresh, so those answers follow edits made
 * during the run.
 */
#include "core/Config.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "util/Text.h"

namespace fssreg {

namespace {

constexpr const char* kOptions = "Options";

// Reads the file once to reject what no profile reader could make sense of,
// then hands the path to the INI reader.
IniFile ReadIni(const std::string& path) {
  std::error_code ec;
  // An error from the directory test is ignored; such a path then fails at the open just below.
  if (std::filesystem::is_directory(path, ec)) throw ConfigError(path + ": это папка, а не файл");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError(path + ": файл не читается");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ConfigError(path + ": файл не читается");
  // Any NUL byte rejects the file; ASCII text saved as UTF-16 has one in every character.
  if (bytes.find('\0') != std::string::npos) throw ConfigError(path + ": это не текстовый файл");
  try {
    return IniFile(path);
  } catch (const std::exception& e) {
    // Errors of the INI reader are rethrown as ConfigError, so callers catch a single type with
    // the reader's text.
    throw ConfigError(e.what());
  }
}

std::string YearSection(int year) { return std::to_string(year); }

}  // namespace

std::string Config::PathIn(const std::string& programDir) {
  return (std::filesystem::path(programDir) / kFileName).string();
}

Config::Config(const std::string& path) : ini_(ReadIni(path)) {
  fssDb_ = ini_.ReadString(kOptions, "FSSDb", "");
  runMode_ = ini_.ReadString(kOptions, "RunMode", kDefaultRunMode);
  // RunMode is read twice with different defaults. When it is absent, RunModeText is "TFOMS" but
  // RegisterTest is false. A value of " TFOMS " makes RegisterTest true after trimming.
  registerTest_ = Trim(ini_.ReadString(kOptions, "RunMode", "")) == "TFOMS";
  polis_ = ini_.ReadString(kOptions, "Polis", kDefaultPolis);
  reports_ = Trim(ini_.ReadString(kOptions, "Reports", ""));
  // A Reports value of only spaces trims to empty and falls back to "reports".
  if (reports_.empty()) reports_ = kDefaultReports;
}

std::string Config::ProgramDir() const { return std::filesystem::path(Path()).parent_path().string(); }

std::string Config::ReportsDir() const { return (std::filesystem::path(ProgramDir()) / reports_).string(); }

void Config::Refresh() const {
  try {
    ini_.Reload();
    readable_ = true;
  } catch (const std::exception&) {
    // While reloads fail, every year query answers false, empty or nullopt; the next reload that
    // works sets readable_ back to true.
    readable_ = false;
  }
}

bool Config::YearSectionExists(int year) const {
  Refresh();
  return readable_ && ini_.SectionExists(YearSection(year));
}

std::string Config::StacDb(int year) const {
  Refresh();
  return readable_ ? ini_.ReadString(YearSection(year), "StacDB", "") : "";
}

std::string Config::PolDb(int year) const {
  Refresh();
  return readable_ ? ini_.ReadString(YearSection(year), "PolDB", "") : "";
}

std::optional<Config::TreatmentDbs> Config::TreatmentDatabases(int year) const {
  Refresh();
  const std::string section = YearSection(year);
  if (!readable_ || !ini_.SectionExists(section)) return std::nullopt;
  // Find keeps an absent User or Password (nullopt) apart from one present with an empty value.
  return TreatmentDbs{ini_.ReadString(section, "StacDB", ""), ini_.ReadString(section, "PolDB", ""),
                      ini_.Find(section, "User"), ini_.Find(section, "Password")};
}

}  // namespace fssreg
