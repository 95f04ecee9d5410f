#include "bcicons.h"

#include <QFileInfo>
#include <QString>

// Outside any namespace, as the resource's registration function is.
static void registerBcIcons()
{
    Q_INIT_RESOURCE(bcicons);
}

void initBcIcons()
{
    // Registering the resource a second time would only add a copy.
    if (!QFileInfo::exists(QStringLiteral(":/bc/icons/new.png")))
        registerBcIcons();
}
