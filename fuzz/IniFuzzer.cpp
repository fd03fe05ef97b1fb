// Fuzz target: FSS.ini as the configuration reads it at start-up and when it
// looks up the year sections.
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "core/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fssreg;
  static const fuzz::FuzzFile file("FSS.ini");
  file.Write(data, size);
  try {
    const Config config(file.Path());
    config.RunModeText();
    for (const int year : {2013, 2024}) {
      if (config.YearSectionExists(year)) {
        config.StacDb(year);
        config.PolDb(year);
      }
    }
  } catch (const ConfigError&) {
  }
  return 0;
}
