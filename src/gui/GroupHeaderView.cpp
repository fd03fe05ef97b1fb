/*
 * Paints a horizontal header whose titles are split at the first '|' into a group and a title.
 * paintSection draws only each column's own title, at full height or in the lower half. paintEvent
 * then draws one band in the upper half for each run of adjacent visible columns sharing a group,
 * sized by GroupRect. Sort marks are kept in marks_ by logical section and drawn in title cells
 * only. sizeHint doubles the height only when some visible column has a group.
 */
#include "gui/GroupHeaderView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace fssreg::gui {

GroupHeaderView::GroupHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(true);
  setSectionsClickable(true);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setDefaultAlignment(Qt::AlignCenter);
  // A moved or resized column changes the group bands of its neighbours.
  connect(this, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
  connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
}

void GroupHeaderView::SetMark(int section, SortMark mark) {
  if (section < 0) return;
  // The vector grows on demand with None entries, so a mark can be set for any non-negative
  // section without knowing the column count; negative sections are ignored.
  if (static_cast<int>(marks_.size()) <= section) marks_.resize(section + 1, SortMark::None);
  marks_[section] = mark;
  viewport()->update();
}

SortMark GroupHeaderView::Mark(int section) const {
  // Sections beyond the vector, and negative ones, read as None.
  return section >= 0 && section < static_cast<int>(marks_.size()) ? marks_[section] : SortMark::None;
}

void GroupHeaderView::ClearMarks() {
  // The size is kept; only the values are reset.
  marks_.assign(marks_.size(), SortMark::None);
  viewport()->update();
}

QString GroupHeaderView::Group(int logical) const {
  if (!model()) return {};
  const QString text = model()->headerData(logical, Qt::Horizontal).toString();
  // Example: "A|B|C" gives group "A" and title "B|C"; a title without a bar has an empty group.
  const auto bar = text.indexOf(QLatin1Char('|'));
  return bar < 0 ? QString() : text.left(bar);
}

QString GroupHeaderView::Title(int logical) const {
  if (!model()) return {};
  const QString text = model()->headerData(logical, Qt::Horizontal).toString();
  const auto bar = text.indexOf(QLatin1Char('|'));
  return bar < 0 ? text : text.mid(bar + 1);
}

bool GroupHeaderView::HasGroups() const {
  if (!model()) return false;
  for (int i = 0; i < count(); ++i)
    if (!isSectionHidden(i) && !Group(i).isEmpty()) return true;
  return false;
}

QSize GroupHeaderView::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  const int line = fontMetrics().height() + 8;
  // Example: with a font height of 14, one line is 22 pixels, so the header is 44 pixels with
  // groups and 26 without.
  size.setHeight(HasGroups() ? 2 * line : line + 4);
  return size;
}

QRect GroupHeaderView::GroupRect(int logical, const QRect& sectionRect) const {
  const QString group = Group(logical);
  // first and last are visual positions, widened outward while the neighbour is visible and has
  // the same group text.
  int first = visualIndex(logical), last = first;
  auto sameGroup = [&](int visual) {
    const int l = logicalIndex(visual);
    return l >= 0 && !isSectionHidden(l) && Group(l) == group;
  };
  while (first > 0 && sameGroup(first - 1)) --first;
  while (last + 1 < count() && sameGroup(last + 1)) ++last;
  // Hidden sections between the ends take no room, so the band runs from the first edge to the last.
  const int left = sectionViewportPosition(logicalIndex(first));
  const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
  // The band takes the upper half of the given rectangle using the same integer halving as
  // paintSection, so it meets the lower title cell exactly.
  return QRect(left, sectionRect.top(), right - left, sectionRect.height() / 2);
}

void GroupHeaderView::PaintCell(QPainter* painter, const QRect& rect, const QString& text, int logical,
                                bool withMark) const {
  QStyleOptionHeader option;
  initStyleOption(&option);
  option.rect = rect;
  option.section = logical;
  // The text and the style's sort indicator are cleared, so the style draws only the section's
  // frame and background; the text and this header's own mark are drawn by hand below.
  option.text = QString();
  option.sortIndicator = QStyleOptionHeader::None;
  option.position = QStyleOptionHeader::Middle;
  // The style restores the clip it found, and an unclipped painter would come back clipped to
  // nothing; a clip of our own keeps the text below visible.
  painter->save();
  painter->setClipRect(rect);
  style()->drawControl(QStyle::CE_Header, &option, painter, this);
  painter->restore();

  QRect textRect = rect.adjusted(3, 1, -3, -1);
  // Bands pass withMark false, so a group band never shows a mark.
  const SortMark mark = withMark ? Mark(logical) : SortMark::None;
  if (mark != SortMark::None) {
    // A small filled triangle at the right edge: down for "down", up for "up".
    const int size = 7;
    // The triangle is centred 8 pixels in from the right edge, and the text rectangle loses 12
    // pixels so the text does not run under it.
    const QPoint c(rect.right() - 8, rect.center().y());
    QPainterPath path;
    if (mark == SortMark::Down) {
      path.moveTo(c.x() - size / 2, c.y() - 2);
      path.lineTo(c.x() + size / 2 + 1, c.y() - 2);
      path.lineTo(c.x(), c.y() + 3);
    } else {
      path.moveTo(c.x() - size / 2, c.y() + 3);
      path.lineTo(c.x() + size / 2 + 1, c.y() + 3);
      path.lineTo(c.x(), c.y() - 2);
    }
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, palette().color(QPalette::WindowText));
    painter->restore();
    textRect.adjust(0, 0, -12, 0);
  }
  painter->save();
  painter->setPen(palette().color(QPalette::ButtonText));
  // Word wrap lets a long title use more than one line inside its cell.
  painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
  painter->restore();
}

void GroupHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  painter->save();
  // An ungrouped column fills the full height, so next to grouped columns its title is centred
  // across both levels.
  if (Group(logicalIndex).isEmpty()) {
    PaintCell(painter, rect, Title(logicalIndex), logicalIndex, true);
  } else {
    // The lower half holds the column's own title; the band above is painted once per group.
    const QRect lower(rect.left(), rect.top() + rect.height() / 2, rect.width(),
                      rect.height() - rect.height() / 2);
    PaintCell(painter, lower, Title(logicalIndex), logicalIndex, true);
  }
  painter->restore();
}

void GroupHeaderView::paintEvent(QPaintEvent* event) {
  // The base pass draws every section through paintSection first; the bands are then painted over
  // the upper halves it left untitled.
  QHeaderView::paintEvent(event);
  QPainter painter(viewport());
  for (int visual = 0; visual < count(); ++visual) {
    const int logical = logicalIndex(visual);
    if (isSectionHidden(logical) || Group(logical).isEmpty()) continue;
    // Only the first visible column of a run of the same group paints the band.
    int previous = visual - 1;
    while (previous >= 0 && isSectionHidden(logicalIndex(previous))) --previous;
    // A column whose nearest visible left neighbour has the same group skips painting, so each
    // band is painted once by its leftmost visible column.
    if (previous >= 0 && Group(logicalIndex(previous)) == Group(logical)) continue;
    // Only the top and height of this rectangle are used; GroupRect takes the band's horizontal
    // extent from the sections.
    const QRect band = GroupRect(logical, QRect(0, 0, 0, viewport()->height()));
    // Bands outside the area being repainted are skipped.
    if (band.intersects(event->rect())) PaintCell(&painter, band, Group(logical), logical, false);
  }
}

}  // namespace fssreg::gui
