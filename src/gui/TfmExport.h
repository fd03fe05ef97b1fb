#pragma once
#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Ui.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace fssreg::gui {

// The export parameters dialog: one page per export, no tabs, created once and kept for the
// whole run so every field keeps what the user left in it. OK closes only when the directory of
// the page shown exists.
class TfmExport : public QDialog {
  Q_OBJECT
 public:
  explicit TfmExport(QWidget* parent = nullptr);

  // The month list (key 1..12, name) from the register's month table.
  void SetMonths(const std::vector<std::pair<int, std::string>>& months);
  // Shows `params.page` modally; afterwards the fields are copied into `params`.
  // True when closed with OK.
  bool Execute(ExportParams& params);

  void ShowPage(int page);  // makes `page` the one shown
  QLineEdit* DirField(int page) const { return dirs_[page]; }
  // The folder chooser behind the browse buttons; replaceable so tests need no native dialog.
  std::function<QString(const QString& start)> chooseFolder;

 private:
  void OnOk();
  void Browse(int page);
  void CopyTo(ExportParams& params) const;

  QStackedWidget* pcExport_;
  QComboBox* dblcMonth_;
  QSpinBox* expYear_;
  QLineEdit* dirs_[4];
  QCheckBox* cbPrint_;
};

}  // namespace fssreg::gui
