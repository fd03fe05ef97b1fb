#pragma once
#include <QHeaderView>
#include <vector>

#include "gui/GridColumn.h"

namespace fssreg::gui {

// A horizontal header with two-level titles: for a title "Group|Title" the upper half shows the
// group as one band across the adjacent visible columns of the same group, the lower half the
// title. Titles without "|" take the full height. Each column also shows its sort mark.
class GroupHeaderView : public QHeaderView {
  Q_OBJECT
 public:
  explicit GroupHeaderView(QWidget* parent = nullptr);

  void SetMark(int section, SortMark mark);
  SortMark Mark(int section) const;
  void ClearMarks();
  bool HasGroups() const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sizeHint() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString Group(int logical) const;
  QString Title(int logical) const;
  QRect GroupRect(int logical, const QRect& sectionRect) const;
  void PaintCell(QPainter* painter, const QRect& rect, const QString& text, int logical, bool withMark) const;

  mutable std::vector<SortMark> marks_;
};

}  // namespace fssreg::gui
