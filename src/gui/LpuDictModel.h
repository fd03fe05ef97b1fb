#pragma once
#include <QAbstractTableModel>

namespace fssreg {
class LpuDictionary;
class Ui;
}  // namespace fssreg

namespace fssreg::gui {

// The organisation dictionary as a table: the name FSS files use, the ID (editable) and the
// register organisation the ID names. An edited ID is stored in the file at once through the
// dictionary, which checks it against the register; a refusal is shown and the ID stays as it was.
class LpuDictModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kName = 0, kId = 1, kOrganisation = 2 };

  LpuDictModel(LpuDictionary& dictionary, Ui& ui, QObject* parent = nullptr);

  // Reads the file and the register again; a file that cannot be read is shown and lists nothing.
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  LpuDictionary& dictionary_;
  Ui& ui_;
  int rows_ = 0;
};

}  // namespace fssreg::gui
