// Writes the frame's pictures into a folder (default: the current one),
// under their resource paths (icons/..., icons/devices/...).
//   cmake -S TARNEL/framework/gui/icons/tools -B build/frame-icons
//   cmake --build build/frame-icons
//   QT_QPA_PLATFORM=offscreen build/frame-icons/draw_frame_icons TARNEL/framework/gui
#include "frame_icon_painter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    int count = 0;
    const frame_icons::Icon *all = frame_icons::icons(&count);
    for (int i = 0; i < count; ++i) {
        const QString path = out.filePath(QString::fromLatin1(all[i].path));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !frame_icons::draw(all[i]).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
