#pragma once

#include "qvowidgets_global.h"

#include <QSize>

class QScreen;

namespace qvo {
namespace gui {

// Pixels of a picture w_mm x h_mm millimetres wide and high on a desktop of
// desktopPx pixels with the given physical resolution (dots per inch).  The
// desktop's physical size is taken in whole millimetres and the pixels per
// millimetre follow from it.  A desktop that reports no usable resolution or
// a physical size under 1 mm gets the size at 96 dpi instead.
QVOWIDGETS_EXPORT QSize iconSizeFromMillimetres(double w_mm, double h_mm, const QSize &desktopPx, double dpiX,
                                                double dpiY);

// The same for the primary screen (96 dpi when there is none).
QVOWIDGETS_EXPORT QSize iconSizeFromMillimetres(double w_mm, double h_mm);

} // namespace gui
} // namespace qvo
