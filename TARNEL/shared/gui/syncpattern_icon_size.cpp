/*
 * Converts a picture size in millimetres to pixels, for given screen figures or those of the
 * primary screen, each dimension on its own.
 */
#include "syncpattern_icon_size.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qvo {
namespace gui {

namespace {

const double fallbackDpi = 96.0;
const double mmPerInch = 25.4;

// One dimension: trunc(mm / trunc(px x 25.4 / dpi) x px), or the fallback
// resolution when the screen's figures give no whole millimetre.
int pixelsFor(double mm, int px, double dpi)
{
    if (px > 0 && std::isfinite(dpi) && dpi > 0.0) {
        // Example: 1920 px at 92 dpi is 530.08 mm, cut to 530; 20 mm then gives 20 / 530 x 1920 =
        // 72.4, so 72 pixels.
        const double physicalMm = std::trunc(px * mmPerInch / dpi);
        if (physicalMm >= 1.0) {
            const double pixels = std::trunc(mm / physicalMm * px);
            // A result outside 1 to 4096 is dropped in favour of the 96 dpi size, which is at
            // least 1.
            if (pixels >= 1.0 && pixels <= 4096.0)
                return int(pixels);
        }
    }
    return qMax(1, int(std::trunc(mm * fallbackDpi / mmPerInch)));
}

} // namespace

QSize iconSizeFromMillimetres(double w_mm, double h_mm, const QSize &desktopPx, double dpiX, double dpiY)
{
    return QSize(pixelsFor(w_mm, desktopPx.width(), dpiX), pixelsFor(h_mm, desktopPx.height(), dpiY));
}

QSize iconSizeFromMillimetres(double w_mm, double h_mm)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // An empty size and 0 dpi fail the first check in pixelsFor(), which leads to 96 dpi.
    if (!screen)
        return iconSizeFromMillimetres(w_mm, h_mm, QSize(), 0.0, 0.0);
    return iconSizeFromMillimetres(w_mm, h_mm, screen->geometry().size(), screen->physicalDotsPerInchX(),
                                   screen->physicalDotsPerInchY());
}

} // namespace gui
} // namespace qvo
