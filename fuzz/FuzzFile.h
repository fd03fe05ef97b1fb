#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fssreg::fuzz {

// A file that each input of a fuzz target is written to before a reader
// opens it, in a folder of the fuzzing process's own (in memory where the
// system offers /dev/shm), removed when the process ends normally.
class FuzzFile {
 public:
  explicit FuzzFile(const std::string& name);
  ~FuzzFile();
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  // Replaces the file's content.
  void Write(const uint8_t* data, size_t size) const;
  const std::filesystem::path& Dir() const { return dir_; }
  std::string Path() const { return (dir_ / name_).string(); }
  std::string Name() const { return name_; }

 private:
  std::filesystem::path dir_;
  std::string name_;
};

}  // namespace fssreg::fuzz
