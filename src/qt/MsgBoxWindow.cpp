#include "qt/MsgBoxWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "qt/Logo.h"
#include "qt/Shapes.h"

namespace lum::qt {

MsgBoxWindow::MsgBoxWindow(FrmMsgBox& model, QWidget* parent) : ModelWindow(parent), model_(model) {
  setObjectName("FrmMsgBox");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  installEventFilter(this);

  logo_ = new QPushButton(this);
  logo_->setObjectName("cmdLogo");
  logo_->setAutoDefault(false);
  label_ = new QLabel(this);
  label_->setObjectName("MsgDlg");
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setTextFormat(Qt::PlainText);
  frame_ = new QWidget(this);
  frame_->setObjectName("FraBotones");
  shape_ = new RoundedShape(FromBgr(FrmMsgBox::kShapeFill), frame_);
  shape_->setObjectName("ShapeBt");

  logo_->installEventFilter(this);
  connect(logo_, &QPushButton::clicked, this, [this] { Forward([this] { model_.ClickLogo(); }); });
}

QPushButton* MsgBoxWindow::Button(int index) const {
  return index >= 0 && index < int(buttons_.size()) ? buttons_[index] : nullptr;
}

void MsgBoxWindow::Draw() {
  setWindowTitle(QString::fromStdString(model_.Caption()));
  setFixedSize(Px(model_.WindowWidth()), Px(model_.WindowHeight()));

  const int logoSide = Px(FrmMsgBox::kLogoWidth);
  logo_->setGeometry(Px(FrmMsgBox::kLogoLeft), Px(FrmMsgBox::kLogoTop), logoSide,
                     Px(FrmMsgBox::kLogoHeight));
  if (logo_->icon().isNull()) {
    // The same picture when disabled: the logo does not grey out.
    const QPixmap pm = PaintLogo(logoSide - 10);
    QIcon icon;
    icon.addPixmap(pm, QIcon::Normal);
    icon.addPixmap(pm, QIcon::Disabled);
    logo_->setIcon(icon);
    logo_->setIconSize(pm.size());
  }
  logo_->setEnabled(model_.LogoEnabled());

  label_->setText(QString::fromStdString(model_.LabelCaption()));
  label_->setGeometry(Px(FrmMsgBox::kLabelLeft), Px(FrmMsgBox::kLabelTop), Px(model_.LabelWidth()),
                      Px(FrmMsgBox::kLabelHeight));
  frame_->setGeometry(Px(FrmMsgBox::kFrameLeft), Px(FrmMsgBox::kFrameTop), Px(model_.FrameWidth()),
                      Px(FrmMsgBox::kFrameHeight));
  shape_->setGeometry(Px(FrmMsgBox::kShapeLeft), Px(FrmMsgBox::kShapeTop), Px(model_.ShapeWidth()),
                      Px(FrmMsgBox::kShapeHeight));

  QFont font(FrmMsgBox::kButtonFont);
  font.setPointSizeF(FrmMsgBox::kButtonFontSize);
  while (int(buttons_.size()) < model_.ButtonCount()) {
    const int index = int(buttons_.size());
    auto* b = new QPushButton(frame_);
    b->setObjectName(QString("Boton(%1)").arg(index));
    b->setAutoDefault(false);
    b->setFont(font);
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this,
            [this, index] { Forward([this, index] { model_.ClickButton(index); }); });
    buttons_.push_back(b);
    b->show();
  }
  for (int i = 0; i < int(buttons_.size()); ++i) {
    QPushButton* b = buttons_[i];
    if (i >= model_.ButtonCount()) {
      b->hide();
      continue;
    }
    b->setText(QString::fromStdString(model_.ButtonCaption(i)));
    b->setGeometry(Px(model_.ButtonLeft(i)), Px(model_.ButtonTop()), Px(model_.ButtonWidth(i)),
                   Px(model_.ButtonHeight()));
    b->setDefault(i == model_.DefaultButton());
    b->raise();  // above the shape
  }

  if (QPushButton* focus = Button(model_.FocusedButton()); focus && !focus->hasFocus()) {
    placingFocus_ = true;
    focus->setFocus(Qt::OtherFocusReason);
    placingFocus_ = false;
  }
}

bool MsgBoxWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) return Key(static_cast<QKeyEvent*>(e));
  if (e->type() == QEvent::FocusIn && !placingFocus_) {
    for (int i = 0; i < int(buttons_.size()); ++i)
      if (watched == buttons_[i]) Forward([this, i] { model_.FocusButton(i); });
  }
  return ModelWindow::eventFilter(watched, e);
}

bool MsgBoxWindow::Key(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the logo button presses it, as on any focused button; elsewhere the model
      // chooses between the focused and the default button.
      if (logo_->hasFocus())
        Forward([this] { model_.ClickLogo(); });
      else
        Forward([this] { model_.PressEnter(); });
      return true;
    case Qt::Key_Escape:
      Forward([this] { model_.PressEscape(); });
      return true;
    default:
      return false;
  }
}

}  // namespace lum::qt
