#pragma once
// The library's logo: a lamp on a navy tile, painted at any size.
#include <QPixmap>

namespace lum::qt {

QPixmap PaintLogo(int size);

}  // namespace lum::qt
