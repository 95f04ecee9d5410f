#include "partwidth.h"

#include "MdiChild.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

namespace zor::gui {

namespace {

// A layout that gives each of two growing parts half of what is added
// comes within a pixel in eight steps.
constexpr int kSteps = 8;

} // namespace

std::optional<int> givableWidth(const WidthRange &range, int width)
{
    if (!range.holds(width))
        return std::nullopt;
    return width;
}

WidthRange partWidths(const QWidget *window, const QWidget *part)
{
    if (const MdiChild *child = MdiChild::heldBy(window))
        return child->partWidths(part);
    return WidthRange();
}

bool givePartWidth(QWidget *window, QWidget *part, int width)
{
    if (MdiChild *child = MdiChild::heldBy(window))
        return child->givePartWidth(part, width);
    return stepPartWidth(part, width,
                         [window](int missing) { window->resize(window->width() + missing, window->height()); });
}

bool stepPartWidth(QWidget *part, int width, const std::function<void(int missing)> &give)
{
    for (int step = 0; step < kSteps && part->width() != width; ++step) {
        const int before = part->width();
        give(width - before);
        // A changed minimum size reaches the layouts above it by posted
        // requests: the part's width is read once they are done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (part->width() == before)
            break;
    }
    return part->width() == width;
}

} // namespace zor::gui
