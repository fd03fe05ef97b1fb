/*
 * Checks the workbook writer end to end. Each test opens the register template with
 * Workbook::FromTemplate, edits its one sheet through Worksheet calls and saves to a temporary
 * folder. The result is read back through openpyxl (ReadWithOpenpyxl) and compared by cell type,
 * value, number format, borders, merges and style. Further tests cover saving on the file system:
 * an existing file is replaced, and no stray file is left when the target folder is missing or is
 * a plain file. The last test checks that FromTemplate refuses damaged templates with a
 * ReportError naming the reason; ZipPackage is used directly to build those templates.
 */
#include "reports/Workbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"
#include "fixtures/WorkbookReader.h"
#include "reports/ReportError.h"
#include "util/Decimal.h"

namespace fssreg::reports {
namespace {

using test::ReadWithOpenpyxl;
using test::TempDir;

// Builds the path to t2.xltx under the test binary's templates folder. Each test loads it again,
// so every test starts from the file as it lies on disk.
std::string RegisterTemplate() { return (test::BinDir() / "templates" / "t2.xltx").string(); }

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  // Only the folder's own entries are listed, not those of its subfolders, so a leftover file
  // written next to the output shows up here.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // Sorting makes the comparison with an expected list independent of the order in which
  // directory_iterator yields entries.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Workbook, ValuesReadBackAsASpreadsheetHoldsThem) {
  TempDir dir;
  // The template's bytes are read before any editing, so the test can later show that saving wrote
  // only the output and left the template as it was.
  const std::string templateBytes = test::ReadBytes(RegisterTemplate());
  auto book = Workbook::FromTemplate(RegisterTemplate());
  Worksheet& sheet = book.Sheet();
  // Rows and columns are 1-based: row 5, column 1 is A5 in the expected table below.
  sheet.SetNumber(5, 1, 1);
  sheet.SetText(5, 2, "Иванов Иван Иванович ");
  sheet.SetDate(5, 3, Date::FromYmd(1970, 3, 5));
  // Decimal(123450, 2) is 123450 scaled by two places, i.e. 1234.50, which reads back as the
  // number 1234.5 shown with format 0.00. Decimal(-5, 2) on the next line is -0.05.
  sheet.SetValue(5, 9, Value(Decimal(123450, 2)));
  sheet.SetValue(6, 9, Value(Decimal(-5, 2)));
  sheet.SetValue(5, 10, Value(Date()));  // not sent: stays empty
  // A text passed through Value stays a string cell (type s), as the expected H5 row shows.
  sheet.SetValue(5, 8, Value("S72.0"));
  // R1C1 offsets are relative to the formula's own cell. In row 7, R[-2]C:R[-1]C covers rows 5 and
  // 6 of column I, so openpyxl shows =SUM(I5:I6).
  sheet.SetFormulaR1C1(7, 9, "=SUM(R[-2]C:R[-1]C)");
  book.Save(dir.File("out.xlsx"));

  // The template file must hold the same bytes after Save as before the edits.
  EXPECT_EQ(test::ReadBytes(RegisterTemplate()), templateBytes);
  const auto read = ReadWithOpenpyxl(dir.File("out.xlsx"));
  // Each row names a cell in A1 notation, the type openpyxl reports (n number, s string, d date, f
  // formula), its shown value and its number format.
  const struct {
    const char* cell;
    const char* type;
    const char* value;
    const char* format;
  } expected[] = {
      {"A5", "n", "1", "General"},
      {"B5", "s", "Иванов Иван Иванович ", "General"},
      {"C5", "d", "1970-03-05", "dd.mm.yyyy"},
      {"I5", "n", "1234.5", "0.00"},
      {"I6", "n", "-0.05", "0.00"},
      {"H5", "s", "S72.0", "General"},
      {"I7", "f", "=SUM(I5:I6)", "0.00"},  // the column's own format
      {"A3", "s", "№ п/п", "General"},     // the template's heading stays
  };
  for (const auto& e : expected) {
    const auto cell = read.At(e.cell);
    // The cell name is streamed into each failure, so a mismatch tells which row of the table
    // failed.
    EXPECT_EQ(cell.type, e.type) << e.cell;
    EXPECT_EQ(cell.value, e.value) << e.cell;
    EXPECT_EQ(cell.format, e.format) << e.cell;
  }
  // The default Date set on J5 leaves the cell with no value at all, not a zero date.
  EXPECT_EQ(read.At("J5").value, "");
  // Only the saved workbook remains, so whatever Save uses while writing is gone afterwards.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.xlsx"});
}

TEST(Workbook, OutlineDrawsEdgesAndTheInsideLinesTheRangeHas) {
  TempDir dir;
  auto book = Workbook::FromTemplate(RegisterTemplate());
  Worksheet& sheet = book.Sheet();
  sheet.OutlineRange(10, 1, 10, 3);  // one row: edges and inside vertical lines
  sheet.OutlineRange(12, 5, 14, 5);  // one column: edges and inside horizontal lines
  sheet.OutlineRange(16, 1, 17, 2);  // both
  sheet.OutlineRange(19, 4, 19, 4);  // one cell: the edges only
  book.Save(dir.File("out.xlsx"));

  const auto read = ReadWithOpenpyxl(dir.File("out.xlsx"));
  // Every cell inside each range gets all four edges (left, right, top, bottom), whether that side
  // lies on the range's edge or between two of its cells.
  for (const char* cell : {"A10", "B10", "C10", "E12", "E13", "E14", "A16", "B16", "A17", "B17", "D19"})
    EXPECT_EQ(read.At(cell).edges, "LRTB") << cell;
  // Neighbours just outside each range read empty. For example, D10 has no left edge although C10
  // has a right one, because borders are set only on the range's own cells.
  for (const char* outside : {"A9", "D10", "A11", "E11", "F13", "E15", "C16", "A18", "D18", "E19"})
    EXPECT_EQ(read.At(outside).edges, "") << outside;
}

TEST(Workbook, MergeBoldAlignmentAndWrapReadBack) {
  TempDir dir;
  auto book = Workbook::FromTemplate(RegisterTemplate());
  Worksheet& sheet = book.Sheet();
  // B8 gets text before the merge; once A8:H8 is merged, only the top-left cell's value is kept
  // and B8 reads back empty.
  sheet.SetText(8, 2, "lost when merged");
  sheet.SetText(8, 1, "ИТОГО:");
  sheet.Merge(ParseRange("A8:H8"));
  // Bold spans one column beyond the merge, so I8 is bold and J8 is not: the style covers exactly
  // the named range.
  sheet.SetBold(ParseRange("A8:I8"));
  sheet.SetHorizontal(ParseRange("A8:A8"), HorizontalAlignment::Right);
  // Wrapping is switched off before the long text is written to B10, which shows that a later
  // SetText keeps the cell's format.
  sheet.SetWrap(ParseRange("B10:B10"), false);
  sheet.SetText(10, 2, "Директор по ОМС____________________Петров");
  book.Save(dir.File("out.xlsx"));

  const auto read = ReadWithOpenpyxl(dir.File("out.xlsx"));
  // A1:K1 is a merge already present in the template; the new merge is listed after it.
  EXPECT_EQ(read.merges, (std::vector<std::string>{"A1:K1", "A8:H8"}));
  EXPECT_EQ(read.At("A8").value, "ИТОГО:");
  EXPECT_EQ(read.At("B8").value, "");
  EXPECT_TRUE(read.At("A8").bold);
  EXPECT_TRUE(read.At("I8").bold);
  EXPECT_FALSE(read.At("J8").bold);
  EXPECT_EQ(read.At("A8").horizontal, "right");
  EXPECT_FALSE(read.At("B10").wrap);
  EXPECT_TRUE(read.At("B3").wrap);  // the template's heading keeps its own format
  EXPECT_TRUE(read.At("B3").bold);
}

TEST(Workbook, CopyRangeCarriesValuesFormatsMergesAndRelativeFormulas) {
  TempDir dir;
  auto book = Workbook::FromTemplate(RegisterTemplate());
  Worksheet& sheet = book.Sheet();
  sheet.SetNumber(20, 1, 2);
  sheet.SetNumber(21, 1, 3);
  sheet.SetFormulaR1C1(22, 1, "=SUM(R[-2]C:R[-1]C)");
  // Copies the template's heading block so its top-left lands at row 30, column 5: A3 goes to E30,
  // B3 to F30 and C4 to G31.
  sheet.CopyRange(ParseRange("A3:C4"), 30, 5);
  // Copies A20:A22 two columns right to C20. The relative R1C1 references in A22's formula move
  // with it and read =SUM(C20:C21).
  sheet.CopyRange(ParseRange("A20:A22"), 20, 3);
  book.Save(dir.File("out.xlsx"));

  const auto read = ReadWithOpenpyxl(dir.File("out.xlsx"));
  EXPECT_EQ(read.At("E30").value, "№ п/п");
  EXPECT_TRUE(read.At("F30").bold);
  // F30 carries B3's bold and borders as well as its value, so formats travel with the copy.
  EXPECT_EQ(read.At("F30").edges, "LRTB");
  EXPECT_EQ(read.At("G31").value, "3");
  EXPECT_EQ(read.At("C22").value, "=SUM(C20:C21)");
}

TEST(Workbook, TextsWithCharactersXmlRefusesStillMakeAWorkbook) {
  TempDir dir;
  auto book = Workbook::FromTemplate(RegisterTemplate());
  // \x01 and \x0B may not appear in XML 1.0 text and \xFF is not valid UTF-8. The expected
  // read-back shows them as _x0001_, _x000B_ and a ? in place of the bad byte.
  book.Sheet().SetText(5, 2, std::string("Пет\x01ров\x0B") + " \xFF");
  book.Sheet().SetText(6, 2, "line\nnext");
  book.Save(dir.File("out.xlsx"));

  const auto read = ReadWithOpenpyxl(dir.File("out.xlsx"));
  // openpyxl shows the workbook escapes as they are; spreadsheet programs turn them back.
  EXPECT_EQ(read.At("B5").value, "Пет_x0001_ров_x000B_ ?");
  // A newline is allowed in XML text and comes back unchanged.
  EXPECT_EQ(read.At("B6").value, "line\nnext");
}

TEST(Workbook, SavingReplacesAnEarlierFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  // Two books are saved to the same path in turn; the second save must replace the first file, not
  // fail and not keep its content.
  for (const char* text : {"first", "second"}) {
    auto book = Workbook::FromTemplate(RegisterTemplate());
    book.Sheet().SetText(5, 2, text);
    book.Save(dir.File("out.xlsx"));
  }
  EXPECT_EQ(ReadWithOpenpyxl(dir.File("out.xlsx")).At("B5").value, "second");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"out.xlsx"});
}

TEST(Workbook, AFolderThatCannotBeWrittenLeavesNothingBehind) {
  TempDir dir;
  std::ofstream(dir.File("plain-file")) << "x";  // a file where a folder should be
  auto book = Workbook::FromTemplate(RegisterTemplate());
  // The parent "folder" is a plain file, so the output path cannot be made and Save throws
  // ReportError.
  EXPECT_THROW(book.Save(dir.File("plain-file/out.xlsx")), ReportError);
  // A parent folder that does not exist is not created; Save throws instead.
  EXPECT_THROW(book.Save(dir.File("missing/out.xlsx")), ReportError);
  // Neither failed save leaves a partial or temporary file behind; the folder holds only what the
  // test put there.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"plain-file"});
}

// A zip package with the given parts, written by our own package writer.
void WritePackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
  ZipPackage package;
  // Each name becomes one part holding exactly the given bytes, so callers can build packages that
  // lack parts a workbook needs.
  for (const auto& [name, bytes] : parts) package.SetPart(name, bytes);
  package.Write(path);
}

TEST(Workbook, DamagedTemplatesAreRefusedWithTheReason) {
  TempDir dir;
  std::ofstream(dir.File("text.xltx")) << "not a workbook at all";
  // The package relationships and content types come from the real template, so nosheet.xltx
  // passes those checks and fails only for having no worksheet.
  const std::string goodPackageRels = ZipPackage::Read(RegisterTemplate()).Part("_rels/.rels");
  const std::string goodTypes = ZipPackage::Read(RegisterTemplate()).Part("[Content_Types].xml");
  // A valid zip whose only part is unrelated to a workbook; it has no [Content_Types].xml.
  WritePackage(dir.File("empty.xltx"), {{"readme.txt", "hello"}});
  WritePackage(
      dir.File("nosheet.xltx"),
      {{"[Content_Types].xml", goodTypes},
       {"_rels/.rels", goodPackageRels},
       {"xl/workbook.xml", "<workbook xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'/>"},
       {"xl/_rels/workbook.xml.rels", "<Relationships/>"}});
  // The real template with its first worksheet cut down to unclosed elements: the package is sound
  // and only that part fails XML parsing.
  auto broken = ZipPackage::Read(RegisterTemplate());
  broken.SetPart("xl/worksheets/sheet1.xml", "<worksheet><sheetData>");
  broken.Write(dir.File("badxml.xltx"));

  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"missing.xltx", ""},
      {"text.xltx", "не zip"},
      {"empty.xltx", "нет описания частей"},
      {"nosheet.xltx", "нет листа"},
      {"badxml.xltx", "xl/worksheets/sheet1.xml не является документом XML"},
  };
  // A case passes when FromTemplate throws a ReportError whose message contains the reason. A
  // template that loads is reported as a failure, and any other exception escapes the loop and
  // fails the test.
  for (const auto& c : cases) {
    try {
      Workbook::FromTemplate(dir.File(c.file));
      ADD_FAILURE() << c.file << " was taken for a template";
    } catch (const ReportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.file << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace fssreg::reports
