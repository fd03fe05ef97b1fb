// Fuzz target: FSS file #1 read through the shipped fss.xtr, as the load
// reads it: checked to its end, then read again a few cases at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "tfoms/FssXmlError.h"
#include "tfoms/FssXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fssreg;
  static const fuzz::FuzzFile file("9900_20130301.xml");
  static const FssXmlMapping mapping = FssXmlMapping::Load(FSSREG_SOURCE_DIR "/templates/fss.xtr");
  file.Write(data, size);
  try {
    const size_t count = FssXmlReader(file.Path(), mapping).CountCases();
    FssXmlReader reader(file.Path(), mapping);
    std::vector<XmlFields> cases;
    size_t read = 0;
    while (reader.ReadCases(cases, 3)) {
      for (const XmlFields& c : cases)
        for (const char* name : {"fam", "dr", "monaim"})
          if (c.Field(name).text.size() > 4 * FssXmlReader::kMaxKeptChars) __builtin_trap();
      read += cases.size();
    }
    if (read != count) __builtin_trap();  // both readings see the same cases
    reader.Record()["NFSS"];
  } catch (const FssXmlError&) {
  }
  return 0;
}
