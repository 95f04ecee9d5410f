#include "mtwidgeticons.h"

#include <QFileInfo>
#include <QString>

// Outside any function of a namespace, as the resource's registration
// function is.
static void registerMtWidgetIcons()
{
    Q_INIT_RESOURCE(mtwidgets);
}

void initMtWidgetIcons()
{
    // Registering the resource a second time would only add a copy.
    if (!QFileInfo::exists(QStringLiteral(":/icons/add.png")))
        registerMtWidgetIcons();
}
