#include "frameicons.h"

#include <QFileInfo>
#include <QString>

// Outside any namespace, as the resource's registration function is.
static void registerFrameIcons()
{
    Q_INIT_RESOURCE(frameicons);
}

namespace zor::gui {

void initFrameIcons()
{
    // Linking this file pulls the resource in, and the resource registers
    // itself at start; registering it a second time would only add a copy.
    if (!QFileInfo::exists(QStringLiteral(":/icons/ready.png")))
        registerFrameIcons();
}

} // namespace zor::gui
