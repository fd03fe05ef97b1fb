/*
 * Gives each FuzzFile a folder named from the process id and the file name, under /dev/shm when
 * that folder exists and the system temp folder otherwise; Write truncates the file and fills it
 * again.
 */
#include "FuzzFile.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace fssreg::fuzz {

namespace {

std::filesystem::path Base() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

}  // namespace

FuzzFile::FuzzFile(const std::string& name)
    : dir_(Base() / ("fssreg-fuzz-" + std::to_string(getpid()) + "-" + name)), name_(name) {
  std::filesystem::create_directories(dir_);
}

FuzzFile::~FuzzFile() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

void FuzzFile::Write(const uint8_t* data, size_t size) const {
  std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + Path());
}

}  // namespace fssreg::fuzz
