#pragma once
#include <iostream>

#include "core/Ui.h"

namespace fssreg::cli {

// The Ui port on the console: messages go to standard output as "TITLE: text",
// the error list one line a line; questions are answered by --yes / --no;
// the export parameters and the period come from the command's arguments.
class ConsoleUi : public Ui {
 public:
  explicit ConsoleUi(std::ostream& out = std::cout) : out_(out) {}

  bool answerYes = false;                 // --yes
  ExportParams exportParams;              // filled by the command before it runs the workflow
  std::string periodFrom, periodTo;       // likewise
  std::optional<std::string> fileToOpen;  // the file an open dialog "chooses"
  bool errorShown = false;                // an error message was shown (exit code 1)

  void Message(MessageIcon icon, const std::string& title, const std::string& text) override;
  bool AskOkCancel(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  std::optional<std::string> OpenFile(const std::string& filter) override;
  bool EditExportParams(ExportParams& params) override;
  bool EditPeriod(std::string& from, std::string& to) override;
  void ShowErrorList(const std::vector<std::string>& lines) override;
  void SetToolPanelEnabled(bool) override {}
  void SetProgress(int, int) override {}
  // The cancellation point of long work: raises Interrupted once a stop was requested.
  void ProcessEvents() override;
  void OpenDocument(const std::string& path) override;

 private:
  std::ostream& out_;
};

}  // namespace fssreg::cli
