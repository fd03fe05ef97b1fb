/*
 * Builds the grid's find dialog and performs the search itself. The "find next" button calls
 * FindNext with the typed text and the state of the column check box, and sets the status label to
 * a not-found message when the call returns false. FindNext first fetches every remaining row from
 * the model. It then walks the rows starting after the view's current row and wraps around. The
 * view's current index moves to the first visible cell whose display text contains the wanted
 * text, ignoring case.
 */
#include "gui/FindDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace fssreg::gui {

FindDialog::FindDialog(QTableView* view) : QDialog(view), view_(view) {
  setObjectName("FindDialog");
  setWindowTitle(QStringLiteral("Поиск"));
  text_ = new QLineEdit(this);
  text_->setObjectName("edFind");
  currentColumn_ = new QCheckBox(QStringLiteral("Только в текущем столбце"), this);
  auto* status = new QLabel(this);
  auto* find = new QPushButton(QStringLiteral("Найти далее"), this);
  find->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // The status is cleared on a hit and shows the not-found text on a miss. An empty search text
  // also counts as a miss.
  connect(find, &QPushButton::clicked, this, [this, status] {
    status->setText(FindNext(text_->text(), currentColumn_->isChecked()) ? QString()
                                                                         : QStringLiteral("Не найдено"));
  });

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Найти:"), this));
  row->addWidget(text_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status, 1);
  buttons->addWidget(find);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(currentColumn_);
  layout->addLayout(buttons);
  resize(360, sizeHint().height());
}

bool FindDialog::FindNext(const QString& text, bool currentColumnOnly) {
  auto* model = view_->model();
  if (!model || text.isEmpty()) return false;
  // The search covers the whole list, also the rows still on the server.
  while (model->canFetchMore({})) model->fetchMore({});
  const int rows = model->rowCount();
  const int columns = model->columnCount();
  const QModelIndex current = view_->currentIndex();
  // With no current cell the start is -1, so the first step lands on row 0.
  const int startRow = current.isValid() ? current.row() : -1;
  for (int step = 1; step <= rows; ++step) {
    // Example: with 10 rows and current row 7, steps 1..10 visit 8, 9, 0, ..., 7, so the current
    // row is searched last. With no rows the loop never runs, so there is no modulo by zero.
    const int r = (startRow + step) % rows;
    for (int c = 0; c < columns; ++c) {
      if (view_->isColumnHidden(c)) continue;
      // The single-column limit applies only when there is a current cell; without one, every
      // visible column is searched.
      if (currentColumnOnly && current.isValid() && c != current.column()) continue;
      const QModelIndex index = model->index(r, c);
      if (index.data().toString().contains(text, Qt::CaseInsensitive)) {
        view_->setCurrentIndex(index);
        view_->scrollTo(index);
        return true;
      }
    }
  }
  return false;
}

}  // namespace fssreg::gui
