#pragma once
#include <memory>
#include <string>

#include "reports/CellStyles.h"
#include "reports/SharedStrings.h"
#include "reports/Worksheet.h"
#include "reports/ZipPackage.h"

namespace fssreg::reports {

// A new workbook made from a spreadsheet template (.xltx) or workbook (.xlsx),
// as a spreadsheet program makes one from a template: the template file is
// read once and never written; the reports fill the first worksheet and save
// the result as a new workbook (.xlsx) that recalculates its formulas when opened.
class Workbook {
 public:
  // Reads the template at `path`. ReportError (the reason, without the path)
  // when it cannot be read, is not a zip package, or has no worksheet.
  static Workbook FromTemplate(const std::string& path);

  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  // The first worksheet of the workbook.
  Worksheet& Sheet() { return *sheet_; }

  // Writes the workbook to `path`, under a temporary name renamed when
  // complete (ZipPackage::Write). ReportError (the reason) when it cannot.
  void Save(const std::string& path);

 private:
  Workbook() = default;
  void Load();

  ZipPackage package_;
  std::string workbookPart_;  // "xl/workbook.xml"
  std::string sheetPart_;     // "xl/worksheets/sheet1.xml"
  std::string stylesPart_;
  std::string stringsPart_;
  std::unique_ptr<CellStyles> styles_;
  std::unique_ptr<SharedStrings> strings_;
  std::unique_ptr<Worksheet> sheet_;
};

}  // namespace fssreg::reports
