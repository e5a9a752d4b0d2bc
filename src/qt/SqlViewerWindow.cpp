#include "qt/SqlViewerWindow.h"

#include <QFontDatabase>

#include "qt/Shapes.h"

namespace lum::qt {

SqlViewerWindow::SqlViewerWindow(OutSQL& model, QWidget* parent)
    : ModelWindow(parent), model_(model) {
  setObjectName("OutSQL");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("TxtSQL");
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  frame_ = new QWidget(this);
  frame_->setObjectName("FraBotones");
  shape_ = new RoundedShape(FromBgr(OutSQL::kShapeFill), frame_);
  shape_->setObjectName("ShapeBt");
  ok_ = new QPushButton(QString::fromUtf8(OutSQL::kButtonCaption), frame_);
  ok_->setObjectName("OKButton(0)");
  ok_->setAutoDefault(false);
  ok_->raise();

  connect(ok_, &QPushButton::clicked, this, [this] { Forward([this] { model_.ClickOK(0); }); });
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    if (!drawing_) Forward([this] { model_.TxtSQL = text_->toPlainText().toStdString(); });
  });
}

void SqlViewerWindow::Draw() {
  setWindowTitle(QString::fromUtf8(model_.Caption()));
  setFixedSize(Px(OutSQL::kWindowWidth), Px(OutSQL::kWindowHeight));
  text_->setGeometry(Px(OutSQL::kTextLeft), Px(OutSQL::kTextTop), Px(OutSQL::kTextWidth),
                     Px(OutSQL::kTextHeight));
  const QString text = QString::fromStdString(model_.TxtSQL);
  if (text_->toPlainText() != text) {
    drawing_ = true;
    text_->setPlainText(text);
    drawing_ = false;
  }
  frame_->setGeometry(Px(OutSQL::kFrameLeft), Px(OutSQL::kFrameTop), Px(OutSQL::kFrameWidth),
                      Px(OutSQL::kFrameHeight));
  shape_->setGeometry(Px(OutSQL::kShapeLeft), Px(OutSQL::kShapeTop), Px(OutSQL::kShapeWidth),
                      Px(OutSQL::kShapeHeight));
  ok_->setGeometry(Px(OutSQL::kButtonLeft), Px(OutSQL::kButtonTop), Px(OutSQL::kButtonWidth),
                   Px(OutSQL::kButtonHeight));
}

}  // namespace lum::qt
