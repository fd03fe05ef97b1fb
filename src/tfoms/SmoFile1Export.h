#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Ui.h"

namespace fssreg {

class TDM;

// SMO file #1: the persons registered for a month and not sent yet, written
// for the insurers as "fss_MMYY.dbf" and then marked as sent (upload = 1).
class SmoFile1Export {
 public:
  // Firebird refuses IN lists beyond 1,500 values; the marking goes in pieces of this size.
  static constexpr std::size_t kMaxIdsPerStatement = 1000;

  SmoFile1Export(TDM& dm, Ui& ui);

  // Writes the file of `month` (1..12) and `year` into `dir` and marks the
  // persons written, all in one transaction. Every outcome ends with a message
  // box: a directory that cannot take the file, the database's error while
  // marking (the file stays, nobody is marked), or the count and file name.
  // Returns true when the file was written and its persons marked.
  bool Run(const std::string& dir, int month, int year);

  // "fss_" + month with two digits + year mod 2000 in decimal + ".dbf": 7/2013 gives "fss_0713.dbf".
  static std::string FileName(int month, int year);
  // The directory as given, a path separator unless it ends with one, the file name.
  static std::string FullFileName(const std::string& dir, const std::string& fileName);
  // "(id,id,...)" texts of at most `maxPerList` ids each, in the order given.
  static std::vector<std::string> IdLists(const std::vector<std::int64_t>& ids, std::size_t maxPerList);

 private:
  void MarkAsSent(const std::vector<std::int64_t>& ids);

  TDM& dm_;
  Ui& ui_;
};

}  // namespace fssreg
