#pragma once
// SqlViewerWindow: draws an OutSQL model (the text box, the navy shape and the "Aceptar" button)
// and forwards the button, the window's close and the user's edits of the text to it.
#include <QPlainTextEdit>
#include <QPushButton>

#include "lumapp/routines/OutSQL.h"
#include "qt/ModelWindow.h"

namespace lum::qt {

class RoundedShape;

class SqlViewerWindow : public ModelWindow {
  Q_OBJECT
 public:
  SqlViewerWindow(OutSQL& model, QWidget* parent);
 protected:
  void Draw() override;
  bool Done() const override { return model_.Descargado || !model_.Loaded(); }
  void ModelActivate() override {}
  void ModelClose() override { model_.Close(); }

 private:
  OutSQL& model_;
  QPlainTextEdit* text_;
  QWidget* frame_;
  RoundedShape* shape_;
  QPushButton* ok_;
  bool drawing_ = false;  // text put into the box by Draw is not the user's edit
};

}  // namespace lum::qt
