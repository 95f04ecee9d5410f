// Writes the bus controller window's pictures into a folder (default: the
// current one), under their resource paths (icons/...).
//   cmake -S TARNEL/modules/bc/icons/tools -B build/bc-icons
//   cmake --build build/bc-icons
//   QT_QPA_PLATFORM=offscreen build/bc-icons/draw_bc_icons TARNEL/modules/bc
#include "bc_icon_painter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    int count = 0;
    const bc_icons::Icon *all = bc_icons::icons(&count);
    for (int i = 0; i < count; ++i) {
        const QString path = out.filePath(QString::fromLatin1(all[i].path));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !bc_icons::draw(all[i]).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
