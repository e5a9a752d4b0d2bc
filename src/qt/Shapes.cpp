#include "qt/Shapes.h"

#include <QPainter>
#include <algorithm>

namespace lum::qt {

QColor FromBgr(uint32_t bgr) {
  return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

RoundedShape::RoundedShape(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void RoundedShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The border is one pixel in the window-frame colour, drawn inside the shape's rectangle.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = std::min(r.width(), r.height()) / 6;
  p.setPen(QPen(palette().color(QPalette::WindowText), 1));
  p.setBrush(fill_);
  p.drawRoundedRect(r, radius, radius);
}

}  // namespace lum::qt
