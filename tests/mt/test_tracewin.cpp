// The trace viewer's page of prepared messages over traces written with
// TraceFile: moves, binding, growth and resizes against the page's
// invariants, the page as drawn, the message font, following a growing
// trace, a view of 2^40 positions and Ctrl+S beside a save action.

#include "filteredtrace.h"
#include "look_check.h"
#include "message_trace.h"
#include "tracewin_fixtures.h"
#include "tracefile.h"
#include "tracemessagepreparer.h"
#include "tracetextformatter.h"
#include "tracewin.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"
#include "wordsmodel.h"

#include <QTextDocument>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <random>

using namespace tracetest;

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The offscreen platform's own remark on every shown window.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.contains(QLatin1String("propagateSizeHints")))
        g_warnings << text;
    g_previousHandler(type, context, text);
}

const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kMaroon(128, 0, 0);

} // namespace

class TestTracewin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    static const TracePage &page(Tracewin &w) { return w.pager().page(); }
    static const Ui_Tracewin &ui(Tracewin &w) { return *w.form(); }
    static QWidget *area(Tracewin &w) { return w.pageArea(); }
    static void show(Tracewin &w, quint64 position, int top = -1) { w.pager().showPage(position, top); }
    // The viewer at the size every case here reads its page at, on screen.
    static bool exposed(Tracewin &w)
    {
        w.resize(600, 400);
        w.show();
        return QTest::qWaitForWindowExposed(&w);
    }
    static int box(Tracewin &w, unsigned i) { return w.pager().boxHeight(i); }

    // Rows of column x whose pixel is the separators' maroon.
    static QList<int> maroonRows(const QImage &image, int x)
    {
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            if (QColor(image.pixel(x, y)) == kMaroon)
                rows << y;
        }
        return rows;
    }
    static QImage grabArea(Tracewin &w) { return w.pageArea()->grab().toImage(); }

    // The page's invariants; a failed QVERIFY returns from here only, so
    // callers check QTest::currentTestFailed().
    static void checkPage(Tracewin &w, const std::vector<TraceMessage> &messages, const QString &step)
    {
        const TracePage &p = w.pager().page();
        QVERIFY2(p.currentIndex <= p.size(), qPrintable(step));
        QVERIFY2(p.currentPosition >= p.currentIndex, qPrintable(step));
        for (unsigned k = 0; k < p.size(); ++k) {
            const quint64 number = p.currentPosition - p.currentIndex + k;
            QVERIFY2(number < messages.size(), qPrintable(step));
            const WordRecord first = messages[number].words.front();
            QVERIFY2(p.messages[k]->words[0].word == first.word && p.messages[k]->words[0].stamp == first.stamp,
                     qPrintable(QStringLiteral("%1: entry %2 is not position %3").arg(step).arg(k).arg(number)));
        }
        if (!p.hasCurrent())
            return;
        const int height = w.pageArea()->height();
        int below = 0;
        int y = p.currentTop;
        for (unsigned i = p.currentIndex; i < p.size(); ++i) {
            if (y >= height)
                ++below;
            y += w.pager().boxHeight(i) + 3;
        }
        int above = 0;
        y = p.currentTop;
        for (qint64 i = qint64(p.currentIndex) - 1; i >= 0; --i) {
            y -= w.pager().boxHeight(unsigned(i)) + 3;
            if (y + w.pager().boxHeight(unsigned(i)) < 0)
                ++above;
        }
        QVERIFY2(below <= 10, qPrintable(QStringLiteral("%1: %2 below").arg(step).arg(below)));
        QVERIFY2(above <= 11, qPrintable(QStringLiteral("%1: %2 above").arg(step).arg(above)));
        const int current = w.pager().boxHeight(p.currentIndex);
        if (current <= height) {
            QVERIFY2(p.currentTop >= 0 && p.currentTop + current <= height,
                     qPrintable(QStringLiteral("%1: current box at %2 + %3 of %4")
                                    .arg(step)
                                    .arg(p.currentTop)
                                    .arg(current)
                                    .arg(height)));
        }
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void formHasNoSaveShortcut()
    {
        Tracewin w(nullptr, nullptr);
        QVERIFY(ui(w).scrollToEnd->shortcut().isEmpty());
        QCOMPARE(ui(w).scrollToEnd->toolTip(), QStringLiteral("В конец"));
        QCOMPARE(ui(w).groupBox->title(), QStringLiteral("Распознавание"));
        QCOMPARE(ui(w).tabRecogn->item(9, 1)->text(), QStringLiteral("Первая ошибка, номер бита [ ferb ]"));
        for (QToolButton *b : {ui(w).search, ui(w).filter, ui(w).scrollToHome, ui(w).scrollPgUp, ui(w).scrollUp,
                               ui(w).scrollDown, ui(w).scrollPgDown, ui(w).scrollToEnd})
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        QCOMPARE(ui(w).slider->maximum(), 999);
        QVERIFY(ui(w).slider->invertedAppearance());
        QCOMPARE(ui(w).scrollUp->autoRepeatInterval(), 100);
        QVERIFY(!ui(w).scrollToEnd->autoRepeat());
        // An empty viewer: every navigation button off, nothing prepared.
        QVERIFY(!ui(w).scrollToEnd->isEnabled() && !ui(w).scrollToHome->isEnabled());
        show(w, 0);
        QCOMPARE(page(w).size(), 0u);
    }

    void randomMoves_data()
    {
        QTest::addColumn<unsigned>("count");
        QTest::newRow("0") << 0u;
        QTest::newRow("1") << 1u;
        QTest::newRow("2") << 2u;
        QTest::newRow("50") << 50u;
        QTest::newRow("10000") << 10000u;
    }
    void randomMoves()
    {
        QFETCH(unsigned, count);
        const qint64 longAt = count >= 3 ? count / 2 : -1;
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("random%1.trc").arg(count)), makeMessages(count, longAt)));
        if (count >= 3) {
            // Everything after the broken message stays readable.
            QVERIFY(breakMessage(rec.path + QStringLiteral(".index"), count - 3));
        }
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        w.setTraceFile(&rec.file);

        std::mt19937 random(20261214u + count);
        const auto pick = [&random](quint64 n) { return quint64(random() % n); };
        for (int step = 0; step < 400; ++step) {
            const quint64 n = rec.file.messageCount();
            const quint64 cp = page(w).currentPosition;
            QString what;
            switch (random() % 10) {
            case 0:
            case 1:
                what = QStringLiteral("+1");
                show(w, cp + 1);
                break;
            case 2:
            case 3:
                what = QStringLiteral("-1");
                if (cp > 0)
                    show(w, cp - 1);
                break;
            case 4:
                what = QStringLiteral("far");
                if (n)
                    show(w, pick(n));
                break;
            case 5:
                what = QStringLiteral("0");
                show(w, 0);
                break;
            case 6:
                what = QStringLiteral("last");
                if (n)
                    show(w, n - 1);
                break;
            case 7:
                what = QStringLiteral("bind");
                w.setTraceFile(&rec.file);
                break;
            case 8:
                what = QStringLiteral("append");
                QVERIFY(rec.addNext());
                break;
            case 9:
                what = QStringLiteral("resize");
                w.resize(300 + int(pick(700)), 120 + int(pick(600)));
                break;
            }
            QCoreApplication::processEvents();
            if (step % 3 == 0)
                grabArea(w);
            checkPage(w, rec.messages, QStringLiteral("step %1 (%2)").arg(step).arg(what));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The page as drawn: by message boxes, separators and fills.
    void pageByPixel()
    {
        const QString path = dir_.filePath(QStringLiteral("pixels.trc"));
        QVERIFY(writeTrace(path, makeMessages(50), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        w.setTraceFile(&file);
        const int x = 10;
        const int height = area(w)->height();

        // Position 0 puts the first box at the top edge: its separator follows it.
        show(w, 0);
        QImage image = grabArea(w);
        QList<int> rows = maroonRows(image, x);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first(), box(w, page(w).currentIndex) + 1);

        // One down and one up inside the run: the separators stay put.
        show(w, 1);
        QCOMPARE(maroonRows(grabArea(w), x), rows);
        show(w, 0);
        QCOMPARE(maroonRows(grabArea(w), x), rows);

        // The last from afar: the last box ends at the bottom edge.
        show(w, 49);
        image = grabArea(w);
        rows = maroonRows(image, x);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(height - (rows.last() + 2), box(w, page(w).currentIndex));
        QVERIFY(QColor(image.pixel(area(w)->width() / 2, height - 4)) != kGreen);

        // A short trace: Base below its last box, no green anywhere.
        const QString shortPath = dir_.filePath(QStringLiteral("short.trc"));
        QVERIFY(writeTrace(shortPath, makeMessages(2), true));
        TraceFile shortFile;
        QVERIFY(shortFile.open(shortPath));
        w.setTraceFile(&shortFile);
        image = grabArea(w);
        QCOMPARE(QColor(image.pixel(x, height - 2)), kWhite);
        for (int y = 0; y < height; y += 7)
            QVERIFY(QColor(image.pixel(x, y)) != kGreen);
        QCOMPARE(page(w).size(), 2u);

        // An unreadable message: green from where it would start.
        Recording broken;
        QVERIFY(broken.start(dir_.filePath(QStringLiteral("broken.trc")), makeMessages(6)));
        QVERIFY(breakMessage(broken.path + QStringLiteral(".index"), 2));
        w.setTraceFile(&broken.file);
        image = grabArea(w);
        QCOMPARE(page(w).size(), 2u);
        rows = maroonRows(image, x);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(QColor(image.pixel(x, rows.last() + 3)), kGreen);
        QCOMPARE(QColor(image.pixel(x, height - 2)), kGreen);

        // A jump to it leaves no current box.  With its top below the area
        // the messages above are in sight and prepared with the move, so the
        // run is not empty but has no current box; a paint changes nothing,
        // and nothing may read a current box (ASan watches).
        show(w, 2, height + 10);
        QCOMPARE(page(w).size(), 2u);
        QCOMPARE(page(w).currentIndex, 2u);
        grabArea(w);
        QCOMPARE(page(w).size(), 2u);
        QCOMPARE(page(w).currentIndex, 2u);
        show(w, 2);
        QVERIFY(!page(w).hasCurrent());
        w.resize(w.width(), w.height() - 20);
        settle();
        grabArea(w);
        show(w, 2);
        show(w, 3);
        QCOMPARE(page(w).currentPosition, quint64(3));
        QVERIFY(page(w).hasCurrent());
    }

    void fonts_data()
    {
        QTest::addColumn<QFont>("appFont");
        QTest::newRow("sans 9") << QFont(QStringLiteral("DejaVu Sans"), 9);
        QTest::newRow("serif 15") << QFont(QStringLiteral("DejaVu Serif"), 15);
    }
    void fonts()
    {
        QFETCH(QFont, appFont);
        const QFont before = QApplication::font();
        QApplication::setFont(appFont);
        const QString path = dir_.filePath(QStringLiteral("fonts.trc"));
        QVERIFY(writeTrace(path, makeMessages(20, 5), true));
        TraceFile file;
        QVERIFY(file.open(path));
        {
            Tracewin w(nullptr, nullptr);
            w.setTraceFile(&file);
            // The samples are measured in the bold message font, whatever
            // the application's font.
            QFont bold(QStringLiteral("Courier New"), 8);
            bold.setStyleHint(QFont::TypeWriter);
            bold.setBold(true);
            const QFontMetricsF metrics(bold);
            const int letters[3] = {26, 46, 86};
            for (int layout = 0; layout < 3; ++layout) {
                QCOMPARE(w.layoutWidth(layout),
                         int(std::ceil(metrics.horizontalAdvance(QString(letters[layout], QLatin1Char('A'))))));
            }
            // The messages as the viewer prepares them, in each layout.
            const TraceDecoderSettings settings = decoderSettingsOf(&file);
            TraceTextFormatter formatter;
            formatter.setBaseTime(file.header().start_time);
            const TraceTypesetter typesetter;
            TraceMessagePreparer preparer(&file, &settings, &formatter, &typesetter);
            for (int layout = 0; layout < 3; ++layout) {
                formatter.setLayout(layout);
                for (quint64 p = 0; p < 20; ++p) {
                    auto m = preparer.prepare(p);
                    QVERIFY(m);
                    QVERIFY2(m->document->size().height() <= m->height,
                             qPrintable(QStringLiteral("layout %1 message %2: %3 > %4")
                                            .arg(layout)
                                            .arg(p)
                                            .arg(m->document->size().height())
                                            .arg(m->height)));
                }
                // The long message's data rows are full rows of the layout.
                auto m = preparer.prepare(5);
                QCOMPARE(int(std::ceil(m->document->idealWidth())), w.layoutWidth(layout));
            }
        }
        QApplication::setFont(before);
    }

    void following()
    {
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("follow.trc")), {}));
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        w.setTraceFile(&rec.file);
        settle();
        PaintCounter counter;
        area(w)->installEventFilter(&counter);

        QVERIFY(rec.addNext());
        settle();
        QCOMPARE(page(w).currentPosition, quint64(0));
        QVERIFY(page(w).hasCurrent());
        // The first message's words widen the words table once, which
        // narrows the page: one paint more.
        QCOMPARE(counter.paints, 2);
        // Appends coming faster than the page follows are shown by the
        // follow that comes due: waited for, then settled.
        for (int i = 1; i < 6; ++i) {
            counter.paints = 0;
            QVERIFY(rec.addNext());
            QTRY_COMPARE(page(w).currentPosition, quint64(i));
            settle();
            QCOMPARE(page(w).currentPosition, quint64(i));
            QCOMPARE(ui(w).slider->sliderPosition(), 999);
            QCOMPARE(counter.paints, 1);
        }

        counter.paints = 0;
        show(w, 0);
        settle();
        QCOMPARE(counter.paints, 1);
        QCOMPARE(ui(w).slider->sliderPosition(), 0);
        QVERIFY(rec.addNext());
        settle();
        QCOMPARE(page(w).currentPosition, quint64(0));
        QCOMPARE(ui(w).slider->sliderPosition(), 0);

        show(w, rec.file.messageCount() - 1);
        QVERIFY(rec.addNext());
        QTRY_COMPARE(page(w).currentPosition, quint64(7));

        // A filtered view does not grow with the file.
        auto *filtered = new FilteredTrace;
        QVERIFY(filtered->append(1) && filtered->append(3));
        w.replaceView(std::unique_ptr<AbstractFilteredTrace>(filtered));
        show(w, 1);
        QCOMPARE(page(w).currentPosition, quint64(1));
        settle();
        counter.paints = 0;
        QVERIFY(rec.addNext());
        // A follow the append may have left waiting has come due.
        QTRY_VERIFY(!w.follow().waiting());
        settle();
        QCOMPARE(page(w).currentPosition, quint64(1));
        QCOMPARE(counter.paints, 0);

        // reset() of the file binds it afresh: position 0, every message.
        emit rec.file.reset();
        QCOMPARE(page(w).currentPosition, quint64(0));
        QVERIFY(dynamic_cast<const IdenticalFilteredTrace *>(&w.shownView()));
        QCOMPARE(w.shownView().count(), quint64(9));
    }

    // Messages that arrive together while the newest is followed are
    // prepared once each: the boxes already prepared stay as they are (a
    // mark put into one survives) and the newest becomes current.
    void followingABurstKeepsThePreparedBoxes()
    {
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("burst.trc")), {}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(rec.addNext());
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        w.setTraceFile(&rec.file);
        show(w, 2);
        settle();
        QVERIFY(w.following());
        QCOMPARE(page(w).currentPosition, quint64(2));
        page(w).messages[page(w).currentIndex]->decoded.word_count = 0xBEEF;

        // One appended() for all four: nothing turns the event loop between them.
        for (int i = 0; i < 4; ++i)
            QVERIFY(rec.addNext());
        settle();
        QCOMPARE(page(w).currentPosition, quint64(6));
        QCOMPARE(ui(w).slider->sliderPosition(), 999);
        const quint64 first = page(w).currentPosition - page(w).currentIndex;
        QVERIFY(first <= 2);
        QCOMPARE(page(w).messages[unsigned(2 - first)]->decoded.word_count, quint16(0xBEEF));
        for (unsigned k = 0; k < page(w).size(); ++k)
            QCOMPARE(page(w).messages[k]->words[0].word, rec.messages[size_t(first + k)].words[0].word);
    }

    // The acquisition thread may append while the viewer handles appended():
    // the view below adds a message at the handler's first look at the count,
    // so every later look sees one more.  The slider still stands at its end
    // when the handler is done with the newest message it saw.
    void followingWhileTheTraceGrowsUnderIt()
    {
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("grows.trc")), {}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(rec.addNext());
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        // Connected before the viewer binds the file, so it runs first.
        bool armed = false;
        int *toAdd = nullptr;
        connect(&rec.file, &TraceFile::appended, this, [&] {
            if (armed && toAdd)
                *toAdd = 1;
            armed = false;
        });
        w.setTraceFile(&rec.file);
        show(w, 2);
        settle();
        QCOMPARE(page(w).currentPosition, quint64(2));

        struct GrowsUnderfoot : AbstractFilteredTrace
        {
            Recording *rec = nullptr;
            mutable int toAdd = 0;
            quint64 count() const override
            {
                const quint64 n = rec->file.messageCount();
                if (toAdd > 0) {
                    --toAdd;
                    rec->addNext();
                }
                return n;
            }
            quint64 messageAt(quint64 position) const override { return position; }
        };
        auto *grows = new GrowsUnderfoot;
        grows->rec = &rec;
        toAdd = &grows->toAdd;
        // In place of the file's own view, on the same message.
        w.replaceView(std::unique_ptr<AbstractFilteredTrace>(grows));
        show(w, 2);

        // Connected after the viewer: what it left after each appended().
        QList<QPair<quint64, int>> seen;
        connect(&rec.file, &TraceFile::appended, this,
                [&] { seen << qMakePair(page(w).currentPosition, ui(w).slider->sliderPosition()); });
        for (int step = 0; step < 3; ++step) {
            // Each step's first append comes after a quiet spell, so the
            // page follows it at once; the message added under the handler
            // comes right after and is followed when the next follow is due.
            QTRY_VERIFY(!w.follow().waiting() && w.follow().quiet());
            seen.clear();
            const quint64 before = rec.file.messageCount();
            armed = true;
            QVERIFY(rec.addNext());
            // The first appended() sees one message more; the second (for the
            // message added under the handler) leaves the page where it was
            // until the follow comes due, which shows one more again.
            QTRY_COMPARE(seen.size(), 2);
            const QList<QPair<quint64, int>> expected{{before, 999}, {before, 999}};
            QCOMPARE(seen, expected);
            QTRY_COMPARE(page(w).currentPosition, before + 1);
            QCOMPARE(ui(w).slider->sliderPosition(), 999);
            settle();
        }
    }

    // A recording appends a burst every 50 ms.  While the newest message is
    // followed, the page and the words table follow at most once per follow
    // period however many bursts arrive, and the page still reaches the
    // newest message; while it is not followed, every burst moves the
    // slider at once, as before.
    void followingCoalescesBursts()
    {
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("bursts.trc")), {}));
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        w.setTraceFile(&rec.file);
        QVERIFY(rec.addNext());
        QTRY_COMPARE(page(w).currentPosition, quint64(0));
        settle();
        QVERIFY(w.following());

        PaintCounter counter;
        area(w)->installEventFilter(&counter);
        QSignalSpy resets(w.form()->wordview->model(), &QAbstractItemModel::modelReset);
        QSignalSpy bursts(&rec.file, &TraceFile::appended);
        // Every message's words differ from the one before (makeMessages'
        // data words), so every follow refills the words table.
        const int appends = 60;
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < appends; ++i) {
            QVERIFY(rec.addNext());
            settle();
        }
        const qint64 ms = took.elapsed();
        QCOMPARE(bursts.count(), appends);
        // One follow at once, then at most one per period that has begun.
        const qint64 bound = 2 + ms / TraceFollow::kPeriodMs;
        const quint64 newest = rec.file.messageCount() - 1;
        QTRY_COMPARE(page(w).currentPosition, newest);
        QTRY_VERIFY(!w.follow().waiting());
        settle();
        QVERIFY2(
            resets.count() <= bound,
            qPrintable(QStringLiteral("%1 refills for %2 bursts in %3 ms").arg(resets.count()).arg(appends).arg(ms)));
        QVERIFY2(
            counter.paints <= 2 * bound,
            qPrintable(QStringLiteral("%1 paints for %2 bursts in %3 ms").arg(counter.paints).arg(appends).arg(ms)));
        QVERIFY(w.following());
        QCOMPARE(ui(w).slider->sliderPosition(), 999);
        QVERIFY(page(w).hasCurrent());
        QCOMPARE(page(w).messages[page(w).currentIndex]->words[0].word, rec.messages.back().words[0].word);
        QCOMPARE(w.form()->wordview->model()->rowCount(), int(rec.messages.back().words.size()));

        // Not following: the page stays, and the slider follows the count
        // at every burst, without waiting.  Position 1 of 61 is at
        // 999 x 1 / 60 = 16.7, rounded up 17; of 62, 999 / 61 = 16.4, 17;
        // of 63, 999 / 62 = 16.1, 17; of 64, 999 / 63 = 15.9, 16.
        show(w, 1);
        settle();
        QVERIFY(!w.following());
        QCOMPARE(ui(w).slider->sliderPosition(), 17);
        const int sliders[] = {17, 17, 16};
        for (const int expected : sliders) {
            counter.paints = 0;
            QVERIFY(rec.addNext());
            settle();
            QVERIFY(!w.follow().waiting());
            QCOMPARE(page(w).currentPosition, quint64(1));
            QCOMPARE(ui(w).slider->sliderPosition(), expected);
            QCOMPARE(counter.paints, 0);
        }
    }

    // A follow whose newest message has the same words as the one shown
    // (a frame repeats its messages) leaves the words table and the flags
    // table alone; a message with other words refills them.
    void followingLeavesUnchangedTablesAlone_data()
    {
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("refills");
        QTest::addColumn<int>("flagChanges");
        // Kind 0 and kind 1 differ in their data words; kind 2 is kind 0
        // with a receiver count in its command word's record, which the
        // flags table shows and the words table does not.
        QTest::newRow("same words") << QList<int>{0, 0, 0, 0} << 0 << 0;
        QTest::newRow("other words") << QList<int>{1, 0, 1} << 3 << 0;
        QTest::newRow("other flags") << QList<int>{2, 0, 0} << 0 << 2;
    }
    void followingLeavesUnchangedTablesAlone()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(int, refills);
        QFETCH(int, flagChanges);
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("repeats.trc")), {}));
        quint64 start = 1000;
        const auto addKind = [&](int kind) {
            WordRun run(start);
            run.cs(commandWord(3, false, 2, 2));
            run.dw(kind == 1 ? 0x1234 : 0xA001);
            run.dw(0xA002);
            run.cs(statusWord(3), 40);
            TraceMessage m = messageOf(run);
            if (kind == 2)
                m.words[0].word |= 5u << WordRecord::FERB_SHIFT;
            start = m.start + m.duration + 100;
            return rec.add(m);
        };
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        w.setTraceFile(&rec.file);
        QVERIFY(addKind(0));
        QTRY_COMPARE(page(w).currentPosition, quint64(0));
        settle();
        QSignalSpy resets(w.form()->wordview->model(), &QAbstractItemModel::modelReset);
        QSignalSpy flags(ui(w).tabRecogn->model(), &QAbstractItemModel::dataChanged);
        PaintCounter wordsPaints;
        ui(w).wordview->viewport()->installEventFilter(&wordsPaints);
        for (const int kind : kinds) {
            QVERIFY(addKind(kind));
            const quint64 newest = rec.file.messageCount() - 1;
            QTRY_COMPARE(page(w).currentPosition, newest);
            settle();
            // Row 0 is current and its flags are shown, whatever was skipped.
            QCOMPARE(ui(w).wordview->currentIndex(), w.form()->wordview->model()->index(0, 0));
            QCOMPARE(ui(w).tabRecogn->item(tracewinrules::ROW_FERB, 0)->text(),
                     QString(kind == 2 ? QStringLiteral("5") : QStringLiteral("0")));
        }
        QCOMPARE(resets.count(), refills);
        QCOMPARE(flags.count(), flagChanges);
        if (refills == 0)
            QCOMPARE(wordsPaints.paints, 0);
        QCOMPARE(w.form()->wordview->model()->rowCount(), 4);
        QCOMPARE(w.form()->wordview->model()->data(w.form()->wordview->model()->index(1, 1)).toString(),
                 QString(kinds.last() == 1 ? QStringLiteral("1234") : QStringLiteral("A001")));
    }

    void hugeView()
    {
        const QString path = dir_.filePath(QStringLiteral("huge.trc"));
        const auto messages = makeMessages(7);
        QVERIFY(writeTrace(path, messages, true));
        TraceFile file;
        QVERIFY(file.open(path));
        Tracewin w(nullptr, nullptr);
        QVERIFY(exposed(w));
        w.setTraceFile(&file);
        const quint64 count = quint64(1) << 40;
        w.replaceView(std::unique_ptr<AbstractFilteredTrace>(new ModuloView(count, 7)));

        struct Jump
        {
            quint64 position;
            int slider;
        };
        // 999 x p / (2^40 - 1), rounded up: 2^32 + 5 gives 4290672333699 /
        // 1099511627775 = 3.9...
        const Jump jumps[] = {{count - 1, 999}, {(quint64(1) << 32) + 5, 4}, {0, 0}};
        for (const Jump &jump : jumps) {
            show(w, jump.position);
            grabArea(w);
            QCOMPARE(page(w).currentPosition, jump.position);
            QCOMPARE(ui(w).slider->sliderPosition(), jump.slider);
            QVERIFY(page(w).hasCurrent());
            for (unsigned k = 0; k < page(w).size(); ++k) {
                const quint64 number = (jump.position - page(w).currentIndex + k) % 7;
                QCOMPARE(page(w).messages[k]->words[0].word, messages[number].words[0].word);
            }
        }
    }


    // Renders under renders/ for a person to look at: every layout, with
    // red and blue words, Cyrillic, the highlight, separators and the green
    // after an unreadable message; and the empty viewer.
    void looks()
    {
        std::vector<TraceMessage> messages;
        WordRun a(1000);
        a.cs(commandWord(5, false, 1, 3)).dw(0x1111).dw(0x2222).dw(0x3333).cs(statusWord(5), 40).mark();
        messages.push_back(messageOf(a));
        WordRun b(a.end() + 2000, true);
        b.cs(commandWord(7, true, 2, 2)).cs(statusWord(7), 40).mark().dw(0xBEEF).dw(0xCAFE);
        messages.push_back(messageOf(b, true));
        WordRun mode(b.end() + 3000);
        mode.cs(commandWord(9, true, 0, 2)).cs(statusWord(9, 0x400), 40).mark();
        messages.push_back(messageOf(mode));
        WordRun faulty(mode.end() + 500);
        faulty.cs(commandWord(3, false, 4, 2))
            .dw(0x0F0F)
            .dw(0xF0F0)
            .cs(statusWord(3), 40)
            .mark()
            .bits(WordRecord::PAR_ERR | WordRecord::WORD_ERROR);
        messages.push_back(messageOf(faulty));
        // Starts before the one above ends.
        WordRun overlap(faulty.end() - 100, true);
        overlap.cs(commandWord(4, false, 5, 1)).dw(0x4444).cs(statusWord(4), 40).mark();
        messages.push_back(messageOf(overlap, true));
        WordRun silent(overlap.end() + 5);
        silent.cs(commandWord(6, true, 3, 4));
        messages.push_back(messageOf(silent));
        messages.push_back(messageOf(silent));
        Recording rec;
        QVERIFY(rec.start(dir_.filePath(QStringLiteral("looks.trc")), messages));
        QVERIFY(breakMessage(rec.path + QStringLiteral(".index"), 6));

        Tracewin w(nullptr, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(zor::test::saveRender(&w, QStringLiteral("tracewin_empty")));
        w.setTraceFile(&rec.file);
        for (int layout = 0; layout < 3; ++layout) {
            // The paint area takes what the other columns leave.
            w.resize(w.width() + w.layoutWidth(layout) + 12 - area(w)->width(), 760);
            settle();
            QVERIFY2(area(w)->width() >= w.layoutWidth(layout),
                     qPrintable(QStringLiteral("%1 < %2").arg(area(w)->width()).arg(w.layoutWidth(layout))));
            QCOMPARE(w.layout(), layout);
            show(w, 2);
            settle();
            // The messages above fill the top although the one after the
            // last drawn cannot be read; green only below.
            const QImage image = grabArea(w);
            QVERIFY(QColor(image.pixel(10, 2)) != kGreen);
            if (layout > 0) // the narrowest layout's six messages overfill the area
                QCOMPARE(QColor(image.pixel(10, image.height() - 2)), kGreen);
            QVERIFY(zor::test::saveRender(&w, QStringLiteral("tracewin_layout%1").arg(layout), true));
        }
    }

    void ctrlSBesideSaveAction()
    {
        g_warnings.clear();
        g_previousHandler = qInstallMessageHandler(collectWarnings);
        const QString path = dir_.filePath(QStringLiteral("ctrls.trc"));
        QVERIFY(writeTrace(path, makeMessages(30), true));
        TraceFile file;
        QVERIFY(file.open(path));
        {
            QMainWindow main;
            auto *save = new QAction(QStringLiteral("Сохранить"), &main);
            save->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_S));
            main.addAction(save);
            QSignalSpy saved(save, &QAction::triggered);
            auto *central = new QWidget;
            auto *layout = new QVBoxLayout(central);
            auto *first = new Tracewin(central, nullptr);
            auto *second = new Tracewin(central, nullptr);
            auto *elsewhere = new QLineEdit;
            layout->addWidget(first);
            layout->addWidget(second);
            layout->addWidget(elsewhere);
            main.setCentralWidget(central);
            first->setTraceFile(&file);
            second->setTraceFile(&file);
            main.resize(900, 800);
            main.show();
            QApplication::setActiveWindow(&main);
            QVERIFY(QTest::qWaitForWindowActive(&main));
            QSignalSpy firstEnd(ui(*first).scrollToEnd, &QToolButton::clicked);
            QSignalSpy secondEnd(ui(*second).scrollToEnd, &QToolButton::clicked);

            area(*first)->setFocus();
            QTest::keyClick(area(*first), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(firstEnd.count(), 1);
            QCOMPARE(secondEnd.count(), 0);
            QCOMPARE(saved.count(), 0);
            QCOMPARE(page(*first).currentPosition, quint64(29));

            ui(*second).slider->setFocus();
            QTest::keyClick(ui(*second).slider, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(firstEnd.count(), 1);
            QCOMPARE(secondEnd.count(), 1);
            QCOMPARE(saved.count(), 0);

            elsewhere->setFocus();
            QTest::keyClick(elsewhere, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(firstEnd.count(), 1);
            QCOMPARE(secondEnd.count(), 1);
            QCOMPARE(saved.count(), 1);
        }
        qInstallMessageHandler(g_previousHandler);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTracewin)
#include "test_tracewin.moc"
