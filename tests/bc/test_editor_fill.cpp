// The message editor filled from a message as files hold them: the message
// normalised under bc_brcst_dis and mc_dis (also in the re-check after a
// change of them), and what the editor shows for it.
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "editor_rig.h"

#include <QPlainTextEdit>
#include <QtTest>

using namespace bctest;

Q_DECLARE_METATYPE(bctest::Msg)

namespace {

Msg message(int format, std::vector<std::uint16_t> commands, int dataWords)
{
    Msg m;
    m.format = format;
    m.gap = 3000;
    for (std::size_t i = 0; i < commands.size(); ++i)
        m.commands.push_back(i == 0 ? cw(kStart | gapField(3000), commands[i]) : cw(false, commands[i]));
    for (int i = 0; i < dataWords; ++i)
        m.data.push_back(dw(false, std::uint16_t(0x1000 + i)));
    return m;
}

// The rows of each class as the editor shows them (grp stays out of view
// with bc_brcst_dis).
const QString kRows1 = QStringLiteral("rxFrame+rxSa+wcFrame+cwFrame+dwFrame+dw_cou_cb");
// Class 2 after class 4 (the mode command rewritten): rxSa stays as class 4
// left it.
const QString kRows2 = QStringLiteral("txFrame+wcFrame+cwFrame+dw_cou_cb");
const QString kRows3 = QStringLiteral("xRxRt+rxFrame+rxSa+xTxRt+txFrame+wcFrame+cwFrame+cw2+dw_cou_cb");
const QString kRows4 = QStringLiteral("rxFrame+srvFrame+cwFrame+dwFrame+dw_cou_cb");

} // namespace

class TestEditorFill : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { rig.close(); }

    // Rows: the message, bc_brcst_dis, mc_dis, whether it is seen by the
    // re-check after a change of the common settings (the window opened
    // with mc_dis, or with bc_brcst_dis when marked "b", the other way),
    // and what the editor then shows.
    void fill_data()
    {
        QTest::addColumn<Msg>("msg");
        QTest::addColumn<bool>("brcstDis");
        QTest::addColumn<bool>("mcDis");
        QTest::addColumn<QString>("renormalizing");
        QTest::addColumn<QString>("expected");

        const Msg plain = message(1, {0x0822}, 2);
        QTest::newRow("1 plain") << plain << false << false << ""
                                 << "fmt=1;cw=0822;dws=2;rows=" + kRows1
                                        + "+grp;rxRt=1[0..30];rxSa=1[1..30];wc=2;wcc=02;cw1=0822;grp=off;"
                                          "dwcb=checked;dwne=2;label=Командное слово";
        QTest::newRow("1 plain, both disabled")
            << plain << true << true << ""
            << "fmt=1;cw=0822;rows=" + kRows1 + ";rxRt=1[0..31];rxSa=1[0..31];grp=off/dis";
        // Address 31 is shown as broadcast.
        const Msg to31 = message(1, {0xF822}, 2);
        QTest::newRow("1 to 31") << to31 << false << false << ""
                                 << "fmt=7;cw=F822;dws=2;rxRt=31[31..31]off;grp=on;dwcb=checked";
        QTest::newRow("1 to 31, broadcast disabled") << to31 << true << false << ""
                                                     << "fmt=1;cw=F822;rxRt=31[0..31];grp=off/dis";
        QTest::newRow("1 to 31, re-check promotes") << to31 << false << false << "b"
                                                    << "fmt=7;cw=F822";
        const Msg bc7 = message(7, {0xF822}, 2);
        QTest::newRow("7, re-check demotes, keeps 31") << bc7 << true << false << "b"
                                                       << "fmt=1;cw=F822;dws=2";
        QTest::newRow("7 to 5: address back to 31") << message(7, {0x2822}, 2) << false << false << ""
                                                    << "fmt=7;cw=F822;rxRt=31[31..31]off";
        // Subaddress 0: a mode command unless mc_dis.
        const Msg sa0data = message(1, {0x0811}, 1);
        QTest::newRow("1 sa 0 with a data word")
            << sa0data << false << false << ""
            << "fmt=6;cw=0811;dws=1;rows=" + kRows4
                   + "+grp;rxRt=1[0..30];srv=Синхронизация (с СД);raw=0;dwcb=checked;dwne=1;grp=off";
        QTest::newRow("1 sa 0 with a data word, mc_dis")
            << sa0data << false << true << ""
            << "fmt=1;cw=0811;dws=1;rows=" + kRows1 + "+grp;rxSa=0[0..31];wc=17;wcc=17;dwcb=unchecked;dwne=1";
        const Msg sa0 = message(1, {0x0801}, 0);
        QTest::newRow("1 sa 0 without data words")
            << sa0 << false << false << ""
            << "fmt=4;cw=0801;dws=0;rows=" + kRows4 + "+grp;srv=Синхронизация;raw=0;dwcb=checked;dwne=0";
        QTest::newRow("7 sa 31 without data words") << message(7, {0xFBE1}, 0) << false << false << ""
                                                    << "fmt=9;cw=FBE1;rxRt=31[31..31]off;grp=on";
        QTest::newRow("1 sa 0, re-check") << sa0 << false << false << "m"
                                          << "fmt=4;cw=0801;dws=0";
        // Mode commands.
        const Msg tx2 = message(4, {0x0C02}, 0);
        QTest::newRow("4 transmit status")
            << tx2 << false << false << ""
            << "fmt=4;cw=0C02;rows=" + kRows4 + "+grp;srv=Передать ОC;grp=off/dis;raw=0;dwcb=checked";
        QTest::newRow("4 transmit, mc_dis")
            << tx2 << false << true << ""
            << "fmt=2;cw=0C02;rows=" + kRows2 + "+grp;txRt=1[0..30];txSa=0[0..31];wc=2;wcc=02;cw1=0C02";
        QTest::newRow("4 transmit, mc_dis, re-check") << tx2 << false << true << "m"
                                                      << "fmt=2;cw=0C02";
        QTest::newRow("4 receive, mc_dis") << message(4, {0x0801}, 0) << false << true << ""
                                           << "fmt=1;cw=0801;dws=0;wc=1;dwcb=unchecked";
        const Msg nobc = message(9, {0xFC02}, 0);
        QTest::newRow("9 code without broadcast") << nobc << false << false << ""
                                                  << "fmt=4;cw=F402;rxRt=30[0..30];grp=off/dis";
        QTest::newRow("9 code without broadcast, re-check") << nobc << false << false << "m"
                                                            << "fmt=4;cw=FC02";
        QTest::newRow("4 reserved code") << message(4, {0x0C09}, 0) << false << false << ""
                                         << "fmt=4;cw=0C09;srv=Резерв;raw=1;dwcb=unchecked,dis";
        QTest::newRow("4 to 31, broadcast disabled") << message(9, {0xFC01}, 0) << true << false << ""
                                                     << "fmt=4;cw=FC01;rxRt=31[0..31];grp=off/dis";
        // Terminal to controller.
        const Msg rt31 = message(2, {0xFC22}, 0);
        QTest::newRow("2 from 31") << rt31 << false << false << ""
                                   << "fmt=2;cw=F422;txRt=30[0..30];txSa=1[1..30];wc=2;cw1=F422";
        QTest::newRow("2 from 31, re-check") << rt31 << false << false << "m"
                                             << "fmt=2;cw=FC22";
        QTest::newRow("2 from 31, broadcast disabled") << rt31 << true << false << ""
                                                       << "fmt=2;cw=FC22;txRt=31[0..31]";
        QTest::newRow("2 sa 0 becomes a mode command") << message(2, {0x0C02}, 0) << false << false << ""
                                                       << "fmt=4;cw=0C02;srv=Передать ОC";
        // Terminal to terminal.
        // Alone in the frame, it follows itself: the wait box is shown.
        QTest::newRow("3 plain") << message(3, {0x0822, 0x1442}, 0) << false << false << ""
                                 << "fmt=3;cw=0822,1442;rows=" + kRows3
                                        + "+grp+wait;rxRt=1[0..30];rxSa=1[1..30];txRt=2[0..30];txSa=2[1..30];"
                                          "cw1=0822;cw2=1442;wc=2";
        QTest::newRow("3 one command to 29") << message(3, {0xE822}, 0) << false << false << ""
                                             << "fmt=3;cw=E822,0422;txRt=0[0..30]";
        const Msg odd3 = message(3, {0x0803, 0xFC22}, 0);
        QTest::newRow("3 sa 0, counts differ, sender 31")
            << odd3 << false << false << ""
            << "fmt=3;cw=0823,F423;wc=3;wcc=03;rxSa=1[1..30];txRt=30[0..30]";
        QTest::newRow("3 sa 0, counts differ, sender 31, re-check") << odd3 << false << false << "m"
                                                                    << "fmt=3;cw=0803,FC23";
        QTest::newRow("8 demoted") << message(8, {0xF822, 0x1422}, 0) << true << false << ""
                                   << "fmt=3;cw=F822,1422";
        // No format: data words only.
        QTest::newRow("0 data words") << message(0, {}, 3) << false << false << ""
                                      << "fmt=0;cw=;dws=3;rows=rxSa+dwFrame+grp;dwcb=unchecked,dis;dwne=3;"
                                         "label=Слово данных 0";
        QTest::newRow("0 without words") << message(0, {}, 0) << false << false << ""
                                         << "fmt=0;cw=;dws=0;dwne=0;label=Командное слово";
        // 32 data words are what a count field of 0 announces.
        QTest::newRow("1 with 32 words") << message(1, {0x0820}, 32) << false << false << ""
                                         << "fmt=1;wc=32;wcc=00;dwcb=checked;dwne=32";
    }
    void fill()
    {
        QFETCH(Msg, msg);
        QFETCH(bool, brcstDis);
        QFETCH(bool, mcDis);
        QFETCH(QString, renormalizing);
        QFETCH(QString, expected);
        if (renormalizing.isEmpty()) {
            rig.open({msg}, brcstDis, mcDis);
            rig.select(0);
            QCOMPARE(rig.window->current(), 0);
        } else {
            // Opened the other way; the change re-checks every message with
            // nothing selected.
            const bool b = renormalizing == QLatin1String("b");
            rig.open({msg}, b ? !brcstDis : brcstDis, b ? mcDis : !mcDis);
            rig.setCommon(brcstDis, mcDis);
            QCOMPARE(rig.window->current(), -1);
            // Read the message itself, as the re-check left it.
            const BcMessage *m = rig.message(0);
            QString got = QStringLiteral("fmt=%1;cw=").arg(int(m->format));
            QStringList words;
            for (const auto &w : m->commandwords)
                words << QStringLiteral("%1").arg(w.co_da & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
            got += words.join(QLatin1Char(','));
            if (expected.contains(QLatin1String("dws=")))
                got += QStringLiteral(";dws=%1").arg(m->datawords.size());
            QCOMPARE(got, expected);
            return;
        }
        const QString diff = rig.differences(expected);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(rig.ui().cbxFormat->currentIndex(), gost::message_class(rig.message(0)->format).transfer);
    }

    // Selecting a message keeps the message after it as it stood against
    // it: a bus bit the operator set against the rule stays, also when the
    // fill rewrites the message (here into a mode command) after another
    // message was shown.
    void fillKeepsTheNextBusBitAsSet()
    {
        Msg a = message(1, {0x0822}, 2);
        Msg sa0 = message(1, {0x0801}, 0);
        Msg against = message(1, {0x1022}, 2);
        against.commands[0].wg_pw |= kAlt; // same bus as its predecessor, bit set
        rig.open({a, sa0, against});
        rig.select(0);
        rig.select(1);
        QCOMPARE(int(rig.message(1)->format), 4);
        QVERIFY((rig.message(2)->commandwords[0].wg_pw & kAlt) != 0);
    }

    // The same in the re-check after mc_dis changes: message 1 rewritten,
    // message 2 keeps its bit.
    void recheckKeepsTheNextBusBitAsSet()
    {
        Msg a = message(1, {0x0822}, 2);
        Msg sa0 = message(1, {0x0801}, 0);
        Msg against = message(1, {0x1022}, 2);
        against.commands[0].wg_pw |= kAlt;
        rig.open({a, sa0, against}, false, true);
        rig.setCommon(false, false);
        QCOMPARE(int(rig.message(1)->format), 4);
        QVERIFY((rig.message(2)->commandwords[0].wg_pw & kAlt) != 0);
        // And a bit that followed the rule still follows it.
        QVERIFY((rig.message(1)->commandwords[0].wg_pw & kAlt) == 0);
    }

    // The wait flag behind a terminal-to-terminal message: kept when the
    // first word waits, also in a re-check while the window is hidden.
    void waitKeptInAHiddenRecheck_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("aact");
        QTest::addColumn<bool>("kept");
        QTest::newRow("hidden, waits") << true << true << true;
        QTest::newRow("shown, waits") << false << true << true;
        QTest::newRow("hidden, counts from its own segment") << true << false << false;
    }
    void waitKeptInAHiddenRecheck()
    {
        QFETCH(bool, hidden);
        QFETCH(bool, aact);
        QFETCH(bool, kept);
        Msg t = message(3, {0x0822, 0x1442}, 0);
        Msg w = message(1, {0x0822}, 2);
        if (aact)
            w.commands[0].wg_pw |= kAact;
        w.wait1rt = true;
        rig.open({t, w}, false, true, hidden);
        rig.setCommon(false, false);
        QCOMPARE(rig.message(1)->wait_1rt, kept);
        if (!hidden) {
            rig.select(1);
            QCOMPARE(rig.ui().cbWaitResponse->isChecked(), kept);
            QVERIFY(!rig.ui().cbWaitResponse->isHidden());
        }
    }

    // A message without words behind a terminal-to-terminal message: the
    // wait box is shown, disabled, and nothing is read from a first word.
    void wordlessMessage()
    {
        Msg t = message(3, {0x0822, 0x1442}, 0);
        Msg none = message(0, {}, 0);
        none.gap = 500;
        none.wait1rt = true;
        rig.open({t, none});
        rig.select(1);
        QVERIFY(!rig.ui().cbWaitResponse->isHidden());
        QVERIFY(!rig.ui().cbWaitResponse->isEnabled());
        QVERIFY(!rig.ui().cbWaitResponse->isChecked());
        QVERIFY(!rig.message(1)->wait_1rt);
        QVERIFY(!rig.ui().wgPwEdit->isEnabled());
        // The gap: only the message's own.
        emit rig.ui().edGap->valueEdited(1234);
        QCOMPARE(rig.message(1)->gap, 1234u);
        // The bus: the message has no bit of its own; message 0 after it
        // follows the new bus with its bit, which followed the old one.
        rig.ui().selChnB->click();
        QVERIFY(rig.message(1)->chn);
        QVERIFY((rig.message(0)->commandwords[0].wg_pw & kAlt) != 0);
        // Message 0 on B too: its own bit follows; the wordless message
        // after it has none to flip.
        rig.select(0);
        rig.ui().selChnB->click();
        QVERIFY(rig.message(0)->chn);
        QVERIFY((rig.message(0)->commandwords[0].wg_pw & kAlt) == 0);
        QVERIFY(rig.message(1)->commandwords.empty() && rig.message(1)->datawords.empty());
    }

    // 65 data words (from a file): 64 shown and written back, the 65th
    // stays as it was; every path that reads the buffer stays inside it.
    void moreDataWordsThanTheEditorHolds()
    {
        Msg big = message(1, {0x0820}, 65);
        rig.open({big});
        rig.select(0);
        QVERIFY(!rig.ui().dw_cou_cb->isChecked());
        BcMessage *m = rig.message(0);
        QCOMPARE(m->datawords.size(), std::size_t(65));
        rig.window->hexEditingFinished();
        QCOMPARE(m->datawords[64].co_da, 0x1040u);
        QCOMPARE(m->datawords[63].co_da, 0x103Fu);
        // The 65th word selected (a click past the buffer) and edited.
        rig.window->hexWordClick(64, 0, 0);
        QCOMPARE(rig.shows("label"), QStringLiteral("Слово данных 64"));
        emit rig.ui().codDataEdit->valueChanged(0xBEEF);
        QCOMPARE(m->datawords[64].co_da, 0xBEEFu);
        QCOMPARE(m->datawords[63].co_da, 0x103Fu);
        rig.window->hexEditingFinished();
        QCOMPARE(m->datawords[64].co_da, 0xBEEFu);
        // The count field's 32 words: the words beyond go.
        rig.ui().dw_cou_cb->click();
        QCOMPARE(m->datawords.size(), std::size_t(32));
        QCOMPARE(m->datawords[31].co_da, 0x101Fu);
    }

    // The pause for the layout: only when the data-word area changes its
    // height.
    void pauseOnlyWhenTheDataAreaChanges()
    {
        rig.open({message(1, {0x0822}, 2), message(1, {0x1022}, 3), message(1, {0x1822}, 12)});
        rig.select(0);
        QCoreApplication::processEvents();
        struct Recorder : QObject
        {
            QList<QEvent::Type> seen;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::User)
                    seen << e->type();
                return e->type() == QEvent::User;
            }
        } recorder;
        QWidget *target = rig.ui().del_msg;
        target->installEventFilter(&recorder);
        // Two to three words: one line of the hex editor either way.
        QCoreApplication::postEvent(target, new QEvent(QEvent::User));
        rig.select(1);
        QVERIFY(recorder.seen.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(recorder.seen, QList<QEvent::Type>{QEvent::User});
        recorder.seen.clear();
        // Three to twelve words: the area grows, and the pause delivers
        // what was posted.
        QCoreApplication::postEvent(target, new QEvent(QEvent::User));
        rig.select(2);
        QCOMPARE(recorder.seen, QList<QEvent::Type>{QEvent::User});
        target->removeEventFilter(&recorder);
    }

private:
    EditorRig rig;
};

QTEST_MAIN(TestEditorFill)
#include "test_editor_fill.moc"
