/*
 * Implements the Ui port for the command line. Messages and questions are printed to the stream
 * given at construction, and every question gets the fixed answer in answerYes. Dialogs report
 * cancellation. Progress is one line on standard error that is rewritten in place. ProgressStart
 * resets the state and draws 0%, ProgressStep redraws only when the whole percentage changes, and
 * ProgressDone erases any line that was drawn and resets.
 */
#include "cli/ConsoleUi.h"

#include <unistd.h>

#include <cstdio>

#include "core/StopRequest.h"
#include "util/Text.h"

namespace fssreg::cli {

namespace {
// The system writes its line breaks as "\n\r"; the console shows one line break.
std::string ConsoleText(const std::string& text) { return ReplaceAll(text, "\n\r", "\n"); }
}  // namespace

void ConsoleUi::Message(MessageIcon, const std::string& title, const std::string& text) {
  out_ << title << ": " << ConsoleText(text) << "\n";
}

bool ConsoleUi::AskOkCancel(const std::string& title, const std::string& text) {
  // The chosen answer is printed after the question, so the output shows how it was decided.
  out_ << title << ": " << ConsoleText(text) << (answerYes ? " [OK]" : " [Отмена]") << "\n";
  return answerYes;
}

bool ConsoleUi::AskYesNo(const std::string& title, const std::string& text) {
  out_ << title << ": " << ConsoleText(text) << (answerYes ? " [Да]" : " [Нет]") << "\n";
  return answerYes;
}

std::optional<std::string> ConsoleUi::OpenFile(const std::string&) { return std::nullopt; }

bool ConsoleUi::EditExportParams(ExportParams&) { return false; }

bool ConsoleUi::EditPeriod(std::string&, std::string&) { return false; }

bool ConsoleUi::ChooseYear(int&) { return false; }

void ConsoleUi::ShowErrorList(const std::vector<std::string>& lines) {
  out_ << "Обнаружены некорректные записи:\n";
  for (const auto& l : lines) out_ << l << "\n";
}

void ConsoleUi::ProcessEvents() { ThrowIfStopRequested(); }

void ConsoleUi::ProgressStart(int maximum) {
  progressMaximum_ = maximum;
  progressShown_ = -1;
  ProgressStep(0);
}

void ConsoleUi::ProgressStep(int position) {
  // Nothing is drawn without a maximum or when standard error is redirected; progressShown_ then
  // stays -1, so ProgressDone writes no erase sequence.
  if (progressMaximum_ <= 0 || !isatty(STDERR_FILENO)) return;
  // The 64-bit product keeps large counts from overflowing: 37 of 200 gives 3700/200 = 18%.
  const int percent = static_cast<int>(100LL * position / progressMaximum_);
  if (percent == progressShown_) return;
  progressShown_ = percent;
  // The leading carriage return puts the cursor back at the line's start, so each redraw
  // overwrites the last one.
  std::fprintf(stderr, "\r%d из %d (%d%%)", position, progressMaximum_, percent);
  std::fflush(stderr);
}

void ConsoleUi::ProgressDone() {
  // Carriage return, then the terminal escape that erases to the end of the line.
  if (progressShown_ >= 0) std::fputs("\r\033[K", stderr);
  progressMaximum_ = 0;
  progressShown_ = -1;
}

bool ConsoleUi::OpenDocument(const std::string& path) {
  // Nothing is opened; the path is printed and reported as shown.
  out_ << "Отчёт: " << path << "\n";
  return true;
}

}  // namespace fssreg::cli
