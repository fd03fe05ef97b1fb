#include "tfoms/SaveSMO1.h"

namespace fssreg {

namespace {
// Enables the tool panel again however the export ends.
class ToolPanelDisabled {
 public:
  explicit ToolPanelDisabled(Ui& ui) : ui_(ui) { ui_.SetToolPanelEnabled(false); }
  ~ToolPanelDisabled() { ui_.SetToolPanelEnabled(true); }
  ToolPanelDisabled(const ToolPanelDisabled&) = delete;
  ToolPanelDisabled& operator=(const ToolPanelDisabled&) = delete;

 private:
  Ui& ui_;
};
}  // namespace

void SaveSMO1(ExportDispatcher& dispatcher, Ui& ui) {
  ToolPanelDisabled panel(ui);
  ui.ProcessEvents();
  dispatcher.Run(0);
}

}  // namespace fssreg
