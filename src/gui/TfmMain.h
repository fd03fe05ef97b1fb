#pragma once
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/MarkedPersons.h"
#include "core/RunMode.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QToolButton;

namespace fssreg {
class ExportDispatcher;
class ServiceMatching;
class TDM;
class Ui;
}  // namespace fssreg

namespace fssreg::gui {

class DbGrid;
class PeriodTree;
class ToolPanel;
struct RowStyle;

// The main window: the period tree on the left, the TFOMS or the SMO page (chosen once by the run
// mode) on the right, the menus and the status bar. Handlers only gather input, call the data
// module or a workflow, and show.
class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  TfmMain(TDM& dm, Ui& ui, QWidget* parent = nullptr);
  ~TfmMain() override;

  // False when creation stopped because the SMO code of the run mode is not in the register;
  // the message has been shown and the program ends.
  bool Started() const { return started_; }
  const RunMode& Mode() const { return mode_; }
  const MarkedPersons& Marked() const { return marked_; }

  void SetToolPanelEnabled(bool enabled);
  void SetProgress(int position, int max);
  // Re-reads the grids after the data module re-ran its period filter (after a load).
  void RefreshGrids();

  DbGrid* PersonGrid() const;  // DBGridEh1 under the TFOMS test, else DBGridEh2

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTfomsPage(QWidget* page);
  void BuildSmoPage(QWidget* page);
  void BuildMenus();
  void BuildStatusBar();
  void WireCommands();
  void DisableCommandsNotBuilt();
  void ReloadAfterLoad();
  void SettleRunMode();
  void OnPeriodChosen();
  void OnTfomsPersonRow(int row);
  void OnSmoPersonRow(int row);
  void OnCaseRow(DbGrid* grid, int row);
  void ToggleMark(DbGrid* grid, int row);
  void OnConfirmedOnly(bool checked);
  void OnTfomsDetailShown(int row);
  void WireServiceMatching();
  void ExportAnswer();
  void UpdatePrintMenu();
  void EnablePrintMenu(bool enabled);  // N7, N8 follow the person list
  void OnCommand(QToolButton* button, std::function<void()> command);
  // Grey for a person the user marked, by the run mode's key.
  std::optional<RowStyle> MarkedRowStyle(DbGrid* grid, int row) const;

  TDM& dm_;
  Ui& ui_;
  RunMode mode_;
  MarkedPersons marked_;
  std::unique_ptr<ExportDispatcher> exportDispatcher_;  // one for the run: the dialog's values are kept
  std::unique_ptr<ServiceMatching> matching_;           // one for the run: its memory of the last case
  bool started_ = true;
  bool shown_ = false;

  PeriodTree* dbTree_;
  QTabWidget* pcMain_;
  ToolPanel* toolPanel_;
  ToolPanel* rzPanel2_;
  DbGrid* dbGridEh1_;
  DbGrid* dbGridEh3_;
  DbGrid* dbGridEh2_;
  DbGrid* dbGridEh4_;
  DbGrid* dbGridEhDetail_;
  DbGrid* dbGridEhDetail1_;
  QToolButton* rzBitBtn1_ = nullptr;
  QToolButton* btSaveSMO1_ = nullptr;
  QToolButton* btFSSUpload_ = nullptr;
  QToolButton* rzBitBtn4_ = nullptr;
  QAction* n2_ = nullptr;
  QAction* n7_ = nullptr;
  QAction* n8_ = nullptr;
  QAction* n10_ = nullptr;
  QLabel* panelV_;
  QLabel* spDBPath_;
  QProgressBar* statPr_;
};

}  // namespace fssreg::gui
