// Writes the four filter pictures into a folder (default: the current one).
//   cmake -S TARNEL/shared/gui/icons/tools -B build/filter-icons
//   cmake --build build/filter-icons
//   QT_QPA_PLATFORM=offscreen build/filter-icons/draw_filter_icons TARNEL/shared/gui/icons
#include "filter_icon_painter.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    int count = 0;
    const filter_icons::Style *all = filter_icons::styles(&count);
    for (int i = 0; i < count; ++i) {
        const QString path = out.filePath(QString::fromLatin1(all[i].fileName));
        if (!filter_icons::draw(all[i]).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
