/*
 * A fixed-height raised frame with a horizontal row of tool buttons and grooved separators. The
 * constructor ends the layout with a stretch. AddButton and AddSpacer each insert just before that
 * final stretch, so items stay packed to the left in the order they were added.
 */
#include "gui/ToolPanel.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace fssreg::gui {

ToolPanel::ToolPanel(const QString& name, int height, QWidget* parent) : QFrame(parent) {
  setObjectName(name);
  setFixedHeight(height);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(4, 5, 4, 5);
  layout_->setSpacing(2);
  layout_->addStretch();
}

QToolButton* ToolPanel::AddButton(const QString& name, const QStringList& lines, const QStringList& hint,
                                  const QIcon& icon) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(lines.join(QLatin1Char('\n')));
  button->setToolTip(hint.join(QLatin1Char('\n')));
  button->setIcon(icon);
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  button->setFixedHeight(46);
  // A button with no caption lines shows only its icon and is made square at 46 by 46 pixels.
  // Captioned buttons keep their natural width.
  button->setToolButtonStyle(lines.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  if (lines.isEmpty()) button->setFixedWidth(46);
  QFont small = button->font();
  // The button's font is scaled to 85% of its size, which leaves room for three caption lines
  // within the 46-pixel height.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  button->setFont(small);
  layout_->insertWidget(layout_->count() - 1, button);
  return button;
}

void ToolPanel::AddSpacer() {
  auto* groove = new QFrame(this);
  groove->setFrameShape(QFrame::VLine);
  groove->setFrameShadow(QFrame::Sunken);
  // The groove gets 6 pixels of space on each side, inserted in three steps, each placed before
  // the stretch.
  layout_->insertSpacing(layout_->count() - 1, 6);
  layout_->insertWidget(layout_->count() - 1, groove);
  layout_->insertSpacing(layout_->count() - 1, 6);
}

}  // namespace fssreg::gui
