#pragma once
#include <QFrame>
#include <QStringList>

class QHBoxLayout;
class QToolButton;

namespace fssreg::gui {

// A page's tool panel: a row of tool buttons with three-line captions and two-line hints.
class ToolPanel : public QFrame {
  Q_OBJECT
 public:
  ToolPanel(const QString& name, int height, QWidget* parent = nullptr);

  // `lines` are the caption lines as they stand (trailing blanks kept); no lines: picture only.
  QToolButton* AddButton(const QString& name, const QStringList& lines, const QStringList& hint,
                         const QIcon& icon);
  void AddSpacer();  // a grooved separator

 private:
  QHBoxLayout* layout_;
};

}  // namespace fssreg::gui
