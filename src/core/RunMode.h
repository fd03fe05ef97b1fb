#pragma once
#include <string>

namespace fssreg {

// The run mode of the installation, held once for the whole run: "TFOMS" for
// the fund's copy, "SMO_" plus the insurer's four-character code for an
// insurer's copy.
class RunMode {
 public:
  RunMode() : RunMode("TFOMS") {}
  // `text` is Options/RunMode exactly as read ("TFOMS" when absent).
  explicit RunMode(std::string text);

  const std::string& Text() const { return text_; }
  // The TFOMS test: the run mode equals "TFOMS" exactly (case-sensitive, untrimmed).
  bool IsTfoms() const { return text_ == "TFOMS"; }
  // The SMO prefix test: the first three characters of the trimmed run mode, upper-cased, are "SMO".
  // It only chooses the visible page and the detail panel; everything else asks IsTfoms().
  bool IsSmoPrefix() const { return smoPrefix_; }
  // Characters 5 to 8 of the trimmed run mode when the SMO prefix test holds, else empty
  // (shorter when the run mode is shorter: "SMO_12" gives "12").
  const std::string& SmoCode() const { return smoCode_; }

 private:
  std::string text_;
  bool smoPrefix_ = false;
  std::string smoCode_;
};

// The SMO code as the reports and the reference books take it: the last four
// characters of the trimmed run mode. Equals SmoCode() for the documented form "SMO_XXXX".
std::string SmoCodeFromTail(const RunMode& mode);

}  // namespace fssreg
