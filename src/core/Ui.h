#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fssreg {

enum class MessageIcon { Error, Information, Warning };

// The usual titles of the system's message boxes.
inline constexpr const char* kTitleError = "Ошибка";
inline constexpr const char* kTitleInformation = "Информация";
inline constexpr const char* kTitleWarning = "Внимание";

// What the export parameters dialog holds; one instance lives for the whole
// run so every field keeps the value it had when the dialog was last closed.
struct ExportParams {
  int page = 0;        // 0 SMO file #1, 1 FSS upload, 2 SMO file #2, 3 SMO answer
  std::string dir[4];  // edDir, edDir2, edDir3, edDir4
  int month = 1;       // dblcMonth key, 1..12
  int year = 0;        // expYear, 2010..3010
  bool print = true;   // cbPrint
};

// Everything a workflow shows or asks goes through this port. The desktop
// program implements it with windows, the command-line program with the
// console, tests with a scripted fake. Workflows never touch a window.
class Ui {
 public:
  virtual ~Ui() = default;

  // A modal message box. Texts use "\n\r" for a line break, as the system writes them.
  virtual void Message(MessageIcon icon, const std::string& title, const std::string& text) = 0;
  // A question with OK and Cancel (warning icon); true for OK.
  virtual bool AskOkCancel(const std::string& title, const std::string& text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
  // The open-file dialog. `filter` is "Caption (pattern)|pattern". nullopt on cancel.
  virtual std::optional<std::string> OpenFile(const std::string& filter) = 0;
  // Shows the export parameters dialog on `params.page`; false when not closed with OK.
  virtual bool EditExportParams(ExportParams& params) = 0;
  // The period dialog (two dates as DD.MM.YYYY texts); false on cancel.
  virtual bool EditPeriod(std::string& from, std::string& to) = 0;
  // The year dialog "Выбор года", shown with `year` preset (held within 2009..3000); true when
  // closed with OK, `year` then holding the year chosen. False on cancel, `year` unchanged.
  virtual bool ChooseYear(int& year) = 0;
  // The error-list window "Обнаружены некорректные записи", shown modally with these lines.
  virtual void ShowErrorList(const std::vector<std::string>& lines) = 0;
  // Enables or disables the tool panel of the visible page.
  virtual void SetToolPanelEnabled(bool enabled) = 0;
  // The progress gauge of a long command (the status bar's gauge, a line on a
  // terminal): shown with its maximum, moved to a position, hidden when done.
  // Workflows use it through ProgressGauge.
  virtual void ProgressStart(int maximum) = 0;
  virtual void ProgressStep(int position) = 0;
  virtual void ProgressDone() = 0;
  // Lets the window repaint while a command runs. It is also the cancellation point of long
  // work: it raises Interrupted (core/StopRequest.h) once the session asked the program to stop,
  // so a destructor must not call it.
  virtual void ProcessEvents() = 0;
  // Opens a finished report with the desktop's default program; false when no program could open it.
  virtual bool OpenDocument(const std::string& path) = 0;
};

}  // namespace fssreg
