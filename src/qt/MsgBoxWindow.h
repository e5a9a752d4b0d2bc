#pragma once
// MsgBoxWindow: draws a FrmMsgBox model (caption, logo button, message, the navy shape and the row
// of buttons at the model's places) and forwards Enter, Escape, clicks and focus moves to it.
#include <QPushButton>
#include <vector>

#include "lumapp/routines/FrmMsgBox.h"
#include "qt/ModelWindow.h"

class QLabel;

namespace lum::qt {

class RoundedShape;

class MsgBoxWindow : public ModelWindow {
  Q_OBJECT
 public:
  MsgBoxWindow(FrmMsgBox& model, QWidget* parent);

  QPushButton* Button(int index) const;  // nullptr when the model has no such button

 protected:
  void Draw() override;
  bool Done() const override { return model_.Hidden() || model_.Descargado; }
  void ModelActivate() override { model_.Activate(); }
  void ModelClose() override { model_.Close(); }
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Key(QKeyEvent* e);

  FrmMsgBox& model_;
  QPushButton* logo_;
  QLabel* label_;
  QWidget* frame_;
  RoundedShape* shape_;
  std::vector<QPushButton*> buttons_;
  bool placingFocus_ = false;  // focus moves made by Draw are not the user's
};

}  // namespace lum::qt
