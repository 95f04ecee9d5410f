// The frame list's row painter: separators, the selected row's frame, row
// sizes, text widths; and renders of the list in each width mode.
#include "bccontrol.h"
#include "bcmessagetext.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "frameitemdelegate.h"
#include "framemodel.h"
#include "look_check.h"

#include <QtTest>

#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextDocument>

#include <memory>

using namespace bctest;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 60;
const QColor kHighlight(0x30, 0x8c, 0xc6);
const QColor kBase(Qt::white);

// The colours are set here and not taken from the desktop theme, so that the pixel checks give the
// same result on any machine.
QStyleOptionViewItem rowOption(bool selected)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, kWidth, kHeight);
    option.palette.setColor(QPalette::Highlight, kHighlight);
    option.palette.setColor(QPalette::Base, kBase);
    option.state = QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    return option;
}

// The ground is white like kBase, so a pixel that is not white was drawn by the delegate. The
// painter ends before the image is handed back, and the fixed format lets whole images be
// compared.
QImage painted(const FrameItemDelegate &delegate, const QModelIndex &index, bool selected)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    delegate.paint(&p, rowOption(selected), index);
    p.end();
    return image;
}

// Scans columns from the right and stops at the first that has a pixel other than pure white, so
// faint edges of letters count too. Returns -1 for an image that is white throughout. A separator
// or selection frame would count as ink, so it suits unselected last rows.
int rightmostInk(const QImage &image)
{
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return x;
    return -1;
}

} // namespace

// Most checks paint single rows into an image without a view and compare pixels, or compare
// sizeHint() and textWidth() between rows, modes and a plain QTextDocument. The last test puts the
// delegate in a real list view and saves renders of it.
class TestFrameDelegate : public QObject
{
    Q_OBJECT

private slots:
    void separatorOnAllRowsButTheLast()
    {
        QStringListModel model({"a", "b", "c"});
        FrameItemDelegate delegate;
        const QColor maroon(0x80, 0x00, 0x00);
        for (int row = 0; row < 3; ++row) {
            const QImage image = painted(delegate, model.index(row), false);
            const bool last = row == 2;
            // The line runs from left + 3 to right - 3 at bottom - 1.
            for (int x : {3, kWidth / 2, kWidth - 4})
                QCOMPARE(image.pixelColor(x, kHeight - 2) == maroon, !last);
            // The line covers x 3 to 296 at y 58. The pixels next to its ends, x 2 and x 297, and
            // the row below it, y 59, must stay white whether or not the line is drawn.
            QCOMPARE(image.pixelColor(2, kHeight - 2), QColor(Qt::white));
            QCOMPARE(image.pixelColor(kWidth - 3, kHeight - 2), QColor(Qt::white));
            QCOMPARE(image.pixelColor(kWidth / 2, kHeight - 1), QColor(Qt::white));
        }
    }

    void selectedRowIsFramedAndTinted()
    {
        QStringListModel model({"a", "b"});
        FrameItemDelegate delegate;
        const QImage image = painted(delegate, model.index(0), true);
        // The fill: the highlight's hue, saturation 35, the base's value.
        const QColor fill = QColor::fromHsv(kHighlight.hsvHue(), 35, 255);
        // Compared as RGB values, because a QColor made from HSV does not equal one read from an
        // image even when both show the same colour. The sample at x 280 lies well clear of the
        // one-letter text.
        QCOMPARE(image.pixel(kWidth - 20, kHeight / 2), fill.rgb());
        // The 2-pixel frame in the highlight colour, above the separator strip.
        QCOMPARE(image.pixelColor(0, kHeight / 2), kHighlight);
        // Both y 0 and y 1 are checked, which proves the thickness of 2 pixels.
        QCOMPARE(image.pixelColor(kWidth / 2, 1), kHighlight);
        QCOMPARE(image.pixelColor(kWidth / 2, 0), kHighlight);
        QCOMPARE(image.pixelColor(kWidth - 3, kHeight / 2), kHighlight);
        // The frame's lower edge is at y 54, and y 56 is white again: the strip that holds the
        // separator at y 58 is left out of the frame. On the right, x 297 is framed and x 299 is
        // not.
        QCOMPARE(image.pixelColor(kWidth / 2, kHeight - 6), kHighlight);
        QCOMPARE(image.pixelColor(kWidth / 2, kHeight - 4), QColor(Qt::white));
        QCOMPARE(image.pixelColor(kWidth - 1, kHeight / 2), QColor(Qt::white));

        const QImage plain = painted(delegate, model.index(0), false);
        QCOMPARE(plain.pixelColor(kWidth - 20, kHeight / 2), QColor(Qt::white));
        QCOMPARE(plain.pixelColor(0, kHeight / 2), QColor(Qt::white));
    }

    void lastRowIsThreePixelsLower()
    {
        // Both rows get the same text, so a difference in size can only come from their position.
        // The last row lacks the separator strip and is 3 pixels less high.
        const QString text = QStringLiteral("<pre style=\"font-weight: bold;\">0000 А 0822\n       КШОУ</pre>");
        QStringListModel model({text, text});
        FrameItemDelegate delegate;
        delegate.html = true;
        const QSize other = delegate.sizeHint(rowOption(false), model.index(0));
        const QSize last = delegate.sizeHint(rowOption(false), model.index(1));
        QCOMPARE(other.height() - last.height(), 3);
        QCOMPARE(other.width(), last.width());
        // Two lines, the margins and the strip: well above one line's height.
        QVERIFY(last.height() > 2 * QFontMetrics(QGuiApplication::font()).height());
    }

    // A row text in <pre> sizes and paints as Qt typesets that <pre> itself
    // (fixed family, kept blanks, margins), one row after another in any
    // order, whatever the delegate does to typeset it faster.
    void preformattedRowsAsQtTypesetsThem()
    {
        // The texts differ in what a shortcut could get wrong: a style with a nested span, runs of
        // blanks without a style, and several lines in one colour.
        const QStringList texts = {
            QStringLiteral("<pre style=\"font-weight: bold;color: #000000\">0001  КШ-ОУ  "
                           "<span style=\"color: #800000\">A</span>  12\n   СД 0x0000      1234</pre>"),
            QStringLiteral("<pre>plain  row,   blanks kept</pre>"),
            QStringLiteral("<pre style=\"color: #ff0000\">one\ntwo\nthree lines</pre>"),
        };
        FrameItemDelegate delegate;
        delegate.html = true;
        // Each a last row (no separator strip), unselected.
        QStringListModel single;
        // The second pass goes backwards with the same delegate, giving the order 0, 1, 2, 2, 1,
        // 0. Anything kept from one row that leaks into the next would show as a wrong size or
        // image.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < texts.size(); ++i) {
                const QString &text = texts[pass ? texts.size() - 1 - i : i];
                single.setStringList({text});
                QTextDocument reference;
                reference.setDefaultFont(rowOption(false).font);
                reference.setDocumentMargin(1);
                reference.setHtml(text);
                // The row less 3 pixels on each side: 300 - 6 = 294. The same 3 pixels return as
                // the translation of the painter below.
                reference.setTextWidth(kWidth - 6);
                // The fractions of the document's size are cut off, not rounded, before the row's
                // 6 pixels of width and 8 of height are added; the delegate must do the same to
                // match exactly.
                const QSize expectedSize = QSize(int(reference.idealWidth()), int(reference.size().height()))
                                           + QSize(6, 8);
                QCOMPARE(delegate.sizeHint(rowOption(false), single.index(0)), expectedSize);

                QImage expected(kWidth, kHeight, QImage::Format_ARGB32);
                expected.fill(Qt::white);
                QPainter p(&expected);
                p.translate(3, 3);
                reference.drawContents(&p, QRectF(0, 0, kWidth - 6, kHeight - 6));
                p.end();
                QCOMPARE(painted(delegate, single.index(0), false), expected);
            }
        }
        QVERIFY(delegate.textWidth(texts[0], 0) > 0);
    }

    void textWidthsOfTheModes()
    {
        FrameItemDelegate delegate;
        delegate.html = true;
        int previous = 0;
        for (int mode = 0; mode < 3; ++mode) {
            // Starting from 0, each mode's sample must be strictly wider than the one before, so
            // the modes have to keep their order from narrow to wide.
            const int w = delegate.textWidth(BcMessageText::widthSample(msglayout::WidthMode(mode)), 100);
            QVERIFY2(w > previous, qPrintable(QString::number(mode)));
            previous = w;
        }
        // Plain text wraps at the limit; HTML ignores it.
        delegate.html = false;
        // The blanks give the text places to wrap. A limit of 0 means no limit, so plain text
        // comes out wider with 0 than with 60, while HTML gives the same width for both.
        const QString words = QStringLiteral("AAAA AAAA AAAA AAAA AAAA AAAA");
        QVERIFY(delegate.textWidth(words, 60) < delegate.textWidth(words, 0));
        delegate.html = true;
        QCOMPARE(delegate.textWidth(words, 60), delegate.textWidth(words, 0));
    }

    void plainTextShowsTheTags()
    {
        // One row is also the last row, so no separator is drawn and the rightmost ink is that of
        // the text.
        QStringListModel model({"<b>WW</b>"});
        FrameItemDelegate delegate;
        delegate.html = true;
        const int rich = rightmostInk(painted(delegate, model.index(0), false));
        delegate.html = false;
        const int plain = rightmostInk(painted(delegate, model.index(0), false));
        QVERIFY(rich > 0);
        // As HTML the row shows two bold letters, as plain text all nine characters. The margin of
        // 20 pixels keeps small differences between fonts from deciding the result.
        QVERIFY2(plain > rich + 20, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(rich)));
    }

    // The list as the window shows it, in each width mode, with formats 1,
    // 3, 4 and 0, a faulty message with details, and a selected row.
    void looks()
    {
        ControlRig rig;
        std::vector<Msg> frame;
        frame.push_back(twoWords(376));
        Msg rtrt;
        rtrt.format = 3;
        rtrt.gap = 3000;
        // Two commands make the transfer: 0x0822 is address 1 receiving 2 words at subaddress 1,
        // and 0x1442 is address 2 sending 2 words from subaddress 2. The gap of 3000 ticks, 750
        // microseconds, stands in both the message and its first word.
        rtrt.commands = {cw(kStart | gapField(3000), 0x0822), cw(false, 0x1442)};
        frame.push_back(rtrt);
        Msg mode;
        mode.format = 4;
        mode.gap = 3000;
        mode.commands = {cw(kStart | gapField(3000), 0x0802)};
        frame.push_back(mode);
        Msg noFormat;
        noFormat.gap = 3000;
        // The format is left at its default and the command word sits among the data, so the row
        // has no command list to draw from.
        noFormat.data = {cw(kStart | gapField(3000), 0x0822), dw(false, 0x1111)};
        frame.push_back(noFormat);
        Msg faulty = twoWords(100, true);
        // The added bits lie above the 16 bits of the word itself, so the message becomes faulty
        // while its command and data values stay as they were.
        faulty.commands[0].co_da |= 0x30000u;
        faulty.data[1].co_da |= 0x20000u;
        frame.push_back(faulty);
        frame.push_back(manyWords(17, 3000));
        setFrame(frame);

        FrameModel model(&currentConfig()->bc);
        FrameItemDelegate delegate;
        delegate.html = true;
        QListView view;
        view.setWordWrap(true);
        // Rows differ in height with their number of lines; with uniform sizes the view would use
        // one row's height for them all.
        view.setUniformItemSizes(false);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.setCurrentIndex(model.index(1));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int m = 0; m < 3; ++m) {
            model.setWidthMode(msglayout::WidthMode(m));
            // The scroll bar and 4 more pixels are added to the text width, so that the bar does
            // not take room from the text.
            const int width = delegate.textWidth(BcMessageText::widthSample(msglayout::WidthMode(m)), view.width())
                              + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
            view.resize(width, 900);
            // The resize has to be laid out before the list is scrolled, and the scrolling handled
            // before the render, or the picture could show the previous mode.
            QCoreApplication::processEvents();
            view.scrollToTop();
            QCoreApplication::processEvents();
            QVERIFY(zor::test::saveRender(&view, QStringLiteral("bc_frame_list_mode%1").arg(m), true));
        }
        model.setDetails(false);
        model.refreshAll();
        QCoreApplication::processEvents();
        QVERIFY(zor::test::saveRender(&view, QStringLiteral("bc_frame_list_nodetails")));
        // A view does not own its delegate, so the local one is taken off before both go out of
        // scope.
        view.setItemDelegate(nullptr);
    }
};

QTEST_MAIN(TestFrameDelegate)
#include "test_frame_delegate.moc"
