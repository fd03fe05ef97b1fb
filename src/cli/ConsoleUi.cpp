#include "cli/ConsoleUi.h"

#include "core/StopRequest.h"
#include "util/Text.h"

namespace fssreg::cli {

namespace {
// The system writes its line breaks as "\n\r"; the console shows one line break.
std::string ConsoleText(const std::string& text) { return ReplaceAll(text, "\n\r", "\n"); }
}  // namespace

void ConsoleUi::Message(MessageIcon icon, const std::string& title, const std::string& text) {
  if (icon == MessageIcon::Error) errorShown = true;
  out_ << title << ": " << ConsoleText(text) << "\n";
}

bool ConsoleUi::AskOkCancel(const std::string& title, const std::string& text) {
  out_ << title << ": " << ConsoleText(text) << (answerYes ? " [OK]" : " [Отмена]") << "\n";
  return answerYes;
}

bool ConsoleUi::AskYesNo(const std::string& title, const std::string& text) {
  out_ << title << ": " << ConsoleText(text) << (answerYes ? " [Да]" : " [Нет]") << "\n";
  return answerYes;
}

std::optional<std::string> ConsoleUi::OpenFile(const std::string&) { return fileToOpen; }

bool ConsoleUi::EditExportParams(ExportParams& params) {
  const int page = params.page;
  params = exportParams;
  params.page = page;
  return true;
}

bool ConsoleUi::EditPeriod(std::string& from, std::string& to) {
  from = periodFrom;
  to = periodTo;
  return true;
}

void ConsoleUi::ShowErrorList(const std::vector<std::string>& lines) {
  out_ << "Обнаружены некорректные записи:\n";
  for (const auto& l : lines) out_ << l << "\n";
}

void ConsoleUi::ProcessEvents() { ThrowIfStopRequested(); }

void ConsoleUi::OpenDocument(const std::string& path) { out_ << "Отчёт: " << path << "\n"; }

}  // namespace fssreg::cli
