#pragma once
// RoundedShape: the rounded rectangle the windows draw behind their buttons (a fill colour and a
// border in the window-frame colour). It takes no input and no focus.
#include <QColor>
#include <QWidget>
#include <cstdint>

namespace lum::qt {

// A colour written as VB writes it, &H00BBGGRR&.
QColor FromBgr(uint32_t bgr);

class RoundedShape : public QWidget {
 public:
  RoundedShape(QColor fill, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor fill_;
};

}  // namespace lum::qt
