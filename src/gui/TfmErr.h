#pragma once
#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace fssreg::gui {

// The error-list window shared by the loading commands: a command clears it, adds its lines and
// shows it modally; the text stays until the next command clears it.
class TfmErr : public QDialog {
  Q_OBJECT
 public:
  explicit TfmErr(QWidget* parent = nullptr);

  void Clear();
  void AddLine(const std::string& line);  // an empty line stays an empty line
  // Clears, adds the lines and shows the window modally, centred on its parent.
  void ShowLines(const std::vector<std::string>& lines);
  QString Text() const;

 private:
  QPlainTextEdit* mmErr_;
};

}  // namespace fssreg::gui
