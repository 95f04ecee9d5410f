// Writes the bus monitor forms' own picture, icons/add.png, into a folder
// (default: the current one).  It is the counterpart of the main window's
// red cross (icons/delete.png): the same strokes, as a green plus.
//   cmake -S TARNEL/modules/mt/icons/tools -B build/mt-icons
//   cmake --build build/mt-icons
//   QT_QPA_PLATFORM=offscreen build/mt-icons/draw_mt_icons TARNEL/modules/mt
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>

namespace {

QImage drawAdd()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto stroke = [&p](const QColor &colour, qreal width) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(16, 5), QPointF(16, 27));
        p.drawLine(QPointF(5, 16), QPointF(27, 16));
    };
    stroke(QColor(0x1b, 0x5e, 0x20), 7.0);
    stroke(QColor(0x2e, 0xa0, 0x3c), 4.6);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const QString path = out.filePath(QStringLiteral("icons/add.png"));
    if (!QDir().mkpath(out.filePath(QStringLiteral("icons"))) || !drawAdd().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
