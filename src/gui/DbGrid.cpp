/*
 * Builds a grid widget around a QTableView, a DatasetModel, a group header, a footer of sums and a
 * hideable detail panel under the rows. Signals from the view and its selection model are turned
 * into row-level signals, with lastRow_ suppressing repeats and detailRow_ tracking the row whose
 * panel is open. Reload and title clicks reset the model, close the panel and make row 0 current.
 * An event filter on the viewport tracks the hovered row for the delegate and refits the columns
 * on resize.
 */
#include "gui/DbGrid.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/Application.h"
#include "gui/DatasetModel.h"
#include "gui/FindDialog.h"
#include "gui/GridFooter.h"
#include "gui/GroupHeaderView.h"

namespace fssreg::gui {

DbGrid::DbGrid(const QString& name, std::vector<GridColumn> columns, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)) {
  setObjectName(name);
  // The model gets its own copy of the column list, and the grid keeps one for layout.
  model_ = new DatasetModel(columns_, this);
  view_ = new QTableView(this);
  view_->setObjectName(name + QStringLiteral("View"));
  header_ = new GroupHeaderView(view_);
  view_->setHorizontalHeader(header_);
  view_->setModel(model_);
  delegate_ = new GridDelegate(view_);
  // The delegate asks the grid and model through these callbacks each time, so it always sees the
  // current dataset.
  delegate_->isCheckBox = [this](int column) { return columns_[column].checkBox; };
  delegate_->maxLength = [this](int column) { return model_->TextLength(column); };
  delegate_->lookupItems = [this](int column) { return model_->LookupItems(column); };
  view_->setItemDelegate(delegate_);
  view_->setAlternatingRowColors(true);
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  view_->setMouseTracking(true);
  // The filter catches mouse moves, leaving and resizes of the viewport itself, not of the grid.
  view_->viewport()->installEventFilter(this);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The narrow row header carries only the "+" and "−" indicator and stays hidden until a detail
  // panel is set.
  view_->verticalHeader()->setFixedWidth(18);
  view_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  view_->verticalHeader()->hide();
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) view_->setColumnHidden(c, !columns_[c].visible);
  SetEditable(false);

  footer_ = new GridFooter(view_);
  footer_->text = [this](int column) {
    return columns_[column].footerSum ? model_->FooterText(column) : QString();
  };
  // A fixed vertical policy keeps the footer at its own height while the view takes the spare
  // room.
  footer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the sums are never squeezed away
  footer_->hide();

  detailFrame_ = new QFrame(this);
  detailFrame_->setObjectName(name + QStringLiteral("Detail"));
  detailFrame_->setFrameShape(QFrame::StyledPanel);
  detailLayout_ = new QVBoxLayout(detailFrame_);
  detailLayout_->setContentsMargins(18, 2, 2, 2);
  // Hidden until a row's panel is opened by ShowDetail.
  detailFrame_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // the room the panel asks for
  detailFrame_->hide();
  // The titles and one row stay in view whatever else the grid holds.
  view_->setMinimumHeight(view_->horizontalHeader()->sizeHint().height() +
                          view_->verticalHeader()->defaultSectionSize() +
                          view_->horizontalScrollBar()->sizeHint().height() + 2 * view_->frameWidth());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_, 1);
  layout->addWidget(footer_);
  layout->addWidget(detailFrame_);

  connect(header_, &QHeaderView::sectionClicked, this, &DbGrid::ClickTitle);
  connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit rowDoubleClicked(index.row());
  });
  connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit cellClicked(index.row(), index.column());
  });
  // Repeats of the same row are dropped, and moving off the open row closes its panel.
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            const int row = current.isValid() ? current.row() : -1;
            if (row == lastRow_) return;
            lastRow_ = row;
            if (detailRow_ >= 0 && row != detailRow_) HideDetail();
            emit currentRowChanged(row);
          });
  // Clicking the indicator of the open row closes its panel; any other row's indicator opens that
  // row.
  connect(view_->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) {
    if (row == detailRow_)
      HideDetail();
    else
      ShowDetail(row);
  });
  // The footer repaints whenever values change or the model resets, since its sums come from the
  // model.
  connect(model_, &QAbstractItemModel::dataChanged, footer_, qOverload<>(&QWidget::update));
  connect(model_, &QAbstractItemModel::modelReset, footer_, qOverload<>(&QWidget::update));

  // Bound to the grid and its children, so the find key works only while focus is inside this
  // grid.
  auto* find = new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, &DbGrid::OpenFind);
}

void DbGrid::SetEditable(bool editable) {
  model_->SetEditable(editable);
  if (editable) {
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  } else {
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
}

void DbGrid::SetRowStyle(std::function<std::optional<RowStyle>(int row)> rule) {
  delegate_->rowStyle = std::move(rule);
}

void DbGrid::SetFooterVisible(bool visible) { footer_->setVisible(visible); }

void DbGrid::SetAutoFit(bool on) {
  autoFit_ = on;
  view_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  FitColumns();
}

QSize DbGrid::sizeHint() const {
  // Asks room for between 1 and kRowsAskedFor rows; the minimum height already holds one row, so 3
  // rows (under the cap) add two row heights.
  const int rows = std::clamp(RowCount(), 1, kRowsAskedFor);
  int height = view_->minimumHeight() + (rows - 1) * view_->verticalHeader()->defaultSectionSize();
  if (!footer_->isHidden()) height += footer_->sizeHint().height();
  return {QWidget::sizeHint().width(), height};
}

void DbGrid::Reload() {
  HideDetail();
  // Setting -2 makes SetCurrentRow(0) announce row 0 even when row 0 was current before.
  lastRow_ = -2;  // the first row after a reload is always announced
  model_->Reload();
  FitColumns();
  updateGeometry();  // a detail panel asks for room by its rows
  if (model_->rowCount() > 0) {
    SetCurrentRow(0);
  } else {
    // An empty grid has no current row to emit from the selection model, so -1 is announced here.
    lastRow_ = -1;
    emit currentRowChanged(-1);
  }
  footer_->update();
}

int DbGrid::CurrentRow() const {
  const QModelIndex index = view_->currentIndex();
  return index.isValid() ? index.row() : -1;
}

void DbGrid::SetCurrentRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  // The current column is kept, moving right past hidden columns and falling back to column 0.
  int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
  while (column < model_->columnCount() && view_->isColumnHidden(column)) ++column;
  if (column >= model_->columnCount()) column = 0;
  // Moving to a row never scrolls the grid sideways.
  const int horizontal = view_->horizontalScrollBar()->value();
  view_->setCurrentIndex(model_->index(row, column));
  view_->horizontalScrollBar()->setValue(horizontal);
}

int DbGrid::RowCount() const { return model_->rowCount(); }

void DbGrid::RepaintRows() { view_->viewport()->update(); }

void DbGrid::ClickTitle(int column) {
  bool sorted = false;
  const SortMark mark = header_->Mark(column);
  // An unmarked or Up-marked column sorts ascending and gets the Down mark; a Down-marked column
  // sorts descending and gets Up. Errors are shown by RunCommand and leave the marks unchanged.
  RunCommand([&] { sorted = model_->Sort(column, mark != SortMark::Down); });
  if (!sorted) return;
  header_->ClearMarks();
  header_->SetMark(column, mark == SortMark::Down ? SortMark::Up : SortMark::Down);
  HideDetail();
  // As in Reload, -2 makes the new first row be announced even if its index did not change.
  lastRow_ = -2;
  if (model_->rowCount() > 0) SetCurrentRow(0);
}

SortMark DbGrid::Mark(int column) const { return header_->Mark(column); }

void DbGrid::ClearMarks() { header_->ClearMarks(); }

void DbGrid::SetDetailPanel(QWidget* panel) {
  // Setting a panel shows the indicator column and turns on the model's row marks.
  detailLayout_->addWidget(panel);
  view_->verticalHeader()->show();
  model_->SetRowIndicator(true);
}

void DbGrid::ShowDetail(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  SetCurrentRow(row);
  detailRow_ = row;
  model_->SetOpenRow(row);
  detailFrame_->show();
  emit detailShown(row);
  KeepDetailRowInView();
}

void DbGrid::KeepDetailRowInView() {
  if (detailRow_ < 0) return;
  const int top = view_->rowViewportPosition(detailRow_);
  // When the open row is above or below the visible area, its index is used as the scroll bar
  // value to bring it into view.
  if (top < 0 || top + view_->rowHeight(detailRow_) > view_->viewport()->height())
    view_->verticalScrollBar()->setValue(detailRow_);
}

void DbGrid::HideDetail() {
  if (detailRow_ < 0) return;
  detailRow_ = -1;
  model_->SetOpenRow(-1);
  detailFrame_->hide();
  emit detailHidden();
}

void DbGrid::OpenFind() {
  // The dialog is made once on first use and then only shown and raised again.
  if (!find_) find_ = new FindDialog(view_);
  find_->show();
  find_->raise();
  find_->activateWindow();
}

bool DbGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const int row = view_->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      // The viewport repaints only when the pointer moves into another row.
      if (row != delegate_->hoverRow) {
        delegate_->hoverRow = row;
        view_->viewport()->update();
      }
    } else if (event->type() == QEvent::Leave) {
      delegate_->hoverRow = -1;
      view_->viewport()->update();
    } else if (event->type() == QEvent::Resize) {
      if (autoFit_) FitColumns();
      KeepDetailRowInView();  // the panel took its room: the open row stays visible
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DbGrid::FitColumns() {
  const int count = static_cast<int>(columns_.size());
  if (!autoFit_) {
    for (int c = 0; c < count; ++c)
      if (columns_[c].width > 0) view_->setColumnWidth(c, columns_[c].width);
    return;
  }
  constexpr int kDefaultWidth = 64;
  auto widthOf = [&](int c) { return columns_[c].width > 0 ? columns_[c].width : kDefaultWidth; };
  int total = 0, last = -1;
  for (int c = 0; c < count; ++c) {
    if (!columns_[c].visible) continue;
    total += widthOf(c);
    last = c;
  }
  if (total == 0) return;
  const int available = view_->viewport()->width();
  int used = 0;
  for (int c = 0; c < count; ++c) {
    if (!columns_[c].visible) continue;
    // Columns share the viewport in proportion to their widths, columns without one counting 64.
    // Three columns of 100 in a 500-wide viewport get 166, 166 and 168: the last column takes what
    // rounding left.
    const int width = c == last ? available - used : widthOf(c) * available / total;
    // No column is set narrower than 1 pixel.
    view_->setColumnWidth(c, std::max(width, 1));
    used += width;
  }
}

}  // namespace fssreg::gui
