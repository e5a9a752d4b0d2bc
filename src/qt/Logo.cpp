#include "qt/Logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace lum::qt {

QPixmap PaintLogo(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;

  // Tile.
  QLinearGradient tile(0, 0, 0, s);
  tile.setColorAt(0, QColor(24, 40, 150));
  tile.setColorAt(1, QColor(0, 0, 90));
  p.setPen(QPen(QColor(0, 0, 60), s / 60));
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.14, s * 0.14);

  // Rays around the light.
  const QPointF c(s * 0.5, s * 0.40);
  p.setPen(QPen(QColor(255, 214, 90), s / 30, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * s * 0.20,
               c + QPointF(std::cos(a), std::sin(a)) * s * 0.28);
  }

  // The bulb.
  QRadialGradient glow(c - QPointF(s * 0.04, s * 0.05), s * 0.18);
  glow.setColorAt(0, QColor(255, 255, 225));
  glow.setColorAt(1, QColor(255, 190, 40));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(c, s * 0.15, s * 0.15);
  p.setBrush(QColor(200, 200, 210));
  p.drawRoundedRect(QRectF(s * 0.44, s * 0.53, s * 0.12, s * 0.07), s * 0.02, s * 0.02);

  // The name.
  QFont f("DejaVu Sans");
  f.setBold(true);
  f.setPixelSize(std::max(6, int(s * 0.19)));
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, s * 0.66, s, s * 0.24), Qt::AlignCenter, "LumApp");
  return pm;
}

}  // namespace lum::qt
