// Fuzz target: a report template (.xltx) as the reports read it: the zip
// package, then its XML parts (content types, relationships, workbook,
// styles, shared strings, the first worksheet); the register printout is
// filled into it and the workbook saved.
//
// An input that begins as a zip file ("PK") is the template file itself. Any
// other input is a list of parts, each "==> NAME" on a line of its own
// followed by the part's bytes up to the next such line; the target packs
// them into a zip file first, so that the XML of the parts is reached
// without passing the checksums of the archive.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzFile.h"
#include "reports/RegisterSheet.h"
#include "reports/ReportError.h"
#include "reports/Workbook.h"
#include "reports/ZipPackage.h"
#include "util/Date.h"

namespace {

using namespace fssreg;

constexpr std::string_view kPartMark = "==> ";

// The parts of an input in the list form, packed as a zip package.
reports::ZipPackage PartsOf(std::string_view input) {
  reports::ZipPackage package;
  size_t at = input.find(kPartMark);
  while (at != std::string_view::npos) {
    const size_t nameStart = at + kPartMark.size();
    const size_t nameEnd = std::min(input.find('\n', nameStart), input.size());
    const size_t bytesStart = std::min(nameEnd + 1, input.size());
    size_t next = input.find(std::string("\n") + std::string(kPartMark), bytesStart);
    const size_t bytesEnd = next == std::string_view::npos ? input.size() : next;
    const std::string name(input.substr(nameStart, nameEnd - nameStart));
    if (!name.empty()) package.SetPart(name, std::string(input.substr(bytesStart, bytesEnd - bytesStart)));
    at = next == std::string_view::npos ? next : next + 1;
  }
  return package;
}

void FillRegister(reports::Worksheet& sheet) {
  reports::RegisterSheet printout(sheet);
  const Value date = Date::FromYmd(2013, 7, 1);
  printout.AddCase({"Иванов Иван Иванович", date, date, "ГКБ №1, СМК", "КС", date, date, "S72.0",
                    Decimal::FromDouble(100.5, 2), Value(), date});
  printout.AddCase({std::string(300, 'W'), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
  printout.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::FuzzFile templateFile("t2.xltx");
  static const fuzz::FuzzFile bookFile("register.xlsx");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    if (input.starts_with("PK"))
      templateFile.Write(data, size);
    else
      PartsOf(input).Write(templateFile.Path());
    reports::Workbook book = reports::Workbook::FromTemplate(templateFile.Path());
    FillRegister(book.Sheet());
    book.Save(bookFile.Path());
  } catch (const reports::ReportError&) {
  }
  return 0;
}
