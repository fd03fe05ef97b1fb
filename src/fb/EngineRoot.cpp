#include "fb/EngineRoot.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace fssreg::fb {

namespace {

namespace fs = std::filesystem;

// The first line of every firebird.conf made here: a root handed down through
// the environment is known by it.
constexpr const char* kMarker = "# fssreg: several processes share each database file\n";

// The folder of character-set libraries, copied because the engine loads them
// through a path under its root and refuses one that is a symbolic link.
constexpr const char* kCopiedFolder = "intl";

// The engine's root of the installed client library, found when the program was configured.
constexpr const char* kInstalledRoot = FSSREG_FIREBIRD_ROOT;

std::string ConfText(const fs::path& base) {
  std::string text = kMarker;
  text += "# Made by the register programs from " + base.string() +
          ".\n# Every program that opens a register file must use the same mode.\n";
  // The engine takes the first value of a key, so the mode stands before the engine's own settings.
  text += "ServerMode = SuperClassic\n";
  if (fs::exists(base / "firebird.conf")) text += "include " + (base / "firebird.conf").string() + "\n";
  return text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// FNV-1a: the same text gives the same name in every process and every build.
uint64_t Fingerprint(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// What the root is made of: our firebird.conf, the names it links to and the
// files it copies (size and time), so that a changed engine gets a new root.
std::string Description(const fs::path& base, const std::string& conf) {
  std::vector<std::string> lines;
  for (const auto& entry : fs::directory_iterator(base)) lines.push_back(entry.path().filename().string());
  const fs::path copied = base / kCopiedFolder;
  if (fs::is_directory(copied))
    for (const auto& entry : fs::directory_iterator(copied))
      lines.push_back(entry.path().filename().string() + " " + std::to_string(fs::file_size(entry.path())) +
                      " " + std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count()));
  std::sort(lines.begin(), lines.end());
  std::string text = conf;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void Build(const fs::path& base, const fs::path& dir, const std::string& conf) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(base)) {
    const fs::path name = entry.path().filename();
    if (name == "firebird.conf") continue;
    if (name == kCopiedFolder && entry.is_directory()) {
      fs::create_directory(dir / name);
      for (const auto& file : fs::directory_iterator(entry.path()))
        fs::copy_file(file.path(), dir / name / file.path().filename());
    } else {
      fs::create_symlink(entry.path(), dir / name);
    }
  }
  std::ofstream(dir / "firebird.conf", std::ios::binary) << conf;
}

std::string UniqueSuffix() {
  std::random_device device;
  std::mt19937_64 random(device() ^ std::chrono::steady_clock::now().time_since_epoch().count());
  return std::to_string(random());
}

#ifndef _WIN32
// Where a root may be made: the user's cache folder, else a folder of the user's own in the temporary folder.
std::vector<fs::path> CacheDirs() {
  std::vector<fs::path> dirs;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    dirs.push_back(fs::path(xdg) / "fssreg");
  else if (const char* home = std::getenv("HOME"); home && *home)
    dirs.push_back(fs::path(home) / ".cache" / "fssreg");
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (!ec) dirs.push_back(temp / ("fssreg-" + std::to_string(getuid())));
  return dirs;
}
#endif

}  // namespace

fs::path MakeSharedEngineRoot(const fs::path& base, const fs::path& cacheDir) {
  const std::string conf = ConfText(base);
  char name[32];
  std::snprintf(name, sizeof name, "firebird-%016llx",
                static_cast<unsigned long long>(Fingerprint(Description(base, conf))));
  const fs::path root = cacheDir / name;
  if (ReadFile(root / "firebird.conf") == conf) return root;

  // A root left damaged (its firebird.conf differs) is made again.
  if (fs::exists(root) && ReadFile(root / "firebird.conf") != conf) fs::remove_all(root);
  // Made under a name of its own and renamed when complete: a process that
  // finds the root finds it whole. When another process renamed first, its root is taken.
  fs::create_directories(cacheDir);
  const fs::path building = cacheDir / (std::string(name) + ".new" + UniqueSuffix());
  try {
    Build(base, building, conf);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(building, ignored);
    throw;
  }
  std::error_code renamed;
  fs::rename(building, root, renamed);
  if (renamed) {
    fs::remove_all(building);
    if (ReadFile(root / "firebird.conf") != conf)
      throw fs::filesystem_error("the engine root is not complete", root, renamed);
  }
  return root;
}

bool IsSharedEngineRoot(const fs::path& root) {
  std::ifstream in(root / "firebird.conf", std::ios::binary);
  std::string first;
  std::getline(in, first);
  return first + "\n" == kMarker;
}

std::string UseSharedEngineRoot() {
#ifdef _WIN32
  // An installation's root is the folder of its client library; its firebird.conf sets the mode.
  return {};
#else
  const char* named = std::getenv("FIREBIRD");
  if (named && *named && IsSharedEngineRoot(named)) return named;
  const fs::path base = named && *named ? fs::path(named) : fs::path(kInstalledRoot);
  if (base.empty() || !fs::is_directory(base)) return {};
  for (const fs::path& cacheDir : CacheDirs()) {
    try {
      const std::string root = MakeSharedEngineRoot(base, cacheDir).string();
      setenv("FIREBIRD", root.c_str(), 1);
      return root;
    } catch (const std::exception&) {
      // A folder that cannot be written: the next one.
    }
  }
  // No root could be made: the engine keeps its default mode.
  return {};
#endif
}

}  // namespace fssreg::fb
