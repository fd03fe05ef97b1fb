/*
 * Paints and edits dataset grid cells through callbacks the owner sets. rowStyle, isCheckBox,
 * maxLength and lookupItems are each tested before use, so an unset one means no rule. paint
 * chooses one background per cell by priority, then draws either a check box or elided text.
 * editorEvent toggles check-box cells through the model's CheckStateRole. For looked-up columns,
 * createEditor, setEditorData and setModelData share a combo box whose item data is the key as
 * text, exchanged with the model through DatasetModel::kLookupKeyRole. hoverRow is set from
 * outside; -1 matches no row.
 */
#include "gui/GridDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "gui/DatasetModel.h"

namespace fssreg::gui {

namespace {

const QColor kHover(229, 241, 251);
const QColor kSelected(204, 228, 247);
const QColor kGridLine(216, 216, 216);

}  // namespace

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  initStyleOption(&opt, index);
  const bool selected = opt.state & QStyle::State_Selected;
  // The rule is asked once per painted cell, so it runs for every column of a row on each repaint.
  const std::optional<RowStyle> style = rowStyle ? rowStyle(index.row()) : std::nullopt;

  QColor background = opt.palette.color(QPalette::Base);
  QColor text = opt.palette.color(QPalette::Text);
  // Priority runs: the rule's colours, then selection, then hover, then the alternate stripe on
  // odd rows. For example, an unstyled odd row under the mouse gets kHover, not AlternateBase.
  if (style) {
    background = style->background;
    text = style->text;
  } else if (selected) {
    background = kSelected;
  } else if (index.row() == hoverRow) {
    background = kHover;
  } else if (index.row() % 2 == 1) {
    background = opt.palette.color(QPalette::AlternateBase);
  }
  // A selected, unstyled row under the mouse gets a slightly darker selection colour, so hovering
  // stays visible on the cursor row.
  if (!style && index.row() == hoverRow && selected) background = kSelected.darker(105);

  painter->save();
  painter->fillRect(opt.rect, background);
  if (style && selected) {
    // A coloured row keeps its colour when selected; a frame shows where the cursor is.
    painter->setPen(QPen(kSelected.darker(160), 1));
    painter->drawLine(opt.rect.topLeft(), opt.rect.topRight());
    // The lower frame line sits one pixel up, so the grid line drawn next at the bottom edge does
    // not cover it.
    painter->drawLine(opt.rect.bottomLeft() - QPoint(0, 1), opt.rect.bottomRight() - QPoint(0, 1));
  }
  // Each cell draws only its own bottom and right edges; together, neighbouring cells form the
  // full grid.
  painter->setPen(kGridLine);
  painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
  painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());

  if (isCheckBox && isCheckBox(index.column())) {
    QStyleOptionButton box;
    const int side = 13;
    // The 13-pixel box is centred in the cell, and no text is drawn for these columns.
    box.rect = QRect(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
    box.state =
        QStyle::State_Enabled |
        (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
  } else {
    painter->setPen(text);
    painter->setFont(opt.font);
    // The text gets 4 pixels of padding on each side and is cut with an ellipsis on the right. It
    // keeps the column's horizontal alignment but is always centred vertically.
    const QRect textRect = opt.rect.adjusted(4, 0, -4, 0);
    const QString shown = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, static_cast<int>(opt.displayAlignment) | Qt::AlignVCenter, shown);
  }
  // The focus frame uses the row's text colour, so it stays visible on any row colour.
  if (opt.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(text, 1, Qt::DotLine));
    painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  // Toggling happens only when the model reports the cell editable; otherwise every event goes to
  // the base class.
  if (isCheckBox && isCheckBox(index.column()) && (model->flags(index) & Qt::ItemIsEditable)) {
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                       option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    const bool key =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (click || key) {
      const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      // The setData result is returned, so the event counts as handled only when the model
      // accepted the new state.
      return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // The double click itself is consumed so the base class does not act on it. In Qt's press,
    // release, double-click, release sequence, each release toggles the box once.
    if (event->type() == QEvent::MouseButtonDblClick) return true;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  // Check-box cells get no editor and change only through editorEvent.
  if (isCheckBox && isCheckBox(index.column())) return nullptr;
  if (const auto items = lookupItems ? lookupItems(index.column()) : std::nullopt) {
    auto* list = new QComboBox(parent);
    // Each item shows the name and carries the key text as its data; setEditorData and
    // setModelData compare against that data.
    for (const auto& [name, key] : *items) list->addItem(name, key);
    list->setMaxVisibleItems(12);
    // A name chosen from the list is stored at once, as the user expects of a drop-down.
    auto* self = const_cast<GridDelegate*>(this);
    connect(list, &QComboBox::activated, self, [self, list] {
      emit self->commitData(list);
      emit self->closeEditor(list);
    });
    return list;
  }
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  // A limit of 0 or less leaves the line edit unlimited; editors other than a line edit get no
  // limit.
  if (auto* line = qobject_cast<QLineEdit*>(editor); line && maxLength && maxLength(index.column()) > 0)
    line->setMaxLength(maxLength(index.column()));
  return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* list = qobject_cast<QComboBox*>(editor); list && IsLookup(index.column())) {
    // A stored key absent from the list makes findData return -1, leaving the combo box with
    // nothing selected.
    list->setCurrentIndex(list->findData(index.data(DatasetModel::kLookupKeyRole).toString()));
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* list = qobject_cast<QComboBox*>(editor); list && IsLookup(index.column())) {
    // Nothing is written when no item is chosen or the chosen key equals the stored one, so
    // opening and closing the list unchanged does not touch the dataset.
    if (list->currentIndex() >= 0 &&
        list->currentData().toString() != index.data(DatasetModel::kLookupKeyRole).toString())
      model->setData(index, list->currentData(), DatasetModel::kLookupKeyRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace fssreg::gui
