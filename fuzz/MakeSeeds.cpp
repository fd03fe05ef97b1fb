// fssreg-fuzz-seeds DIR: writes the seed inputs of every fuzz target into
// DIR/<target>/, made by the builders the tests use (and by this program for
// the texts): sound files of each kind and a few that stretch each format.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTable.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fixtures/FssXmlBuilder.h"
#include "fixtures/NtxWriter.h"
#include "fixtures/RegisterFixture.h"
#include "reports/ZipPackage.h"
#include "util/CodePage.h"

namespace fssreg::fuzz {
namespace {

namespace fs = std::filesystem;

// Reads a whole file in binary mode, so the bytes come back with no newline translation.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the file is complete before any
// later step reads or copies it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder for one target's seeds.
fs::path Target(const fs::path& root, const char* name) {
  const fs::path dir = root / name;
  // create_directories does not fail on a folder that already exists, so the program can write
  // into a root that holds earlier seeds.
  fs::create_directories(dir);
  return dir;
}

// The fixture's tables and types.dbf are written into work first, and only copies of them go into
// dir.
void DbfSeeds(const fs::path& dir, const fs::path& work) {
  FuzzTable::Write(dir.string(), "persons.dbf");

  test::RegisterFixture insured(work.string());
  insured.polis = {{"Иванов", "Иван", "Иванович", "02.01.1970", "C1", "С", "АБ", "7700", ""},
                   {"Ёлкина", "Анна", "", "", "C2", "П", "", "", "5500000001", true}};
  insured.archive = {{"Петров", "Пётр", "Петрович", "03.04.1960", "01.06.2012", "C1"}};
  insured.contracts = {{"C1", "01"}, {"C2", "07"}};
  insured.WriteTablesOnly();
  // overwrite_existing lets a second run into the same root replace the earlier copies instead of
  // failing.
  for (const char* table : {"polis.dbf", "archive.dbf", "contract.dbf"})
    fs::copy_file(work / table, dir / table, fs::copy_options::overwrite_existing);

  // Every field type, a character field wider than 255 and numbers with decimals.
  DbfTable table;
  table.SetDatabaseName(work.string());
  table.SetTableName("types.dbf");
  DbfTableCreator creator;
  creator.SetDBFTable(&table);
  creator.SetAutoOverwrite(true);
  creator.SetCreateFields(
      {"NOTE;C;300;0", "SUM_L;N;15;2", "RATE;F;8;3", "N_PP;N;11;0", "OK;L;1;0", "DR;D;8;0"});
  creator.CreateTable();
  table.Append();
  table.FieldByName("NOTE").SetText("Примечание");
  table.FieldByName("SUM_L").SetDouble(1234.5);
  table.FieldByName("RATE").SetDouble(-0.125);
  table.FieldByName("N_PP").SetInt(7);
  table.FieldByName("OK").SetBool(true);
  table.FieldByName("DR").SetDate(Date::FromYmd(2009, 3, 5));
  table.Post();
  table.Append();
  // The second record is posted with no field set, so the seed also holds an empty record.
  table.Post();
  table.Close();
  const std::string types = ReadBytes(work / "types.dbf");
  WriteBytes(dir / "types.dbf", types);

  // The same table in the layout of version 0x30, with its 263-byte area after the descriptors.
  std::string v30 = types;
  // Bytes 8 and 9 of the header hold its length, low byte first; for example, bytes 0xC1 and 0x00
  // give 193.
  const size_t headerLength = static_cast<unsigned char>(v30[8]) | static_cast<unsigned char>(v30[9]) << 8;
  // The zeros go in at the old header length, just before the first record, so every record moves
  // back by 263 bytes and the length stored in bytes 8 and 9 must grow by the same amount.
  v30.insert(headerLength, std::string(263, '\0'));
  v30[0] = '\x30';
  // The new length is split back into its low and high byte; with 193 the new value is 456, stored
  // as 0xC8 and 0x01.
  v30[8] = static_cast<char>((headerLength + 263) & 0xFF);
  v30[9] = static_cast<char>((headerLength + 263) >> 8);
  WriteBytes(dir / "types_v30.dbf", v30);
  // Without records and without the end byte.
  WriteBytes(dir / "empty.dbf", types.substr(0, headerLength));
}

void NtxSeeds(const fs::path& dir, const fs::path& work) {
  const std::string table = (work / "persons.dbf").string();
  FuzzTable::Write(work.string(), "persons.dbf");
  // The entries change the direction, maxItems, numericWidth and decimals passed to
  // NtxWriter::BuildForTable; person, person_deep and person_descending share one key expression
  // and differ only in these settings.
  struct Index {
    const char* name;
    const char* expression;
    bool descending;
    int maxItems;
    size_t numericWidth;
    int decimals;
  } indexes[] = {
      {"person", "FAMILY+NAME+DTOS(BIRTHDAY)", false, 0, 10, 0},
      {"person_deep", "FAMILY+NAME+DTOS(BIRTHDAY)", false, 3, 10, 0},
      {"person_descending", "FAMILY+NAME+DTOS(BIRTHDAY)", true, 4, 10, 0},
      {"contract", "NUMCONTR", false, 5, 10, 0},
      {"sum", "SUMMA", false, 4, 10, 2},
      {"count", "KOL", false, 3, 5, 0},
      {"birthday", "BIRTHDAY", false, 6, 10, 0},
      {"flag", "FLAG", false, 0, 10, 0},
      {"upper", "UPPER(FAMILY)+STR(KOL,3)", false, 5, 10, 0},
  };
  // Each index is written to dir as <name>.ntx and built against the copy of the fuzz table in
  // work.
  for (const Index& index : indexes)
    test::NtxWriter::BuildForTable(table, (dir / (std::string(index.name) + ".ntx")).string(),
                                   index.expression, index.descending, index.maxItems, index.numericWidth,
                                   index.decimals);
}

// Each expression becomes two seeds: the bare text, and the text followed by a NUL byte and a raw
// record of the fuzz table.
void XbaseSeeds(const fs::path& dir) {
  const char* const expressions[] = {
      "FAMILY+NAME+DTOS(BIRTHDAY)",
      "UPPER(FAMILY)+NAME",
      "persons->NUMCONTR",
      "SUMMA",
      "KOL*2-1",
      "BIRTHDAY",
      "FLAG .AND. KOL > 0",
      "IIF(FLAG,'да','нет')",
      "STR(SUMMA,10,2)+DTOC(BIRTHDAY)",
      "SUBSTR(FAMILY,2,3)+LEFT(NAME,1)+RIGHT(NAME,1)",
      "PADL(ALLTRIM(NUMCONTR),8,'0')",
      "STRZERO(KOL,5)+STRTRAN(NAME,'а','a')",
      "DESCEND(FAMILY)",
      "CTOD('05.03.1980')+KOL",
      "INLIST(KOL,1,2,3) .OR. BETWEEN(SUMMA,-100,100)",
      "SOUNDEX(FAMILY)+PROPER(NAME)",
      "VAL(NUMCONTR)+ABS(KOL)+INT(SUMMA/3)+MOD(KOL,3)",
      "LTRIM(RTRIM(TRIM(FAMILY)))+SPACE(2)+CHR(65)",
      "MAX(KOL,0)+MIN(SUMMA,1)+CEILING(1.5)+FLOOR(-1.5)",
      "AT('ов',FAMILY)+ATC('ОВ',FAMILY)+LEN(NAME)+ASC(NAME)",
      "'abc' $ FAMILY .AND. .NOT. EMPTY(NAME) .AND. FAMILY == 'x'",
      "STR(LOG(2)+LOG10(2)+SIN(1)+COS(1)+TAN(1)+ACOS(0)+ASIN(0)+ATAN(1)+ATN2(1,1),12,6)",
      "STR(FV(100,0.1,2)+PV(100,0.1,2)+DTOR(90)+RTOD(1)+PI(),12,3)",
      "DOW(BIRTHDAY)+YEAR(BIRTHDAY)",
      "(1+2)*3**2^2%7",
      "LOWER(PADC(NAME,16))",
      "DATE() > BIRTHDAY",
  };
  // The first stored record, deletion flag included, exactly as RecordBuffer returned it.
  const std::string record = FuzzTable::RawRecords().front();
  int n = 0;
  for (const char* expression : expressions) {
    const std::string name = "expression" + std::to_string(++n);
    WriteBytes(dir / name, expression);
    // The same with a record of its own, its date damaged every other time.
    std::string withRecord = std::string(expression) + '\0' + record;
    // The offset counts from the start of the record: byte 0 is the flag, FAMILY (20) and NAME
    // (12) fill bytes 1 to 32, so byte 33 begins the 8-character BIRTHDAY. It is overwritten with
    // a month of 13, and since n counts from 1, expressions 2, 4, 6 and so on get the damaged
    // date.
    if (n % 2 == 0) withRecord.replace(withRecord.size() - record.size() + 33, 8, "19801345");
    WriteBytes(dir / (name + "_record"), withRecord);
  }
}

// The first case holds ё, double quotes, an ampersand and angle brackets, all of which need
// escaping in XML, while the second leaves most fields empty; both files carry the same cases,
// once in the builder's default encoding and once in UTF-8.
void FssXmlSeeds(const fs::path& dir) {
  const std::vector<test::FssCase> cases = {
      {"ИВАНОВ", "Пётр", "Ёжикович", "19700102", "20130301", "20130302", "S72.0", "45 04", "123456",
       "20050607", "ОВД района \"Центральный\" & Co", "ГБУЗ <Городская больница №1>"},
      {"Петрова-Водкина", "Анна", "", "19800203", "20130401", "", "T06", "", "", "", "", ""},
  };
  test::WriteFssXml((dir / "cp1251.xml").string(), cases);
  test::WriteFssXml((dir / "utf8.xml").string(), cases, "UTF-8");
  // A handwritten file with an internal DTD that declares an entity and an attribute default,
  // predefined and numeric character references, a comment, a processing instruction, CDATA, a
  // namespaced SLUCH and a lower-case sluch.
  WriteBytes(
      dir / "references.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE FSS [<!ENTITY org \"ГКБ\"><!ATTLIST FSS vers CDATA \"1.0\">]>\n"
      "<FSS NFSS=\"ООО &quot;Ромашка&quot; &amp; &lt;Ко&gt; &#1048;&#x41; &org;\">"
      "<!-- комментарий --><?pi данные?>"
      "<SLUCH><FAM>Tom &amp; Jerry &#1048;</FAM><IM><![CDATA[<Иван>]]></IM><MONAIM>&org;</MONAIM></SLUCH>"
      "<ns:SLUCH xmlns:ns=\"urn:x\"><ns:FAM>Ns</ns:FAM></ns:SLUCH><sluch><fam/></sluch></FSS>");
  // Only the first 300 bytes of the UTF-8 text are kept, or all of it when the text is shorter.
  WriteBytes(dir / "cut.xml", test::FssXmlText(cases, "UTF-8").substr(0, 300));
  // A root element with no cases at all.
  WriteBytes(dir / "empty.xml", "<?xml version=\"1.0\"?><FSS/>");
}

void FssXtrSeeds(const fs::path& dir) {
  WriteBytes(dir / "fss.xtr", ReadBytes(fs::path(FSSREG_SOURCE_DIR) / "templates" / "fss.xtr"));
  // The mapping uses an absolute record path, nested element paths and attribute paths such as
  // @version and @born, while minimal.xtr has a relative record path and a list with no name.
  WriteBytes(dir / "envelope.xtr", R"(<?xml version="1.0"?>
<xtr>
  <record path="/Envelope/File">
    <field name="vers" path="Header/@version"/>
    <list name="SLUCH" path="Cases/Case">
      <field name="fam" path="Person/@family"/>
      <field name="im" path="Person/Name"/>
      <field name="dr" path="@born"/>
    </list>
  </record>
</xtr>)");
  WriteBytes(dir / "minimal.xtr",
             "<xtr><record path=\"FSS\"><list path=\"SLUCH\"><field name=\"fam\" path=\"FAM\"/>"
             "</list></record></xtr>");
}

void ScriptSeeds(const fs::path& dir) {
  // Each register script is cut to its first 4096 bytes, or kept whole when it is shorter, so no
  // seed from this folder exceeds that size.
  for (const auto& entry : fs::directory_iterator(fs::path(FSSREG_SOURCE_DIR) / "db" / "register"))
    if (entry.path().extension() == ".sql")
      WriteBytes(dir / entry.path().filename(), ReadBytes(entry.path()).substr(0, 4096));
  // The script switches the terminator from @ to ^ and back, hides both terminators and ; inside a
  // string, a block comment and a line comment, doubles a quote inside a string, and puts two
  // statements on one line; the text is converted to cp1251 before it is written.
  WriteBytes(dir / "set_term.sql", Utf8ToCp1251("SET TERM ^ @\n"
                                                "CREATE PROCEDURE P (A INTEGER) RETURNS (B VARCHAR(10)) AS\n"
                                                "BEGIN\n  B = 'a@b;c'; /* @ ^ */ -- ^\n  SUSPEND;\nEND^\n"
                                                "SET TERM @ ^\n"
                                                "SET AUTODDL ON@\n"
                                                "insert into t values ('Иванов ''@'' \"x\"')@\n"
                                                "COMMIT WORK@ ROLLBACK@\n"));
}

void IniSeeds(const fs::path& dir) {
  // CRLF line ends, an [Options] section and one year section with both treatment databases.
  WriteBytes(dir / "tfoms.ini",
             "[Options]\r\nFSSDb=localhost:/data/fss.fdb\r\nRunMode=TFOMS\r\nPolis=e:\\Enter\r\n"
             "\r\n[2013]\r\nStacDB=srv:/data/stac2013.fdb\r\nPolDB=srv:/data/pol2013.fdb\r\n");
  // Lower-case section and key names, spaces around '=', values in double and single quotes, a
  // comment line, a year header that is never closed and LF line ends, all in cp1251.
  WriteBytes(dir / "smo.ini",
             Utf8ToCp1251("; копия страховой компании\n[options]\nfssdb = \"/data/fss.fdb\"\n"
                          "runmode= SMO_2778 \n[2024]\nstacdb='x'\n[2013\nPolDB=y\n"));
  // A UTF-8 byte order mark before the first section, and a value made of two UTF-8 bytes.
  WriteBytes(dir / "bom.ini", "\xEF\xBB\xBF[Options]\nRunMode=TFOMS\n[2024]\nPolDB=\xD0\x96\n");
}

// The shipped report templates as they are, and as lists of their parts (the form in which the
// target reaches the XML of the parts without the archive's checksums).
void XlsxSeeds(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(fs::path(FSSREG_SOURCE_DIR) / "templates")) {
    if (entry.path().extension() != ".xltx") continue;
    WriteBytes(dir / entry.path().filename(), ReadBytes(entry.path()));
    const reports::ZipPackage package = reports::ZipPackage::Read(entry.path().string());
    std::string parts;
    // Each part is written as a line "==> name", then its bytes, then a newline.
    for (const auto& [name, bytes] : package.Parts()) parts += "==> " + name + "\n" + bytes + "\n";
    WriteBytes(dir / (entry.path().stem().string() + ".parts"), parts);
  }
}

}  // namespace
}  // namespace fssreg::fuzz

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace fssreg::fuzz;
  // Exit code 2 means wrong usage, and 1 means a seed step threw.
  if (argc != 2) {
    std::cerr << "usage: fssreg-fuzz-seeds DIR\n";
    return 2;
  }
  try {
    const fs::path root = argv[1];
    // The work folder holds the tables the dbf and ntx steps build; it is removed only after every
    // step has succeeded, so a failure leaves it behind.
    const fs::path work = root / "work";
    fs::create_directories(work);
    DbfSeeds(Target(root, "dbf"), work);
    NtxSeeds(Target(root, "ntx"), work);
    XbaseSeeds(Target(root, "xbase"));
    FssXmlSeeds(Target(root, "fss_xml"));
    FssXtrSeeds(Target(root, "fss_xtr"));
    ScriptSeeds(Target(root, "script"));
    IniSeeds(Target(root, "ini"));
    XlsxSeeds(Target(root, "xlsx"));
    fs::remove_all(work);
  } catch (const std::exception& e) {
    std::cerr << "fssreg-fuzz-seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
