#pragma once
#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace fssreg {
class LpuDictionary;
class TDM;
class Ui;
}  // namespace fssreg

namespace fssreg::gui {

class DbGrid;
class LpuDictModel;

// The reference-book window: the insurer's requisites (page 0: RecSMO, its one row editable), the
// injured persons with their cases (page 1: Enter and Medp3) and, in TFOMS mode, the
// organisation dictionary of the FSS file #1 load (page 2). The tabs are hidden; the window is
// created for each use and destroyed when it closes.
class TfmRefbook : public QDialog {
  Q_OBJECT
 public:
  enum Page { kRequisites = 0, kPersons = 1, kLpuDictionary = 2 };

  TfmRefbook(TDM& dm, Ui& ui, QWidget* parent = nullptr);
  // Drops an edit of the requisites that was not posted.
  ~TfmRefbook() override;

  // The handler of the menu items: creates the window, shows `page` with the chosen item's
  // `caption`, and destroys the window, also when an error occurs.
  static void Run(TDM& dm, Ui& ui, Page page, const QString& caption, QWidget* parent);

  // Shows `page` modally, titled "Справочники - " + `caption`, its datasets opened, at the
  // page's size and centred on the main window; returns when the window closes. Closing with OK
  // posts a pending edit of the requisites, which commits it; closing another way drops it.
  void ShowPage(Page page, const QString& caption);

 public slots:
  // OK: posts a pending edit of the requisites; when the register refuses it, the message is
  // shown and the window stays open.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildRequisitesPage();
  QWidget* BuildPersonsPage();
  QWidget* BuildLpuDictionaryPage();
  void OpenPage(Page page);
  void OnPersonRow(int row);
  void PlaceOk();

  TDM& dm_;
  Ui& ui_;
  Page page_ = kRequisites;
  std::unique_ptr<LpuDictionary> dictionary_;
  QTabWidget* pcRef_;
  DbGrid* dbGrid1_;
  DbGrid* dbGridEh1_;
  DbGrid* dbGridEh2_;
  QTableView* dbGridLpu_;
  LpuDictModel* lpuModel_ = nullptr;
  QLabel* lpuFile_;
  QWidget* panel1_;
  QPushButton* ok_;
};

}  // namespace fssreg::gui
