#include "core/RunMode.h"

#include <gtest/gtest.h>

namespace fssreg {
namespace {

struct RunModeCase {
  const char* text;
  bool tfoms;
  bool smoPrefix;
  const char* smoCode;
  const char* tailCode;
};

TEST(RunMode, TestsAndSmoCodeFollowTheText) {
  const RunModeCase cases[] = {
      {"TFOMS", true, false, "", "FOMS"},
      {"SMO_1234", false, true, "1234", "1234"},
      // the prefix test ignores case, the TFOMS test does not
      {"smo_1234", false, true, "1234", "1234"},
      {"tfoms", false, false, "", "foms"},
      // neither form: TFOMS page, but every TFOMS test fails
      {"XYZ", false, false, "", "XYZ"},
      // characters 5 to 8 of a six-character text
      {"SMO_12", false, true, "12", "O_12"},
      {"SMO_12345", false, true, "1234", "2345"},
      {"  SMO_5678  ", false, true, "5678", "5678"},
      // not trimmed for the TFOMS test
      {" TFOMS", false, false, "", "FOMS"},
      {"", false, false, "", ""},
      {"SMO_Ж1Щ2", false, true, "Ж1Щ2", "Ж1Щ2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("run mode '") + c.text + "'");
    const RunMode mode(c.text);
    EXPECT_EQ(mode.Text(), c.text);
    EXPECT_EQ(mode.IsTfoms(), c.tfoms);
    EXPECT_EQ(mode.IsSmoPrefix(), c.smoPrefix);
    EXPECT_EQ(mode.SmoCode(), c.smoCode);
    EXPECT_EQ(SmoCodeFromTail(mode), c.tailCode);
  }
}

TEST(RunMode, DefaultIsTfoms) {
  const RunMode mode;
  EXPECT_TRUE(mode.IsTfoms());
  EXPECT_FALSE(mode.IsSmoPrefix());
}

}  // namespace
}  // namespace fssreg
