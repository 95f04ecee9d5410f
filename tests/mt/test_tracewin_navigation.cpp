// The trace viewer's navigation over traces written with TraceFile: the
// moves' properties under seeded random keys, wheel turns, clicks, slider
// actions, drags and widths (also on a view of 2^40 positions); the edge
// cases worked by hand on boxes of known heights; moves without a current
// message; the real slider driven by mouse and wheel; the width buttons;
// and renders of the three widths.
#include "look_check.h"
#include "tracefile.h"
#include "tracetextformatter.h"
#include "tracewin.h"
#include "tracewin_fixtures.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"

#include <QTextDocument>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

using namespace tracetest;

namespace {

// Reaches QSlider's style option, which the handle's place needs.
struct SliderPeek : QSlider
{
    using QSlider::initStyleOption;
};

QStyleOptionSlider sliderOption(QSlider *slider)
{
    QStyleOptionSlider option;
    (slider->*(&SliderPeek::initStyleOption))(&option);
    return option;
}

QRect handleRect(QSlider *slider)
{
    const QStyleOptionSlider option = sliderOption(slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void sendWheel(QWidget *widget, QPoint delta)
{
    const QPoint at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(widget, &event);
}

// A viewer in a window of its own, which it resizes as its outer window.
struct Rig
{
    QWidget outer;
    Tracewin *w;
    Rig() : w(new Tracewin(&outer, &outer))
    {
        auto *layout = new QHBoxLayout(&outer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w);
    }
};

} // namespace

class TestTracewinNavigation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    static const TracePage &page(Tracewin &w) { return w.pager().page(); }
    static const Ui_Tracewin &ui(Tracewin &w) { return *w.form(); }
    static QWidget *area(Tracewin &w) { return w.pageArea(); }
    static int box(Tracewin &w, unsigned i) { return w.pager().boxHeight(i); }
    static int areaHeight(Tracewin &w) { return w.pageArea()->height(); }
    static quint64 position(Tracewin &w) { return w.pager().page().currentPosition; }
    static int currentTop(Tracewin &w) { return w.pager().page().currentTop; }
    static int currentBox(Tracewin &w) { return w.pager().boxHeight(w.pager().page().currentIndex); }

    // Drags the slider's handle to the place of `value` in `moves` moves;
    // the page and the current top just before the release go to `before`.
    // Gives the last value the slider reported while dragged (a pixel
    // covers about three values), -1 for none.
    static int dragSlider(Tracewin &w, int value, std::pair<quint64, int> *before = nullptr, int moves = 3)
    {
        QSlider *slider = ui(w).slider;
        QSignalSpy moved(slider, &QSlider::sliderMoved);
        const QRect handle = handleRect(slider);
        const QPoint press = handle.center();
        sendMouse(slider, QEvent::MouseButtonPress, press, Qt::LeftButton);
        const QStyleOptionSlider option = sliderOption(slider);
        const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove,
                                                             slider);
        const int span = groove.bottom() - handle.height() + 1 - groove.y();
        const int targetTop = groove.y()
                              + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span,
                                                                option.upsideDown);
        const int targetY = targetTop + (press.y() - handle.y());
        for (int step = 1; step <= moves; ++step)
            sendMouse(slider, QEvent::MouseMove, QPoint(press.x(), press.y() + (targetY - press.y()) * step / moves),
                      Qt::LeftButton);
        if (before)
            *before = {position(w), currentTop(w)};
        sendMouse(slider, QEvent::MouseButtonRelease, QPoint(press.x(), targetY), Qt::NoButton);
        return moved.isEmpty() ? -1 : moved.last().at(0).toInt();
    }
    // ceil(last x value / 999), as the slider maps a value in a view of
    // last + 1 messages.
    static quint64 sliderTarget(quint64 last, int value) { return (last * quint64(value) + 998) / 999; }

    // Where the handle should be: value and position on the current message.
    static QString sliderFault(Tracewin &w)
    {
        QSlider *slider = ui(w).slider;
        const int expected = tracewinrules::sliderValue(position(w), w.shownView().count(),
                                                        slider->maximum() - slider->minimum());
        if (slider->value() != expected || slider->sliderPosition() != expected)
            return QStringLiteral("slider value %1 position %2, current message's %3")
                .arg(slider->value())
                .arg(slider->sliderPosition())
                .arg(expected);
        return QString();
    }

    // The page's invariants: the run holds consecutive positions from its
    // first, the current box (when prepared) is at least partly in the
    // area, and the run stays small however long the walk.
    static QString pageFault(Tracewin &w, const std::function<quint32(quint64)> &firstWord)
    {
        const TracePage &p = w.pager().page();
        if (p.currentIndex > p.size() || p.currentPosition < p.currentIndex)
            return QStringLiteral("index %1 of %2 at position %3")
                .arg(p.currentIndex)
                .arg(p.size())
                .arg(p.currentPosition);
        for (unsigned k = 0; k < p.size(); ++k) {
            const quint64 at = p.currentPosition - p.currentIndex + k;
            if (p.messages[k]->words[0].word != firstWord(at))
                return QStringLiteral("entry %1 is not position %2").arg(k).arg(at);
        }
        if (p.hasCurrent()) {
            const int height = w.pageArea()->height();
            if (p.currentTop > height || p.currentTop + w.pager().boxHeight(p.currentIndex) <= 0)
                return QStringLiteral("current box at %1 + %2 outside %3")
                    .arg(p.currentTop)
                    .arg(w.pager().boxHeight(p.currentIndex))
                    .arg(height);
            // At most ten below and eleven above, besides the boxes in
            // sight (at least 12 + one line high each).
            const unsigned inSight = unsigned(height / (12 + w.textLineHeight())) + 2;
            if (p.size() > 2 * inSight + 21)
                return QStringLiteral("%1 prepared in an area of %2").arg(p.size()).arg(height);
        }
        return QString();
    }

    // Every prepared text fits the area beside the box's insets.
    static QString widthFault(Tracewin &w)
    {
        for (unsigned k = 0; k < page(w).size(); ++k) {
            const int ideal = int(std::ceil(page(w).messages[k]->document->idealWidth()));
            if (ideal > area(w)->width() - 12)
                return QStringLiteral("document %1 px in an area of %2").arg(ideal).arg(area(w)->width());
        }
        return QString();
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void properties_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<unsigned>("count");
        QTest::newRow("unbound") << QStringLiteral("unbound") << 0u;
        QTest::newRow("empty") << QStringLiteral("file") << 0u;
        QTest::newRow("one") << QStringLiteral("file") << 1u;
        QTest::newRow("60") << QStringLiteral("file") << 60u;
        QTest::newRow("10000") << QStringLiteral("file") << 10000u;
        QTest::newRow("2^40") << QStringLiteral("huge") << 9u;
    }
    void properties()
    {
        QFETCH(QString, kind);
        QFETCH(unsigned, count);
        const qint64 longAt = count >= 3 ? count / 2 : -1;
        const auto messages = makeMessages(count, longAt);
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("props_%1_%2.trc").arg(kind).arg(count)), messages));
        if (kind == QLatin1String("file") && count >= 10)
            QVERIFY(breakMessage(rec.path + QStringLiteral(".index"), count - 3));
        Rig rig;
        Tracewin &w = *rig.w;
        rig.outer.resize(700, 450);
        rig.outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.outer));
        quint64 viewCount = count;
        if (kind != QLatin1String("unbound"))
            w.setTraceFile(&rec.file);
        if (kind == QLatin1String("huge")) {
            viewCount = quint64(1) << 40;
            w.replaceView(std::unique_ptr<AbstractFilteredTrace>(new ModuloView(viewCount, count)));
        }
        if (kind == QLatin1String("unbound"))
            viewCount = 0;
        const auto firstWord = [&](quint64 at) { return messages[w.shownView().messageAt(at)].words[0].word; };
        settle();

        std::mt19937 random(20261214u + count);
        const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        const Qt::Key keys[] = {Qt::Key_Home,     Qt::Key_End,    Qt::Key_Up,   Qt::Key_Down,
                                Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Right};
        const QPoint wheels[] = {{0, 120}, {0, -120}, {120, 0}, {-120, 0}, {0, 0}};
        const int actions[] = {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
                               QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
                               QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum};
        for (int step = 0; step < 300; ++step) {
            const quint64 before = position(w);
            QString what;
            Qt::Key key = Qt::Key_unknown;
            switch (pick(12)) {
            case 0:
            case 1:
            case 2:
            case 3:
                key = keys[pick(8)];
                what = QKeySequence(key).toString();
                QTest::keyClick(&w, key);
                break;
            case 4:
            case 5: {
                const QPoint delta = wheels[pick(5)];
                what = QStringLiteral("wheel %1,%2").arg(delta.x()).arg(delta.y());
                sendWheel(area(w), delta);
                break;
            }
            case 6: {
                const int y = pick(areaHeight(w));
                what = QStringLiteral("click %1").arg(y);
                QTest::mouseClick(area(w), Qt::LeftButton, Qt::NoModifier, QPoint(20, y));
                break;
            }
            case 7: {
                const int action = actions[pick(6)];
                what = QStringLiteral("slider action %1").arg(action);
                ui(w).slider->triggerAction(QAbstractSlider::SliderAction(action));
                break;
            }
            case 8:
            case 9: {
                const int value = pick(1000);
                what = QStringLiteral("drag to %1").arg(value);
                std::pair<quint64, int> beforeRelease;
                dragSlider(w, value, &beforeRelease);
                QCOMPARE(std::make_pair(position(w), currentTop(w)), beforeRelease);
                break;
            }
            case 10: {
                what = QStringLiteral("slider wheel");
                sendWheel(ui(w).slider, wheels[pick(2)]);
                break;
            }
            case 11: {
                const int how = pick(3);
                what = how == 0   ? QStringLiteral("expand")
                       : how == 1 ? QStringLiteral("shrink")
                                  : QStringLiteral("resize");
                if (how == 0)
                    w.expand();
                else if (how == 1)
                    w.shrink();
                else
                    rig.outer.resize(500 + pick(700), 200 + pick(500));
                break;
            }
            }
            settle();
            const QString where = QStringLiteral("step %1 (%2)").arg(step).arg(what);
            QString fault = pageFault(w, firstWord);
            if (fault.isEmpty())
                fault = sliderFault(w);
            if (fault.isEmpty())
                fault = widthFault(w);
            if (fault.isEmpty() && viewCount > 0) {
                const quint64 now = position(w);
                if (key == Qt::Key_Home && now != 0)
                    fault = QStringLiteral("Home gave %1").arg(now);
                if (key == Qt::Key_End && now != viewCount - 1)
                    fault = QStringLiteral("End gave %1").arg(now);
                if ((key == Qt::Key_Up || key == Qt::Key_Down) && (now > before + 1 || now + 1 < before))
                    fault = QStringLiteral("from %1 to %2").arg(before).arg(now);
                if (key == Qt::Key_Up && now > before)
                    fault = QStringLiteral("up from %1 to %2").arg(before).arg(now);
                if (key == Qt::Key_Down && now < before)
                    fault = QStringLiteral("down from %1 to %2").arg(before).arg(now);
                if (key == Qt::Key_PageDown && now < before)
                    fault = QStringLiteral("PageDown from %1 back to %2").arg(before).arg(now);
                if (key == Qt::Key_PageUp && now > before)
                    fault = QStringLiteral("PageUp from %1 on to %2").arg(before).arg(now);
                if ((key == Qt::Key_Left || key == Qt::Key_Right) && now != before)
                    fault = QStringLiteral("arrow sideways moved from %1 to %2").arg(before).arg(now);
            }
            if (viewCount == 0 && position(w) != 0)
                fault = QStringLiteral("an empty view moved to %1").arg(position(w));
            QVERIFY2(fault.isEmpty(), qPrintable(where + QStringLiteral(": ") + fault));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // PageDown, PageUp, lines, the wheel, clicks and slider moves where
    // there is no current message: an unbound viewer, an empty view, and a
    // current message that cannot be read.
    void withoutCurrent()
    {
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("nocurrent.trc")), makeMessages(40)));
        QVERIFY(breakMessage(rec.path + QStringLiteral(".index"), 20));
        Recording empty;
        QVERIFY(empty.start(dir_.filePath(QStringLiteral("nocurrent_empty.trc")), {}));
        for (int which = 0; which < 3; ++which) {
            Rig rig;
            Tracewin &w = *rig.w;
            rig.outer.resize(700, 450);
            rig.outer.show();
            QVERIFY(QTest::qWaitForWindowExposed(&rig.outer));
            if (which == 1)
                w.setTraceFile(&empty.file);
            if (which == 2) {
                w.setTraceFile(&rec.file);
                w.pager().showPage(20, -1);
                QVERIFY(!page(w).hasCurrent());
            }
            const quint64 at = position(w);
            for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Up}) {
                QTest::keyClick(&w, key);
                QCOMPARE(position(w), at);
            }
            for (QPoint delta : {QPoint(0, 120), QPoint(0, -120)})
                sendWheel(area(w), delta);
            QTest::mouseClick(area(w), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
            for (int action : {QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub,
                               QAbstractSlider::SliderSingleStepAdd})
                ui(w).slider->triggerAction(QAbstractSlider::SliderAction(action));
            QCOMPARE(position(w), at);
            w.sliderMoved(900);
            if (which < 2) {
                QCOMPARE(position(w), quint64(0));
            } else {
                // Rebuilt at the target, 999 x 900 / 39 rounded up.
                QCOMPARE(position(w), quint64(36));
                QVERIFY(page(w).hasCurrent());
                QCOMPARE(currentTop(w) + currentBox(w), areaHeight(w));
            }
        }
    }

    // PageDown on a message taller than the area, with messages prepared
    // above it, goes on to the next message, never back.
    void pageDownOnTallMessage()
    {
        const QString path = dir_.filePath(QStringLiteral("tall.trc"));
        QVERIFY(writeTrace(path, makeMessages(30, 15), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Rig rig;
        Tracewin &w = *rig.w;
        rig.outer.resize(700, 300);
        rig.outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.outer));
        w.setTraceFile(&file);
        w.pager().showPage(12, -1);
        settle();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&w, Qt::Key_Down);
        QCOMPARE(position(w), quint64(15));
        QVERIFY(currentBox(w) > areaHeight(w));
        QVERIFY(page(w).currentIndex > 0);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(position(w), quint64(16));
        QCOMPARE(currentTop(w) + currentBox(w), areaHeight(w));
    }

    // The edge cases, worked out by hand from the boxes' heights.
    void handWorked()
    {
        const QString path = dir_.filePath(QStringLiteral("hand.trc"));
        QVERIFY(writeTrace(path, makeMessages(30, 10), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Rig rig;
        Tracewin &w = *rig.w;
        rig.outer.resize(700, 400);
        rig.outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.outer));
        w.setTraceFile(&file);
        settle();
        const int height = areaHeight(w);

        // Up at the first box at the top edge: nothing; the wheel neither.
        QCOMPARE(position(w), quint64(0));
        QCOMPARE(currentTop(w), 0);
        QTest::keyClick(&w, Qt::Key_Up);
        sendWheel(area(w), QPoint(0, 120));
        QCOMPARE(position(w), quint64(0));
        QCOMPARE(currentTop(w), 0);

        // Left and Right are taken and do nothing.
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        left.ignore();
        QApplication::sendEvent(&w, &left);
        QVERIFY(left.isAccepted());
        QTest::keyClick(&w, Qt::Key_Right);
        QCOMPARE(position(w), quint64(0));
        QCOMPARE(currentTop(w), 0);

        // A click on the gap below box 0 does nothing; on box 1 makes it
        // current, the boxes staying where they are.
        const int box0 = box(w, 0);
        const int box1 = box(w, 1);
        QTest::mouseClick(area(w), Qt::LeftButton, Qt::NoModifier, QPoint(20, box0 + 2));
        QCOMPARE(position(w), quint64(0));
        QTest::mouseClick(area(w), Qt::LeftButton, Qt::NoModifier, QPoint(20, box0 + 3 + box1 / 2));
        QCOMPARE(position(w), quint64(1));
        QCOMPARE(currentTop(w), box0 + 3);
        QCOMPARE(area(w)->hasFocus(), true);

        // The tall message 10: Down reaches it, then scrolls it 20 px a
        // step until its text has left the top, then the next is current.
        w.pager().showPage(10, 0);
        settle();
        QCOMPARE(currentTop(w), 0);
        const int text = currentBox(w) - 12;
        QVERIFY(text >= height / 2);
        const int steps = text / 20 + 1;
        for (int i = 1; i < steps; ++i) {
            QTest::keyClick(&w, Qt::Key_Down);
            QCOMPARE(position(w), quint64(10));
            QCOMPARE(currentTop(w), -20 * i);
        }
        QTest::keyClick(&w, Qt::Key_Down);
        QCOMPARE(position(w), quint64(11));
        // Its box followed the tall one's: at -20 x steps + text + 12 + 3,
        // clamped to the top edge.
        QCOMPARE(currentTop(w), qMax(0, -20 * steps + text + 15));

        // PageDown near the end, where the rest fits: the last message is
        // current, its box ending at the bottom edge.
        w.pager().showPage(27, 0);
        settle();
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(position(w), quint64(29));
        QCOMPARE(currentTop(w) + currentBox(w), height);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(position(w), quint64(29));
        QCOMPARE(currentTop(w) + currentBox(w), height);

        // Dragging the slider down past the last message in sight: the
        // target comes in with its box ending at the bottom edge.
        w.pager().showPage(0, -1);
        settle();
        int value = dragSlider(w, 700, nullptr, 1);
        QCOMPARE(position(w), sliderTarget(29, value));
        QVERIFY(position(w) >= 20);
        QCOMPARE(currentTop(w) + currentBox(w), height);
        QVERIFY(sliderFault(w).isEmpty());
        // Up to a prepared message: it keeps its place on the screen.
        const unsigned index = page(w).currentIndex;
        QVERIFY(index >= 1);
        const quint64 dragged = position(w);
        const int aboveTop = currentTop(w) - box(w, index - 1) - 3;
        QVERIFY(aboveTop >= 0);
        // The values of the message above lie in (999 (p - 2) / 29, 999 (p - 1) / 29].
        value = dragSlider(w, int(999 * (2 * dragged - 3) / 58), nullptr, 1);
        QCOMPARE(sliderTarget(29, value), dragged - 1);
        QCOMPARE(position(w), dragged - 1);
        QCOMPARE(currentTop(w), aboveTop);
        // Up to one outside the prepared run: at the top of the page.
        value = dragSlider(w, 86, nullptr, 1); // 29 x 86 / 999 rounded up: 3
        QCOMPARE(sliderTarget(29, value), quint64(3));
        QCOMPARE(position(w), quint64(3));
        QCOMPARE(currentTop(w), 0);
        QVERIFY(sliderFault(w).isEmpty());
    }

    // A view of one message: the slider stays at 0 and moves give 0.
    void oneMessageSlider()
    {
        const QString path = dir_.filePath(QStringLiteral("one.trc"));
        QVERIFY(writeTrace(path, makeMessages(1), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Rig rig;
        Tracewin &w = *rig.w;
        rig.outer.resize(700, 400);
        rig.outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.outer));
        w.setTraceFile(&file);
        settle();
        for (int value : {999, 500, 1}) {
            QCOMPARE(tracewinrules::positionFromSlider(value, w.shownView().count(),
                                                       ui(w).slider->maximum() - ui(w).slider->minimum()),
                     quint64(0));
            dragSlider(w, value);
            QCOMPARE(position(w), quint64(0));
            QCOMPARE(ui(w).slider->value(), 0);
            QCOMPARE(ui(w).slider->sliderPosition(), 0);
        }
        sendWheel(ui(w).slider, QPoint(0, -120));
        QCOMPARE(ui(w).slider->value(), 0);
    }

    // The real slider: a release leaves the page where the drag put it; a
    // wheel step over it after a jump moves two lines its way, and the
    // handle stays on the current message.
    void realSlider()
    {
        const QString path = dir_.filePath(QStringLiteral("slider.trc"));
        QVERIFY(writeTrace(path, makeMessages(200, 100), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Rig rig;
        Tracewin &w = *rig.w;
        rig.outer.resize(700, 400);
        rig.outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.outer));
        w.setTraceFile(&file);
        settle();

        for (int value : {300, 800, 10, 999, 0, 502}) {
            std::pair<quint64, int> beforeRelease;
            dragSlider(w, value, &beforeRelease);
            settle();
            QCOMPARE(std::make_pair(position(w), currentTop(w)), beforeRelease);
            QVERIFY2(sliderFault(w).isEmpty(), qPrintable(sliderFault(w)));
        }

        // A jump onto the tall message 100, scrolled down a few lines.
        QTest::keyClick(&w, Qt::Key_End);
        w.pager().showPage(100, 0);
        settle();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&w, Qt::Key_Down);
        QCOMPARE(position(w), quint64(100));
        QCOMPARE(currentTop(w), -80);
        QVERIFY(sliderFault(w).isEmpty());
        sendWheel(ui(w).slider, QPoint(0, 120));
        QCOMPARE(position(w), quint64(100));
        QCOMPARE(currentTop(w), -40);
        QVERIFY2(sliderFault(w).isEmpty(), qPrintable(sliderFault(w)));
        sendWheel(ui(w).slider, QPoint(0, -120));
        QCOMPARE(currentTop(w), -80);
        QVERIFY2(sliderFault(w).isEmpty(), qPrintable(sliderFault(w)));

        // From the top: a step toward the end moves two lines down.
        QTest::keyClick(&w, Qt::Key_Home);
        w.pager().showPage(100, 0);
        settle();
        QCOMPARE(currentTop(w), 0);
        sendWheel(ui(w).slider, QPoint(0, -120));
        QCOMPARE(currentTop(w), -40);
        QVERIFY2(sliderFault(w).isEmpty(), qPrintable(sliderFault(w)));
    }

    // The width buttons: each press resizes the window, the layout follows
    // on the queued resize, and no text is wider than the area allows.
    void widths()
    {
        const QString path = dir_.filePath(QStringLiteral("widths.trc"));
        QVERIFY(writeTrace(path, makeMessages(40, 5), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Rig rig;
        Tracewin &w = *rig.w;
        rig.outer.resize(10, 500);
        rig.outer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.outer));
        w.setTraceFile(&file);
        w.pager().showPage(4, -1);
        settle();
        QCOMPARE(w.layout(), 0);
        QVERIFY(!ui(w).decWidth->isEnabled());
        QVERIFY(ui(w).incWidth->isEnabled());
        QVERIFY(widthFault(w).isEmpty());
        QVERIFY(zor::test::saveRender(&rig.outer, QStringLiteral("tracewin_width0"), true));

        for (int layout = 1; layout <= 2; ++layout) {
            const int before = rig.outer.width();
            QTest::mouseClick(ui(w).incWidth, Qt::LeftButton);
            QVERIFY(rig.outer.width() > before);
            QCOMPARE(w.layout(), layout - 1);
            settle();
            QCOMPARE(w.layout(), layout);
            QCOMPARE(area(w)->width(), w.layoutWidth(layout) + 12);
            QVERIFY2(widthFault(w).isEmpty(), qPrintable(widthFault(w)));
            // The long message's full rows are drawn whole.
            QVERIFY(page(w).size() > 1);
            QVERIFY(zor::test::saveRender(&rig.outer, QStringLiteral("tracewin_width%1").arg(layout), true));
        }
        QVERIFY(!ui(w).incWidth->isEnabled());
        QVERIFY(ui(w).decWidth->isEnabled());
        const int widest = rig.outer.width();
        w.expand();
        QCOMPARE(rig.outer.width(), widest);

        for (int layout = 1; layout >= 0; --layout) {
            const int before = rig.outer.width();
            QTest::mouseClick(ui(w).decWidth, Qt::LeftButton);
            QVERIFY(rig.outer.width() < before);
            settle();
            QCOMPARE(w.layout(), layout);
            QCOMPARE(area(w)->width(), w.layoutWidth(layout) + 12);
            QVERIFY2(widthFault(w).isEmpty(), qPrintable(widthFault(w)));
        }
        QVERIFY(!ui(w).decWidth->isEnabled());

        // One pixel short of a layout's width gives the layout below.
        for (int layout = 1; layout <= 2; ++layout) {
            const std::array<int, 3> widths{{w.layoutWidth(0), w.layoutWidth(1), w.layoutWidth(2)}};
            QCOMPARE(tracewinrules::layoutForAreaWidth(w.layoutWidth(layout) + 12, widths), layout);
            QCOMPARE(tracewinrules::layoutForAreaWidth(w.layoutWidth(layout) + 11, widths), layout - 1);
        }
    }
};

QTEST_MAIN(TestTracewinNavigation)
#include "test_tracewin_navigation.moc"
