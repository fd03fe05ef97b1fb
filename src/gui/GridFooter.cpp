/*
 * Draws a footer strip for a table view, with a bold, right-aligned cell under each visible column
 * whose text callback returns non-empty text. The widget is a child of the view's parent rather
 * than of the view. It repaints whenever a column is resized or moved or the view scrolls
 * sideways, which keeps its cells aligned with the columns.
 */
#include "gui/GridFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace fssreg::gui {

GridFooter::GridFooter(QTableView* view) : QWidget(view ? view->parentWidget() : nullptr), view_(view) {
  setObjectName("footer");
  auto* header = view->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
  connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

// One line of text plus 8 pixels high; the width is only nominal.
QSize GridFooter::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

void GridFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(rect().topLeft(), rect().topRight());
  // With no text callback, only the background and the top line are drawn.
  if (!text) return;
  auto* header = view_->horizontalHeader();
  // The cells start where the grid's viewport starts (after its frame and row indicator).
  const int offset = view_->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    const QString t = text(c);
    if (t.isEmpty()) continue;
    // sectionViewportPosition already includes the horizontal scroll, so columns scrolled out of
    // view land outside the widget.
    const QRect cell(offset + header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.topLeft(), cell.bottomLeft());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, t);
  }
}

}  // namespace fssreg::gui
