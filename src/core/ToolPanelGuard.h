#pragma once

namespace fssreg {

class Ui;

// Disables the tool panel of the visible page while a command runs and lets
// the window repaint; enables it again however the command ends.
class ToolPanelGuard {
 public:
  explicit ToolPanelGuard(Ui& ui);
  ~ToolPanelGuard();
  ToolPanelGuard(const ToolPanelGuard&) = delete;
  ToolPanelGuard& operator=(const ToolPanelGuard&) = delete;

 private:
  Ui& ui_;
};

}  // namespace fssreg
