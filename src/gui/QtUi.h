#pragma once
#include <QString>
#include <functional>

#include "core/Ui.h"

class QWidget;

namespace fssreg::gui {

class TfmErr;
class TfmExport;
class TfmPeriod;

// The Ui port with windows: message boxes, questions, the open-file dialog and the program's
// dialogs, created once at start and kept for the run.
class QtUi : public Ui {
 public:
  // Where the port's window-bound calls go; set once the windows exist.
  struct Windows {
    QWidget* main = nullptr;
    TfmErr* fmErr = nullptr;
    TfmExport* fmExport = nullptr;
    TfmPeriod* fmPeriod = nullptr;
    std::function<void(bool)> setToolPanelEnabled;
    std::function<void(int, int)> setProgress;
  };
  void SetWindows(Windows windows) { windows_ = std::move(windows); }

  void Message(MessageIcon icon, const std::string& title, const std::string& text) override;
  bool AskOkCancel(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;
  std::optional<std::string> OpenFile(const std::string& filter) override;
  bool EditExportParams(ExportParams& params) override;
  bool EditPeriod(std::string& from, std::string& to) override;
  bool ChooseYear(int& year) override;
  void ShowErrorList(const std::vector<std::string>& lines) override;
  void SetToolPanelEnabled(bool enabled) override;
  void ProgressStart(int maximum) override;
  void ProgressStep(int position) override;
  void ProgressDone() override;
  // Lets the window repaint; the cancellation point of long work: raises Interrupted once a stop
  // was requested.
  void ProcessEvents() override;
  bool OpenDocument(const std::string& path) override;

 private:
  Windows windows_;
  int progressMaximum_ = 0;
};

// "Caption (pattern)|pattern|..." as the system writes open-dialog filters, in Qt's form
// ("Caption (pattern)" per line, several patterns separated by blanks).
QString QtFileFilter(const std::string& filter);

}  // namespace fssreg::gui
