#pragma once
#include <iostream>

#include "core/Ui.h"

namespace fssreg::cli {

// The Ui port on the console: messages go to standard output as "TITLE: text",
// the error list one line a line; questions are answered by --yes / --no.
// The console has no dialogs: commands build their input from their arguments
// and call a workflow's run step, so the file, export, period and year dialogs answer "cancelled".
class ConsoleUi : public Ui {
 public:
  explicit ConsoleUi(std::ostream& out = std::cout) : out_(out) {}

  bool answerYes = false;  // --yes

  void Message(MessageIcon icon, const std::string& title, const std::string& text) override;
  bool AskOkCancel(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  std::optional<std::string> OpenFile(const std::string& filter) override;
  bool EditExportParams(ExportParams& params) override;
  bool EditPeriod(std::string& from, std::string& to) override;
  bool ChooseYear(int& year) override;
  void ShowErrorList(const std::vector<std::string>& lines) override;
  void SetToolPanelEnabled(bool) override {}
  // A progress line on standard error, only when it is a terminal.
  void ProgressStart(int maximum) override;
  void ProgressStep(int position) override;
  void ProgressDone() override;
  // The cancellation point of long work: raises Interrupted once a stop was requested.
  void ProcessEvents() override;
  bool OpenDocument(const std::string& path) override;

 private:
  std::ostream& out_;
  int progressMaximum_ = 0;
  int progressShown_ = -1;  // the percentage on the line, -1 when no line is shown
};

}  // namespace fssreg::cli
