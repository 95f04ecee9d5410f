// The terminal address filter panel: marks, colours, the two-click choice of
// terminals, the "все" buttons, the shared default model and own models; and
// the four filter pictures it shows.
#include "filter_icon_painter.h"
#include "pads_test_support.h"
#include "rt_select_addr.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

// The name must be the object name the panel gives the table. findChild returns null for an
// unknown name, and the tests use the result directly.
SelNumTable *table(RtSelectAddr *w, const char *name)
{
    return w->findChild<SelNumTable *>(QLatin1String(name));
}

QPushButton *button(RtSelectAddr *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

QString title(RtSelectAddr *w)
{
    return w->findChild<QGroupBox *>(QStringLiteral("boxSubAdress_"))->title();
}

// Reads the colour from the button's palette under the button's own background role, so nothing
// has to be painted and the panel need not be shown.
QColor colourOf(RtSelectAddr *w, int rt)
{
    SelNumBtn *b = table(w, "rtAddrTbl_")->button(rt);
    return b->palette().color(b->backgroundRole());
}

// Goes through getState, so it reports what the table shows and not what the model holds. The
// tests compare the two to see that they agree.
QList<bool> marks(SelNumTable *t)
{
    bool flags[32];
    t->getState(flags);
    return QList<bool>(flags, flags + 32);
}

// The pointer must lead to at least 32 flags. The list is a copy, so it can serve as a snapshot
// that later clicks do not change.
QList<bool> flags(const bool *f)
{
    return QList<bool>(f, f + 32);
}

// Gray stands for a terminal that is unmarked or has no subaddress marked, yellow for a marked one
// with some subaddresses off, green for a marked one with all of them on. They are QColor objects
// because QCOMPARE wants the same type on both sides.
const QColor gray(Qt::gray), green(Qt::green), yellow(Qt::yellow);

} // namespace

// Qt Test runs the slots in the order they are declared. Panels without a model of their own edit
// one shared default that outlives them, so a test that changes it must restore it before it ends,
// or later tests start from other marks.
class TestRtSelectAddr : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { pads_test::quietPlatformWarnings(); }

    // Must stay the first test: the default model is fresh only once.
    void firstWidgetShowsEverythingMarked()
    {
        RtSelectAddr w;
        // toList makes the expected value a QList<bool> like the result of marks(), also where
        // QVector is a class of its own.
        QCOMPARE(marks(table(&w, "rtAddrTbl_")), QVector<bool>(32, true).toList());
        for (int rt = 0; rt < 32; ++rt)
            QCOMPARE(colourOf(&w, rt), green);
        QCOMPARE(marks(table(&w, "subAddrInTbl_")), QVector<bool>(32, true).toList());
        QCOMPARE(marks(table(&w, "subAddrOutTbl_")), QVector<bool>(32, true).toList());
        QCOMPARE(title(&w), QStringLiteral("Подадреса для ОУ 00"));
        // The terminal table needs two clicks because a click there also chooses whose
        // subaddresses are shown, and choosing must not clear a mark. The subaddress tables choose
        // nothing, so one click toggles.
        QCOMPARE(table(&w, "rtAddrTbl_")->checkedStrategy(), SelNumBtn::enSetCheckedTwoClicks);
        QCOMPARE(table(&w, "subAddrInTbl_")->checkedStrategy(), SelNumBtn::enSetCheckedOneClick);
        QCOMPARE(w.currentRt(), 0);
    }

    void widgetsWithoutModelShareTheDefault()
    {
        RtSelectAddr first;
        mt::AddrMaskModel *shared = first.model();
        QSignalSpy changed(&first, &RtSelectAddr::dataChanged);
        table(&first, "rtAddrTbl_")->button(4)->click(); // marked, not clicked last: only chosen
        table(&first, "rtAddrTbl_")->button(4)->click(); // clears the mark
        table(&first, "subAddrOutTbl_")->button(9)->click();
        // The first click on 4 altered no mark but still counts: dataChanged also reports a new
        // choice of terminal.
        QCOMPARE(changed.count(), 3);
        QVERIFY(!shared->rt[4]);
        // Terminal 4 stayed the chosen one after its mark was cleared, so the click on 9 landed in
        // its transmit flags.
        QVERIFY(!shared->sa[4].out[9]);

        // Built after the edits, so its marks and colours must come from the shared model when it
        // is constructed, not from signals of the first panel.
        RtSelectAddr second;
        QCOMPARE(second.model(), shared);
        QVERIFY(!marks(table(&second, "rtAddrTbl_"))[4]);
        QCOMPARE(colourOf(&second, 4), gray);
        QCOMPARE(colourOf(&second, 5), green);

        // Put the shared marks back for the tests that follow.
        *shared = mt::AddrMaskModel();
    }

    void twoClickChoiceOfTerminals()
    {
        // Declared before the panel so that it is destroyed after it: the panel keeps working on
        // this very object, as the checks on model.rt below show.
        mt::AddrMaskModel model;
        model.sa[5].in[3] = false; // terminal 5 shows other marks than terminal 2
        RtSelectAddr w;
        w.setModel(&model);
        QSignalSpy changed(&w, &RtSelectAddr::dataChanged);
        SelNumTable *rts = table(&w, "rtAddrTbl_");

        rts->button(2)->click();
        QCOMPARE(title(&w), QStringLiteral("Подадреса для ОУ 02"));
        rts->button(5)->click();
        QCOMPARE(title(&w), QStringLiteral("Подадреса для ОУ 05"));
        QCOMPARE(w.currentRt(), 5);
        QCOMPARE(marks(table(&w, "subAddrInTbl_")), flags(model.sa[5].in));
        QVERIFY(!marks(table(&w, "subAddrInTbl_"))[3]);
        // The click on 5 came after a click on 2, so it counts as a first click and leaves the
        // mark alone.
        QVERIFY(model.rt[5]);
        QVERIFY(rts->button(5)->isChecked());
        // Yellow because in[3] of terminal 5 was cleared above; with all its subaddresses on it
        // would be green.
        QCOMPARE(colourOf(&w, 5), yellow);
        // One signal for each of the two choices, although no mark changed.
        QCOMPARE(changed.count(), 2);

        rts->button(5)->click(); // second click at once clears the mark
        QVERIFY(!model.rt[5]);
        QCOMPARE(colourOf(&w, 5), gray);
        QCOMPARE(changed.count(), 3);

        rts->button(5)->click(); // and one click marks it again
        QVERIFY(model.rt[5]);
        QCOMPARE(colourOf(&w, 5), yellow);
        QCOMPARE(changed.count(), 4);
    }

    void colourFollowsSubaddressMarks()
    {
        mt::AddrMaskModel model;
        RtSelectAddr w;
        w.setModel(&model);
        table(&w, "rtAddrTbl_")->button(7)->click(); // choose terminal 7
        QCOMPARE(w.currentRt(), 7);
        // Created after terminal 7 is chosen, so that click is not counted. The five signals
        // expected below are one subaddress click and four "все" buttons.
        QSignalSpy changed(&w, &RtSelectAddr::dataChanged);

        table(&w, "subAddrInTbl_")->button(12)->click();
        QVERIFY(!model.sa[7].in[12]);
        // One flag of the 64 is off, which is enough to turn green into yellow.
        QCOMPARE(colourOf(&w, 7), yellow);

        button(&w, "saInAllOff")->click();
        button(&w, "saOutAllOff")->click();
        // selectState gives 2 when both directions are fully off and 0 when both are fully on, as
        // the loop at the end expects of untouched terminals.
        QCOMPARE(model.sa[7].selectState(), 2);
        // The terminal's own mark survives although its colour goes gray, so gray alone does not
        // mean that rt is false.
        QVERIFY(model.rt[7]);
        QCOMPARE(colourOf(&w, 7), gray);
        QCOMPARE(marks(table(&w, "subAddrInTbl_")), QVector<bool>(32, false).toList());
        QCOMPARE(marks(table(&w, "subAddrOutTbl_")), QVector<bool>(32, false).toList());

        button(&w, "saInAllOn")->click();
        // Receive is all on and transmit still all off, so the terminal is partly marked.
        QCOMPARE(colourOf(&w, 7), yellow);
        button(&w, "saOutAllOn")->click();
        QCOMPARE(colourOf(&w, 7), green);
        QCOMPARE(changed.count(), 5);
        // Only terminal 7 was touched.
        for (int rt = 0; rt < 32; ++rt)
            if (rt != 7)
                QCOMPARE(model.sa[rt].selectState(), 0);
    }

    // "transmit" tells which array the button must change, out when true and in when false; "on"
    // is the value all its 32 flags must take.
    void allButtonsOfEachDirection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("transmit");
        QTest::addColumn<bool>("on");
        QTest::newRow("saInAllOff") << "saInAllOff" << false << false;
        QTest::newRow("saOutAllOff") << "saOutAllOff" << true << false;
        QTest::newRow("saInAllOn") << "saInAllOn" << false << true;
        QTest::newRow("saOutAllOn") << "saOutAllOn" << true << true;
    }
    void allButtonsOfEachDirection()
    {
        QFETCH(QString, name);
        QFETCH(bool, transmit);
        QFETCH(bool, on);
        mt::AddrMaskModel model;
        for (int s = 0; s < 32; s += 2) { // a mix, so "all" is visible either way
            model.sa[3].in[s] = false;
            model.sa[3].out[s] = false;
        }
        RtSelectAddr w;
        w.setModel(&model);
        // The subaddress buttons act on the chosen terminal. Without this click they would change
        // terminal 0 and the checks on sa[3] would fail.
        table(&w, "rtAddrTbl_")->button(3)->click();
        // Copied before the click, to prove that the opposite direction keeps its mix of set and
        // cleared flags.
        const QList<bool> otherBefore = flags(transmit ? model.sa[3].in : model.sa[3].out);
        QSignalSpy changed(&w, &RtSelectAddr::dataChanged);
        w.findChild<QPushButton *>(name)->click();
        // Setting 32 flags must give one signal, not one for each flag.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(flags(transmit ? model.sa[3].out : model.sa[3].in), QVector<bool>(32, on).toList());
        QCOMPARE(flags(transmit ? model.sa[3].in : model.sa[3].out), otherBefore);
        QCOMPARE(marks(table(&w, transmit ? "subAddrOutTbl_" : "subAddrInTbl_")), QVector<bool>(32, on).toList());
        QCOMPARE(model.sa[2].selectState(), 0);
    }

    void allTerminalsOffAndOn()
    {
        mt::AddrMaskModel model;
        model.sa[1].out[0] = false;  // yellow when marked
        for (int s = 0; s < 32; ++s) // gray when marked
            model.sa[2].in[s] = model.sa[2].out[s] = false;
        RtSelectAddr w;
        w.setModel(&model);
        QSignalSpy changed(&w, &RtSelectAddr::dataChanged);
        button(&w, "rtAllOff")->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(marks(table(&w, "rtAddrTbl_")), QVector<bool>(32, false).toList());
        for (int rt = 0; rt < 32; ++rt) {
            QVERIFY(!model.rt[rt]);
            QCOMPARE(colourOf(&w, rt), gray);
        }
        // Switching all terminals off leaves their subaddress marks as they were: out[0] is still
        // off and out[1] still on. That is why the old colours return when the terminals are
        // switched on again.
        QVERIFY(!model.sa[1].out[0]);
        QVERIFY(model.sa[1].out[1]);
        button(&w, "rtAllOn")->click();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(marks(table(&w, "rtAddrTbl_")), QVector<bool>(32, true).toList());
        QCOMPARE(colourOf(&w, 0), green);
        QCOMPARE(colourOf(&w, 1), yellow);
        // Marked again, but gray all the same, because terminal 2 has no subaddress on.
        QCOMPARE(colourOf(&w, 2), gray);
    }

    void setModelKeepsTheCurrentTerminalAndTitle()
    {
        mt::AddrMaskModel a, b;
        b.sa[6].in[1] = false;
        b.rt[9] = false;
        RtSelectAddr w;
        QSignalSpy changed(&w, &RtSelectAddr::dataChanged);
        w.setModel(&a);
        table(&w, "rtAddrTbl_")->button(6)->click(); // choose 6
        // Drops the signals of the first setModel and of the click, so that the next count covers
        // the change of model alone.
        changed.clear();
        w.setModel(&b);
        // Changing the model is not an edit by the user, so it must stay silent.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(w.currentRt(), 6);
        QCOMPARE(title(&w), QStringLiteral("Подадреса для ОУ 06"));
        QCOMPARE(marks(table(&w, "subAddrInTbl_")), flags(b.sa[6].in));
        QCOMPARE(colourOf(&w, 6), yellow);
        QCOMPARE(colourOf(&w, 9), gray);
        // Edits go to the shown terminal of the new model.
        table(&w, "subAddrOutTbl_")->button(4)->click();
        // The edit reaches b and leaves a alone, so the panel has let go of the model it had
        // before.
        QVERIFY(!b.sa[6].out[4]);
        QVERIFY(a.sa[6].out[4]);
    }

    void nullModelReturnsToTheDefault()
    {
        // This panel never gets a model, so its model() is the shared default that the other panel
        // must come back to.
        RtSelectAddr plain;
        mt::AddrMaskModel *shared = plain.model();
        // Written straight into the model, which tells no panel. The second panel shows it once
        // setModel(nullptr) makes it read the default again.
        shared->rt[11] = false;
        mt::AddrMaskModel own;
        RtSelectAddr w;
        w.setModel(&own);
        QCOMPARE(w.model(), &own);
        QCOMPARE(colourOf(&w, 11), green);
        w.setModel(nullptr);
        QCOMPARE(w.model(), shared);
        QCOMPARE(colourOf(&w, 11), gray);
        QVERIFY(!marks(table(&w, "rtAddrTbl_"))[11]);
        // Restores the shared mark, since the default model lives on into the next tests.
        shared->rt[11] = true;
    }

    void iconsTellThePairsApart()
    {
        RtSelectAddr w;
        const char *names[6] = {"rtAllOn", "rtAllOff", "saInAllOn", "saInAllOff", "saOutAllOn", "saOutAllOff"};
        for (const char *n : names) {
            QCOMPARE(button(&w, n)->text(), QStringLiteral("все"));
            QVERIFY2(!button(&w, n)->icon().isNull(), n);
        }
        // Renders the icons at one size and in one format, so that comparing two images compares
        // their pixels.
        const auto image = [&](const char *n) {
            return button(&w, n)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QVERIFY(image("rtAllOn") != image("rtAllOff"));
        QVERIFY(image("saInAllOn") != image("saInAllOff"));
        // Both directions use the same pair of pictures; the terminal buttons have a pair of their
        // own, which makes four in all.
        QCOMPARE(image("saInAllOn"), image("saOutAllOn"));
        QCOMPARE(image("saInAllOff"), image("saOutAllOff"));
        QVERIFY(image("rtAllOn") != image("saInAllOn"));
    }

    // The pictures in the library are exactly what their drawing code makes.
    void iconsAreReproducible()
    {
        int count = 0;
        const filter_icons::Style *styles = filter_icons::styles(&count);
        QCOMPARE(count, 4);
        for (int i = 0; i < count; ++i) {
            const QString path = QStringLiteral(":/icons/") + QLatin1String(styles[i].fileName);
            QImage stored(path);
            // A file name missing from the resources gives a null image; the message then names
            // the path.
            QVERIFY2(!stored.isNull(), qPrintable(path));
            // Antialiasing may differ by a shade between Qt versions.
            const QImage a = stored.convertToFormat(QImage::Format_ARGB32);
            const QImage b = filter_icons::draw(styles[i]);
            // Must come before the loops, which read b at the coordinates of a.
            QCOMPARE(a.size(), b.size());
            int worst = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    // Keeps the largest difference found in a single channel of a single pixel,
                    // not an average, so one wrong pixel is enough to fail. Alpha 250 against 242
                    // gives 8 and passes; 250 against 241 gives 9 and fails.
                    worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                }
            QVERIFY2(worst <= 8, qPrintable(QStringLiteral("%1 differs by %2").arg(path).arg(worst)));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestRtSelectAddr)
#include "test_rt_select_addr.moc"
