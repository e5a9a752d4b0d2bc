#pragma once
// PickListWindow: draws an OrigenFilas model (the grid over its recordset, the status box with its
// label in Times New Roman, the caption) and forwards every key and cell click to it. The grid
// never moves on its own: it shows the model's current row and column after each event.
#include <QLabel>
#include <QTableView>
#include <string>

#include "lumapp/routines/OrigenFilas.h"
#include "qt/ModelWindow.h"

namespace lum::qt {

class RecordsetTableModel;

// The platform's virtual-key number of a Qt key (0 for keys without one).
int VirtualKey(int qtKey);

class PickListWindow : public ModelWindow {
  Q_OBJECT
 public:
  PickListWindow(OrigenFilas& model, QWidget* parent);
 protected:
  void Draw() override;
  bool Done() const override { return !model_.Visible(); }
  void ModelActivate() override { model_.Activate(); }
  void ModelClose() override { model_.Unload(); }
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Key(QKeyEvent* e);
  void Bind();
  void LayOut();

  OrigenFilas& model_;
  QTableView* grid_;
  QWidget* statusBox_;
  QLabel* status_;
  RecordsetTableModel* rows_ = nullptr;
  const Recordset* boundTo_ = nullptr;
  std::string boundFilter_;
  int boundRows_ = -1;
  bool placed_ = false;  // the window has been put at its place on the screen
};

}  // namespace lum::qt
