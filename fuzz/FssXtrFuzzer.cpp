// Fuzz target: the mapping file fss.xtr, and FSS file #1 read through
// whatever mapping it gives.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "fixtures/FssXmlBuilder.h"
#include "tfoms/FssXmlError.h"
#include "tfoms/FssXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fssreg;
  static const fuzz::FuzzFile mappingFile("fss.xtr");
  static const fuzz::FuzzFile fssFile("9900_20130301.xml");
  // The FSS file is written once per process, on the first input, and is read by every later
  // input, so only the mapping changes from one input to the next.
  static const bool fssWritten = [] {
    const std::vector<test::FssCase> cases = {
        {"Иванов", "Иван", "Иванович", "19700102", "20130301", "20130302", "S72.0", "45 04", "123456",
         "20050607", "ОВД", "ГКБ №1"},
        {"Петрова", "Анна", "", "19800203", "20130401", "", "T06", "", "", "", "", ""}};
    test::WriteFssXml(fssFile.Path(), cases);
    return true;
  }();
  (void)fssWritten;
  mappingFile.Write(data, size);
  try {
    // A mapping that Load refuses throws FssXmlError, which the catch below takes as an answer and
    // not as a fault.
    const FssXmlMapping mapping = FssXmlMapping::Load(mappingFile.Path());
    mapping.HasItemField("fam");
    FssXmlReader reader(fssFile.Path(), mapping);
    std::vector<XmlFields> cases;
    // Cases are read one at a time; each item field the mapping names is looked up on the case
    // just read, and afterwards each record field is looked up on the file's record.
    while (reader.ReadCases(cases, 1))
      for (const XmlFieldMap& field : mapping.itemFields) cases[0][field.name];
    for (const XmlFieldMap& field : mapping.recordFields) reader.Record()[field.name];
  } catch (const FssXmlError&) {
  }
  return 0;
}
