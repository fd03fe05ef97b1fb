#pragma once
#include <string>

#include "util/Date.h"

namespace fssreg {

class Ui;

// A file for another party (an exchange DBF), written under a temporary name
// in its own directory and given its final name only when it is complete, so
// that an export that breaks off (an error, a full disk, the program killed)
// never leaves a partial file under the name the other party reads.
//
// The temporary file is the file name followed by ".part"; the writer creates
// its table under TempName() in Dir(). Unless Complete() ran, the destructor
// removes the temporary file.
class ExchangeFile {
 public:
  // `dir` as the export dialog gives it, `fileName` the file's final name.
  ExchangeFile(std::string dir, std::string fileName);
  ~ExchangeFile();
  ExchangeFile(const ExchangeFile&) = delete;
  ExchangeFile& operator=(const ExchangeFile&) = delete;

  // The table creator's question before an existing file of the final name is
  // replaced ("Table exists.  Do you want to overwrite?", a warning with OK and
  // Cancel). True when no such file exists or the user agreed.
  bool MayReplace(Ui& ui) const;

  const std::string& Dir() const { return dir_; }
  const std::string& FileName() const { return fileName_; }
  std::string TempName() const { return fileName_ + ".part"; }
  // The directory as given, a path separator unless it ends with one, the file
  // name: the file as the messages name it.
  std::string FinalPath() const;

  // Gives the complete temporary file its final name, replacing a file of that
  // name. Raises DbfError naming the file when the rename fails.
  void Complete();

 private:
  std::string dir_;
  std::string fileName_;
  bool completed_ = false;
};

// `dir` as given, a path separator unless it ends with one, and `fileName`.
std::string FullFileName(const std::string& dir, const std::string& fileName);

// Whether `dir` names an existing directory: the only place an export writes
// to (an empty text, a missing folder or a plain file never is one).
bool DirectoryExists(const std::string& dir);

// Today as the exchange files see it: the date of the clock that stamps their
// headers (DbfClock), so that the date in a file's name and the date in its
// header agree, and a test that sets that clock sets both.
Date ExchangeToday();

}  // namespace fssreg
