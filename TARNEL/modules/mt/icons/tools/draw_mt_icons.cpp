// Writes the bus monitor forms' own pictures into icons/ of a folder
// (default: the current one): add.png, the counterpart of the main window's
// red cross (icons/delete.png): the same strokes, as a green plus; and the
// trace viewer's buttons: a magnifier, a funnel and the six moves (to the
// start, a page up, a message up, and down again), drawn as arrow heads
// against a bar, in one blue so they read as one family.
//   cmake -S TARNEL/modules/mt/icons/tools -B build/mt-icons
//   cmake --build build/mt-icons
//   QT_QPA_PLATFORM=offscreen build/mt-icons/draw_mt_icons TARNEL/modules/mt
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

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

const QColor kArrow(0x1f, 0x4e, 0x9c);
const QColor kArrowEdge(0x0d, 0x2a, 0x5c);

QImage blank()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A filled arrow head pointing up (or down when flipped), its tip at y.
void arrowHead(QPainter &p, qreal y, bool down)
{
    const qreal h = 8;
    const qreal tipY = y;
    const qreal baseY = down ? y - h : y + h;
    QPolygonF head;
    head << QPointF(12, tipY) << QPointF(4, baseY) << QPointF(20, baseY);
    p.setPen(QPen(kArrowEdge, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kArrow);
    p.drawPolygon(head);
}

void bar(QPainter &p, qreal y)
{
    p.setPen(QPen(kArrowEdge, 1.0));
    p.setBrush(kArrow);
    p.drawRect(QRectF(4, y, 16, 2.5));
}

// up: tip upward; heads: one or two; withBar: a bar before the tip.
QImage drawMove(bool down, int heads, bool withBar)
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is drawn pointing up and mirrored for the downward moves.
    if (down) {
        p.translate(0, 24);
        p.scale(1, -1);
    }
    qreal tip = heads == 2 ? 4 : 8;
    if (withBar) {
        bar(p, 3);
        tip = 7;
    }
    for (int i = 0; i < heads; ++i)
        arrowHead(p, tip + i * 7, false);
    return image;
}

QImage drawSearch()
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5d, 0x40, 0x37), 4.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    p.setPen(QPen(kArrowEdge, 2.2));
    p.setBrush(QColor(0xd6, 0xe9, 0xff));
    p.drawEllipse(QPointF(9.5, 9.5), 6.5, 6.5);
    return image;
}

QImage drawFilter()
{
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF funnel;
    funnel << QPointF(2.5, 3.5) << QPointF(21.5, 3.5) << QPointF(14, 12.5) << QPointF(14, 20.5) << QPointF(10, 22)
           << QPointF(10, 12.5);
    p.setPen(QPen(kArrowEdge, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kArrow);
    p.drawPolygon(funnel);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    if (!QDir().mkpath(out.filePath(QStringLiteral("icons")))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out.filePath(QStringLiteral("icons"))));
        return 1;
    }
    const struct
    {
        const char *name;
        QImage image;
    } pictures[] = {
        {"add", drawAdd()},
        {"search", drawSearch()},
        {"filter", drawFilter()},
        {"trace_totop", drawMove(false, 1, true)},
        {"trace_pageup", drawMove(false, 2, false)},
        {"trace_up", drawMove(false, 1, false)},
        {"trace_down", drawMove(true, 1, false)},
        {"trace_pagedown", drawMove(true, 2, false)},
        {"trace_tobottom", drawMove(true, 1, true)},
    };
    for (const auto &picture : pictures) {
        const QString path = out.filePath(QStringLiteral("icons/%1.png").arg(QLatin1String(picture.name)));
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
