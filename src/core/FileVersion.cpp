#include "core/FileVersion.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/ProgramDir.h"

namespace fssreg {

namespace {

// The marker's tag; split so that this text itself is no marker in the file.
const std::string kTag = std::string("FSSREG-FILE") + "VERSION:";

// Parses "A.B.C.D\0" at `p` (within `end`) into "A.B.C"; empty when it is no version.
std::string ParseVersion(const char* p, const char* end) {
  int parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    if (p == end || *p < '0' || *p > '9') return "";
    long n = 0;
    while (p != end && *p >= '0' && *p <= '9' && n < 100000) n = n * 10 + (*p++ - '0');
    parts[i] = static_cast<int>(n);
    const char expected = i < 3 ? '.' : '\0';
    if (p == end || *p++ != expected) return "";
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

}  // namespace

std::string FileVersionText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  // Chunks overlap by the longest marker, so a marker across two chunks is found too.
  constexpr size_t kChunk = 1 << 20;
  const size_t overlap = kTag.size() + 32;
  std::vector<char> buf(kChunk + overlap);
  size_t kept = 0;
  while (in) {
    in.read(buf.data() + kept, static_cast<std::streamsize>(kChunk));
    const size_t size = kept + static_cast<size_t>(in.gcount());
    if (size == kept) break;
    const char* end = buf.data() + size;
    for (const char* p = buf.data();
         (p = static_cast<const char*>(memmem(p, end - p, kTag.data(), kTag.size()))); ++p) {
      std::string version = ParseVersion(p + kTag.size(), end);
      if (!version.empty()) return version;
    }
    kept = std::min(overlap, size);
    std::memmove(buf.data(), end - kept, kept);
  }
  return "";
}

Date ExeFileDate() {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(ExecutablePath(""), ec);
  if (ec) return Date();
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  localtime_r(&t, &local);
  return Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace fssreg
