/*
 * Tests FssXmlReader and FssXmlMapping. The reader reads an XML file the way a mapping (.xtr)
 * describes and returns one set of record fields plus a field set for each case. The helpers write
 * test files as raw bytes and load the mapping kept under the source tree. ReadFssXml reads every
 * case in one call and then takes the record. The tests cover encodings, case-insensitive element
 * names, character references, mapping paths, parse and encoding errors with file name and line,
 * libxml2 error handlers, batching, length limits, oversized markup and external entities.
 * StderrCapture redirects descriptor 2 to a file so a test can check that nothing was printed.
 */
#include "tfoms/FssXmlReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "fixtures/FssXmlBuilder.h"
#include "fixtures/TestPaths.h"
#include "tfoms/FssXmlError.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

using test::FssCase;

// The whole file: its record and every case.
struct WholeFile {
  XmlFields record;
  std::vector<XmlFields> items;
};

WholeFile ReadFssXml(const std::string& path, const FssXmlMapping& mapping) {
  FssXmlReader reader(path, mapping);
  WholeFile file;
  // SIZE_MAX as the batch size asks for every case at once.
  reader.ReadCases(file.items, SIZE_MAX);
  file.record = reader.Record();
  return file;
}

FssXmlMapping ShippedMapping() {
  // Resolves templates/fss.xtr against the source directory, so tests use the same layout file
  // wherever they are built.
  return FssXmlMapping::Load((test::SourceDir() / "templates/fss.xtr").string());
}

std::string WriteText(const test::TempDir& dir, const std::string& name, const std::string& bytes) {
  // Binary mode writes the bytes unchanged, for example windows-1251 text. The temporary stream is
  // closed at the end of the statement, before the path is returned.
  std::ofstream(dir.File(name), std::ios::binary) << bytes;
  return dir.File(name);
}

// The first case holds quotes, an ampersand and angle brackets, to check escaping through the
// builder. The second leaves most fields empty.
const std::vector<FssCase> kTwoCases = {
    {"ИВАНОВ", "Пётр", "Ёжикович", "19700102", "20130301", "20130302", "S72.0", "45 04", "123456", "20050607",
     "ОВД района \"Центральный\" & Co", "ГБУЗ <Городская больница №1>"},
    {"Петрова-Водкина", "Анна", "", "19800203", "20130401", "", "T06", "", "", "", "", ""},
};

TEST(FssXmlReader, ReadsTheShippedLayoutInBothEncodings) {
  test::TempDir dir;
  for (const std::string encoding : {"windows-1251", "UTF-8"}) {
    SCOPED_TRACE(encoding);
    const WholeFile file =
        ReadFssXml(test::WriteFssXml(dir.File("9900_20130301.xml"), kTwoCases, encoding), ShippedMapping());
    // Keys are looked up in mixed case ("vers", "IM", "fam"), and each still finds its field.
    EXPECT_EQ(file.record["vers"], "1.0");
    EXPECT_EQ(file.record["KPS_NUM"], "9900");
    EXPECT_EQ(file.record["nfss"], "Региональное отделение");
    ASSERT_EQ(file.items.size(), 2u);
    const XmlFields& first = file.items[0];
    EXPECT_EQ(first["fam"], "ИВАНОВ");
    EXPECT_EQ(first["IM"], "Пётр");
    EXPECT_EQ(first["ot"], "Ёжикович");
    EXPECT_EQ(first["dr"], "19700102");
    EXPECT_EQ(first["ds"], "20130301");
    EXPECT_EQ(first["DL"], "20130302");
    EXPECT_EQ(first["diag"], "S72.0");
    EXPECT_EQ(first["sudl"], "45 04");
    EXPECT_EQ(first["NUDL"], "123456");
    EXPECT_EQ(first["dudl"], "20050607");
    EXPECT_EQ(first["vudl"], "ОВД района \"Центральный\" & Co");
    EXPECT_EQ(first["MONAIM"], "ГБУЗ <Городская больница №1>");
    EXPECT_EQ(file.items[1]["fam"], "Петрова-Водкина");
    EXPECT_EQ(file.items[1]["ot"], "");
    // A name the mapping lacks throws out_of_range instead of giving an empty value.
    EXPECT_THROW(first["snils"], std::out_of_range);
  }
}

TEST(FssXmlReader, MatchesElementNamesWithoutRegardToCaseAndKeepsBlanks) {
  test::TempDir dir;
  // Converted to windows-1251 to match the declaration. Element names (Sluch, sluch, MonAim) and
  // the attribute Vers differ in case from the mapping.
  const std::string xml = Utf8ToCp1251(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
      "<fss Vers=\"2\"><Sluch><fam>Сидоров</fam><Im> Иван </Im><MonAim>  ГКБ  </MonAim></Sluch>"
      "<sluch><FAM/></sluch></fss>");
  const WholeFile file = ReadFssXml(WriteText(dir, "a.xml", xml), ShippedMapping());
  EXPECT_EQ(file.record["vers"], "2");
  ASSERT_EQ(file.items.size(), 2u);
  EXPECT_EQ(file.items[0]["fam"], "Сидоров");
  EXPECT_EQ(file.items[0]["im"], " Иван ");
  EXPECT_EQ(file.items[0]["monaim"], "  ГКБ  ");  // as read, not trimmed
  // An empty element such as <FAM/> gives an empty string, not a missing field.
  EXPECT_EQ(file.items[1]["fam"], "");
}

TEST(FssXmlReader, CharacterReferencesAreResolvedInAttributesAndText) {
  test::TempDir dir;
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<FSS NFSS=\"ООО &quot;Ромашка&quot; &amp; &lt;Ко&gt; &#1048;&#x41;\" vers='&apos;1&apos;'>"
      "<SLUCH><FAM>Tom &amp; Jerry &#1048;</FAM><IM><![CDATA[<Иван>]]></IM></SLUCH></FSS>";
  const WholeFile file = ReadFssXml(WriteText(dir, "d.xml", xml), ShippedMapping());
  // The decimal and hex character references become the last two characters of the expected text.
  EXPECT_EQ(file.record["NFSS"], "ООО \"Ромашка\" & <Ко> ИA");
  EXPECT_EQ(file.record["vers"], "'1'");
  ASSERT_EQ(file.items.size(), 1u);
  EXPECT_EQ(file.items[0]["fam"], "Tom & Jerry И");
  // CDATA content is taken literally, angle brackets included.
  EXPECT_EQ(file.items[0]["im"], "<Иван>");
}

TEST(FssXmlReader, ChangingAPathInTheMappingChangesWhatIsRead) {
  test::TempDir dir;
  // The record path is absolute, field and list paths are relative to it, and a leading @ selects
  // an attribute.
  const std::string mappingPath = WriteText(dir, "fss.xtr", R"(<?xml version="1.0"?>
<xtr>
  <record path="/Envelope/File">
    <field name="vers" path="Header/@version"/>
    <field name="KPS_NUM" path="Header/Kps"/>
    <list name="SLUCH" path="Cases/Case">
      <field name="fam" path="Person/@family"/>
      <field name="im" path="Person/Name"/>
      <field name="dr" path="@born"/>
    </list>
  </record>
</xtr>)");
  const FssXmlMapping mapping = FssXmlMapping::Load(mappingPath);
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Envelope><File><Header version="3.1"><Kps>9901</Kps></Header>
  <Cases>
    <Case born="19600101"><Person family="Кузнецов"><Name>Олег</Name></Person></Case>
    <Case born="19610202"><Person family="Орлова"><Name>Ольга</Name></Person></Case>
  </Cases>
  <Case born="20000101"><Person family="НеТот"/></Case>
</File></Envelope>)";
  const WholeFile file = ReadFssXml(WriteText(dir, "b.xml", xml), mapping);
  EXPECT_EQ(file.record["vers"], "3.1");
  // Read with the lower-case key although the mapping names it KPS_NUM.
  EXPECT_EQ(file.record["kps_num"], "9901");
  // The list path Cases/Case is relative to the record, so a Case directly under File is not a
  // list item.
  ASSERT_EQ(file.items.size(), 2u);  // the Case outside Cases does not match
  EXPECT_EQ(file.items[1]["fam"], "Орлова");
  EXPECT_EQ(file.items[1]["im"], "Ольга");
  EXPECT_EQ(file.items[1]["dr"], "19610202");

  // The shipped layout has no Envelope/File: the changed mapping finds no record.
  const std::string shipped = test::WriteFssXml(dir.File("9900_20130301.xml"), kTwoCases);
  try {
    ReadFssXml(shipped, mapping);
    FAIL() << "expected a refusal";
  } catch (const FssXmlError& e) {
    // The message gives the file's base name and the record path without its leading slash.
    EXPECT_STREQ(e.what(), "В файле 9900_20130301.xml нет элемента Envelope/File");
  }
}

TEST(FssXmlReader, MalformedFileIsRefusedWithItsNameAndTheParserLine) {
  test::TempDir dir;
  std::string longName;
  // 100 two-byte letters. The expected message keeps the first 40 bytes (20 letters) and then an
  // ellipsis.
  for (int i = 0; i < 100; ++i) longName += "Ж";
  struct Case {
    std::string text;
    int line;
    std::string reason;  // what follows the line; empty: the parser's own words
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<FSS>\n<SLUCH><FAM>A</FAM></SLUCH>\n<SLUCH><FAM>B</IM></SLUCH>\n</FSS>\n", 4,
       ""},
      {"<?xml version=\"1.0\"?>\n<FSS>\n<SLUCH><FAM>A</FAM></SLUCH>\n", 3,
       "файл обрывается, не закрыт элемент <FSS>"},
      {"<?xml version=\"1.0\"?>\n<FSS>\n<SLUCH><FAM>A", 3, "файл обрывается, не закрыт элемент <FSS>"},
      {"<?xml version=\"1.0\"?>\n<" + longName + ">\n", 2,
       "файл обрывается, не закрыт элемент <" + longName.substr(0, 40) + "…>"},
      {"<?xml version=\"1.0\" encoding=\"koi8-zz\"?>\n<FSS/>\n", 1, ""},  // no such encoding
  };
  for (const Case& c : cases) {
    try {
      ReadFssXml(WriteText(dir, "9900_20130301.xml", c.text), ShippedMapping());
      ADD_FAILURE() << "accepted: " << c.text;
      continue;
    } catch (const FssXmlError& e) {
      const std::string message = e.what();
      const std::string start = "Ошибка в файле 9900_20130301.xml, строка " + std::to_string(c.line) + ": ";
      // rfind(start, 0) == 0 tests that the message starts with the file and line prefix.
      EXPECT_EQ(message.rfind(start, 0), 0u) << message << " in " << c.text;
      if (!c.reason.empty()) EXPECT_EQ(message, start + c.reason) << c.text;
    }
  }
}

// Standard error of the process, written to a file while the object lives.
class StderrCapture {
 public:
  // Flushing first sends earlier buffered output to the old target. dup keeps the original
  // descriptor, and dup2 points descriptor 2 at the truncated file.
  explicit StderrCapture(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrCapture() { Restore(); }
  // Ends the capture and returns what was written.
  std::string Text() {
    // Restoring flushes stderr before the file is read, so the text is complete.
    Restore();
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void Restore() {
    // saved_ is -1 after the first restore, so calling Text and then the destructor restores only
    // once.
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST(FssXmlReader, BytesThatDoNotMatchTheEncodingAreNamedWithTheLineAndNothingGoesToStandardError) {
  test::TempDir dir;
  // Enough persons before the one with the undecodable letter to fill several reading blocks.
  std::vector<FssCase> many(1500, kTwoCases[1]);
  many.push_back(kTwoCases[0]);
  const std::string declaredCp1251 = ", объявленной в его заголовке";
  struct Case {
    const char* what;
    std::string bytes;
    int line;
    std::string encoding;
  } cases[] = {
      // UTF-8 text: its "И" holds byte 0x98, which windows-1251 lacks
      {"UTF-8 declared as windows-1251", test::FssXmlText(kTwoCases, "windows-1251"), 3,
       "windows-1251" + declaredCp1251},
      {"the same far into the file", test::FssXmlText(many, "windows-1251"), 1503,
       "windows-1251" + declaredCp1251},
      {"windows-1251 declared as UTF-8", Utf8ToCp1251(test::FssXmlText(kTwoCases, "UTF-8")), 2,
       "UTF-8" + declaredCp1251},
      {"windows-1251 without a declaration",
       Utf8ToCp1251("<FSS>\n<SLUCH><FAM>Иванов</FAM></SLUCH>\n</FSS>\n"), 2,
       "UTF-8 (кодировка в заголовке файла не объявлена)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteText(dir, "9900_20130301.xml", c.bytes);
    // The capture starts after the file is written and covers only the read.
    StderrCapture stderrCapture(dir.File("stderr.txt"));
    std::string message;
    try {
      ReadFssXml(path, ShippedMapping());
    } catch (const FssXmlError& e) {
      message = e.what();
    }
    // Text() ends the capture before the result is compared.
    EXPECT_EQ(stderrCapture.Text(), "");
    EXPECT_EQ(message, "Файл 9900_20130301.xml: строка " + std::to_string(c.line) +
                           ": байты файла не соответствуют кодировке " + c.encoding);
  }
}

// Errors of the file reach neither the handlers that the thread had before
// the read, nor standard error; those handlers are the thread's again after it.
TEST(FssXmlReader, TheThreadsOwnErrorHandlersAreLeftAsTheyWere) {
  // The handlers are plain function pointers with no captures, so the counter they share has to be
  // static.
  static int reported = 0;
  struct Counting {
    static void Structured(void*, xmlErrorPtr) { ++reported; }
    static void Generic(void*, const char*, ...) { ++reported; }
  };
  // These handlers are installed on the thread before a read that fails, as in the first encoding
  // case above.
  xmlSetStructuredErrorFunc(nullptr, Counting::Structured);
  xmlSetGenericErrorFunc(nullptr, Counting::Generic);
  test::TempDir dir;
  EXPECT_THROW(ReadFssXml(WriteText(dir, "9900_20130301.xml", test::FssXmlText(kTwoCases, "windows-1251")),
                          ShippedMapping()),
               FssXmlError);
  EXPECT_EQ(reported, 0);
  // xmlStructuredError and xmlGenericError are libxml2's per-thread handler globals, and each must
  // still hold the handler set here.
  EXPECT_EQ(xmlStructuredError, &Counting::Structured);
  EXPECT_EQ(xmlGenericError, &Counting::Generic);
  // Clears the handlers installed here so that later tests on this thread do not call them.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlSetGenericErrorFunc(nullptr, nullptr);
}

TEST(FssXmlReader, CasesComeInBatchesInFileOrderAndTheRestIsCounted) {
  test::TempDir dir;
  // Several reading blocks of cases, with comments and processing instructions between them.
  std::vector<FssCase> many;
  for (int i = 0; i < 3000; ++i) many.push_back({"Фам" + std::to_string(i), "Имя", "", "19700102"});
  std::string xml = test::FssXmlText(many, "UTF-8");
  // From byte 1000 on, inserts a comment and a processing instruction before a <SLUCH> about every
  // 5000 bytes. The insert is shorter than 400 bytes, so the next search starts past it.
  for (size_t at = xml.find("<SLUCH>", 1000); at != std::string::npos; at = xml.find("<SLUCH>", at + 5000)) {
    xml.insert(at, "<!-- " + std::string(300, 'c') + " --><?pi данные?>");
    at += 400;
  }
  const std::string path = WriteText(dir, "9900_20130301.xml", xml);

  FssXmlReader reader(path, ShippedMapping());
  std::vector<XmlFields> cases;
  std::vector<std::string> names;
  // A request for 10 may return more, but not the whole file. The call returns true because cases
  // were delivered.
  ASSERT_TRUE(reader.ReadCases(cases, 10));
  EXPECT_GE(cases.size(), 10u);
  EXPECT_LT(cases.size(), many.size());  // not the whole file at once
  // The record is already available after the first batch.
  EXPECT_EQ(reader.Record()["KPS_NUM"], "9900");
  for (const XmlFields& c : cases) names.push_back(c["fam"]);
  ASSERT_TRUE(reader.ReadCases(cases, 10));
  for (const XmlFields& c : cases) names.push_back(c["fam"]);
  // Names from both batches, taken together, must run from Фам0 upward without gaps, which checks
  // file order.
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(names[i], "Фам" + std::to_string(i));
  // CountCases counts only the cases not yet read, without returning them.
  EXPECT_EQ(reader.CountCases(), many.size() - names.size());
  // Once everything has been read or counted, ReadCases returns false and leaves the vector empty.
  EXPECT_FALSE(reader.ReadCases(cases, 10));
  EXPECT_TRUE(cases.empty());

  // On a fresh reader CountCases counts every case.
  EXPECT_EQ(FssXmlReader(path, ShippedMapping()).CountCases(), many.size());
}

// However long a value is, only its start is kept; its length is known in full.
TEST(FssXmlReader, AValueLongerThanTheLimitKeepsItsStartAndItsLength) {
  test::TempDir dir;
  const size_t limit = FssXmlReader::kMaxKeptChars;
  std::string longName;
  // The limit counts characters, not bytes. With a limit of 10, the value has 31 two-byte letters:
  // text keeps the first 20 bytes (10 letters), length is 31 and cut is set.
  for (size_t i = 0; i < 3 * limit + 1; ++i) longName += "ж";
  const std::string longAttribute(2 * limit, 'n');
  const std::string exact(limit, 'x');
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FSS NFSS=\"" + longAttribute +
                          "\"><SLUCH><FAM>" + longName + "</FAM><IM>" + exact + "</IM><OT><![CDATA[" +
                          longName + "]]></OT></SLUCH><SLUCH><FAM>Иванов</FAM></SLUCH></FSS>";
  const WholeFile file = ReadFssXml(WriteText(dir, "9900_20130301.xml", xml), ShippedMapping());
  const XmlValue& nfss = file.record.Field("NFSS");
  EXPECT_EQ(nfss.text, longAttribute.substr(0, limit));
  EXPECT_EQ(nfss.length, 2 * limit);
  EXPECT_TRUE(nfss.cut);
  ASSERT_EQ(file.items.size(), 2u);
  for (const char* field : {"fam", "ot"}) {
    SCOPED_TRACE(field);
    const XmlValue& value = file.items[0].Field(field);
    EXPECT_EQ(value.text, longName.substr(0, 2 * limit));  // two bytes a letter
    EXPECT_EQ(value.length, 3 * limit + 1);
    EXPECT_TRUE(value.cut);
  }
  const XmlValue& im = file.items[0].Field("im");
  EXPECT_EQ(im.text, exact);
  EXPECT_EQ(im.length, limit);
  // A value of exactly the limit is kept whole and cut stays false.
  EXPECT_FALSE(im.cut);
  EXPECT_EQ(file.items[1]["fam"], "Иванов");
  EXPECT_FALSE(file.items[1].Field("fam").cut);
}

// The parser keeps a piece of markup whole until it ends: one longer than it
// takes without its huge-input option refuses the file rather than filling memory.
TEST(FssXmlReader, MarkupLongerThanTheParserTakesRefusesTheFile) {
  test::TempDir dir;
  const std::string xml = "<?xml version=\"1.0\"?>\n<FSS><!--" + std::string(11 << 20, 'c') +
                          "--><SLUCH><FAM>Иванов</FAM></SLUCH></FSS>";
  try {
    // CountCases alone parses the whole file.
    FssXmlReader(WriteText(dir, "9900_20130301.xml", xml), ShippedMapping()).CountCases();
    FAIL() << "accepted";
  } catch (const FssXmlError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Ошибка в файле 9900_20130301.xml, строка 2: ", 0), 0u) << e.what();
  }
}

TEST(FssXmlReader, ExternalEntitiesAreNotLoaded) {
  test::TempDir dir;
  const std::string secret = WriteText(dir, "secret.txt", "TOPSECRET");
  // An internal DTD declares an entity pointing by file URL at a file of known text, and FAM uses
  // that entity.
  const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE FSS [<!ENTITY x SYSTEM \"file://" + secret +
                          "\">]>\n<FSS><SLUCH><FAM>&x;</FAM><IM>Иван</IM></SLUCH></FSS>";
  const WholeFile file = ReadFssXml(WriteText(dir, "c.xml", xml), ShippedMapping());
  ASSERT_EQ(file.items.size(), 1u);
  // Whatever FAM holds, the file's text never enters it, and the next field is still read.
  EXPECT_EQ(file.items[0]["fam"].find("TOPSECRET"), std::string::npos);
  EXPECT_EQ(file.items[0]["im"], "Иван");
}

TEST(FssXmlMapping, MissingOrIncompleteMappingIsRefused) {
  test::TempDir dir;
  // A mapping file that does not exist is refused.
  EXPECT_THROW(FssXmlMapping::Load(dir.File("fss.xtr")), FssXmlError);
  const std::string noList = WriteText(dir, "fss.xtr", "<xtr><record path=\"FSS\"/></xtr>");
  try {
    FssXmlMapping::Load(noList);
    FAIL();
  } catch (const FssXmlError& e) {
    // A record with no list element is refused with this exact message.
    EXPECT_STREQ(e.what(), "Некорректный файл fss.xtr: нет элемента list");
  }
  // Unclosed XML in the mapping is refused.
  EXPECT_THROW(FssXmlMapping::Load(WriteText(dir, "bad.xtr", "<xtr><record path=\"FSS\">")), FssXmlError);
  // A record path that starts with @ (an attribute) is refused.
  EXPECT_THROW(FssXmlMapping::Load(
                   WriteText(dir, "at.xtr", "<xtr><record path=\"@FSS\"><list path=\"S\"/></record></xtr>")),
               FssXmlError);
  const FssXmlMapping shipped = ShippedMapping();
  // MONAIM is a list field of the mapping and snils is not, which matches the out_of_range check
  // on snils in the first test.
  EXPECT_TRUE(shipped.HasItemField("MONAIM"));
  EXPECT_FALSE(shipped.HasItemField("snils"));
}

}  // namespace
}  // namespace fssreg
