/*
 * Offers a width unchanged within its range, and nothing outside it.
 */
#include "partwidth.h"

namespace zor::gui {

std::optional<int> givableWidth(const WidthRange &range, int width)
{
    if (!range.holds(width))
        return std::nullopt;
    return width;
}

} // namespace zor::gui
