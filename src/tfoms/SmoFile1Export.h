#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Ui.h"
#include "tfoms/ExportDispatcher.h"

namespace fssreg {

namespace fb {
class Transaction;
}

// SMO file #1: the persons registered for a month and not sent yet, written
// for the insurers as "fss_MMYY.dbf" and then marked as sent (upload = 1).
// Works on the register's read transaction (the selection) and its write
// transaction (the marking) of the data module.
class SmoFile1Export {
 public:
  // The file's field list, as the table creator takes it.
  static const std::vector<std::string>& FieldList();
  // Firebird refuses IN lists beyond 1,500 values; the marking goes in pieces of this size.
  static constexpr std::size_t kMaxIdsPerStatement = 1000;

  SmoFile1Export(fb::Transaction& readTransaction, fb::Transaction& writeTransaction, Ui& ui);

  // Writes the file of `month` (1..12) and `year` into `dir` and marks the
  // persons written, all in one transaction that commits once. Every outcome
  // ends with a message box: a directory that cannot take the file (nothing is
  // marked), the database's error while marking (the file stays, nobody is
  // marked), or the count and the file name. Returns true when the file was
  // written and its persons marked. Errors of the selection reach the caller.
  bool Run(const std::string& dir, int month, int year);

  // Page 0 of the export dispatcher: the file for the directory, month and
  // year of the dialog. The transactions and the Ui must outlive the dispatcher.
  static ExportDispatcher::PageExport PageExport(fb::Transaction& readTransaction,
                                                 fb::Transaction& writeTransaction, Ui& ui);

  // "fss_" + month with two digits + year mod 2000 in decimal + ".dbf": 7/2013 gives "fss_0713.dbf".
  static std::string FileName(int month, int year);
  // The directory as given, a path separator unless it ends with one, the file name.
  static std::string FullFileName(const std::string& dir, const std::string& fileName);
  // "(id,id,...)" texts of at most `maxPerList` ids each, in the order given.
  static std::vector<std::string> IdLists(const std::vector<std::int64_t>& ids, std::size_t maxPerList);

 private:
  // Writes the persons of the period into the created file; returns their ids in file order.
  std::vector<std::int64_t> WriteRows(const std::string& dir, const std::string& fileName, int month,
                                      int year);
  // Sets upload = 1 on `ids` in one unit of work; rolls back and raises fb::DbError on failure.
  void MarkAsSent(const std::vector<std::int64_t>& ids);

  fb::Transaction& read_;
  fb::Transaction& write_;
  Ui& ui_;
};

}  // namespace fssreg
