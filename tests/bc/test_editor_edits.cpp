// The message editor's edits written back into the message: class changes,
// the slots of its widgets, the mode-code menu, the rules towards the
// neighbouring messages, the words' colours, and what it looks like.
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "editor_rig.h"
#include "look_check.h"
#include "modal_answerer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace bctest;

// Lets Msg travel in a QVariant, which addColumn and QFETCH need for a column of that type. The
// macro has to stand outside every namespace and before the first such use.
Q_DECLARE_METATYPE(bctest::Msg)

namespace {

// Builds a message whose gap of 3000 stands both in the message and in the first command word's
// gap field, so the two agree from the start. No gap is passed for the later words. The data words
// count up from 0x1000, so each can be told from its neighbours. With no commands, as for class 0,
// the gap is in the message alone.
Msg message(int format, std::vector<std::uint16_t> commands, int dataWords, bool busB = false)
{
    Msg m;
    m.format = format;
    m.busB = busB;
    m.gap = 3000;
    const std::uint32_t bus = busB ? kBusB : 0u;
    for (std::size_t i = 0; i < commands.size(); ++i)
        m.commands.push_back(i == 0 ? cw(kStart | bus | gapField(3000), commands[i]) : cw(busB, commands[i]));
    for (int i = 0; i < dataWords; ++i)
        m.data.push_back(dw(busB, std::uint16_t(0x1000 + i)));
    return m;
}

// Chooses the menu entry with this text when the pop-up menu opens (an
// empty text closes it without a choice); records what it offered.
struct MenuChoice
{
    // Compared with the entry's whole text, so it has to match to the letter.
    QString choose;
    QStringList entries; // the texts, "-" before a disabled one
    QString checked;     // the checked entry's text
    // Has to be called before the click that opens the menu: the click returns only once the menu
    // is closed, so the answer must come from a timer that fires while the menu is waiting. The
    // timer keeps a pointer to this object, which has to outlive the menu.
    void arm()
    {
        QTimer::singleShot(0, [this] { answer(); });
    }
    // Looks for the open pop-up and tries again every 10 ms until there is one, since the first
    // shot may come before the menu is shown. It then lists the entries in menu order and either
    // picks one or closes the menu; both let the waiting click go on.
    void answer()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            QTimer::singleShot(10, [this] { answer(); });
            return;
        }
        // Stays null when no text matches, which leads to the close below.
        QAction *pick = nullptr;
        for (QAction *a : menu->actions()) {
            entries << (a->isEnabled() ? QString() : QStringLiteral("-")) + a->text();
            if (a->isChecked())
                checked = a->text();
            if (a->text() == choose)
                pick = a;
        }
        if (pick != nullptr) {
            // Return triggers the active entry, so the choice takes the same way as an operator's
            // key press.
            menu->setActiveAction(pick);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    }
};

// Red among a picture's pixels: the bounding box of the clearly red ones.
QRect redPixels(const QImage &image)
{
    // Starts as a null rectangle, which |= replaces with the first pixel found; an empty result
    // therefore means no red at all.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pale pixels at the edges of smoothed letters do not count: 255, 128, 128 fails on
            // green.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

// The tests drive the editor through its widgets and look at the message behind it. The usual
// path: rig.open takes the messages, rig.select shows one, a widget signal is sent, and
// rig.differences compares the outcome with a list of key=value pairs, returning an empty string
// when they agree. A row names only the keys it cares about. The class box has the indexes 0 to 4,
// while a message's format also has mode commands with a data word, 5 and 6, and broadcast forms:
// 7 for 1, 8 for 3, 9 for 4, 10 for 6.
class TestEditorEdits : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, also when a failed check left the slot early, so each row opens
    // the editor afresh.
    void cleanup() { rig.close(); }

    // cbxFormat from one class to another: the message rewritten.
    void convert_data()
    {
        // Command words are in hexadecimal: terminal in bits 15..11, transmit in bit 10,
        // subaddress in bits 9..5, word count or mode code in bits 4..0. So 0x0822 is terminal 1,
        // receive, subaddress 1, two words.
        QTest::addColumn<Msg>("msg");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        Msg nf = message(0, {}, 0);
        // The count follows the words that are there, not the old field: 0822 asks for two, three
        // data words follow, and 0823 comes out.
        nf.data = {cw(false, 0x0822), dw(false, 0x1111), dw(false, 0x2222), dw(false, 0x3333)};
        QTest::newRow("0 -> 1, command word in front") << nf << 1 << "fmt=1;cw=0823;dws=3";
        Msg nf2 = message(0, {}, 0);
        // Both command words move to the front and the data word is dropped, as in class 3 a
        // terminal sends the data and the controller has none.
        nf2.data = {cw(false, 0x0822), cw(false, 0x1422), dw(false, 0x1111)};
        QTest::newRow("0 -> 3, two command words in front") << nf2 << 3 << "fmt=3;cw=0822,1422;dws=0";
        // A command can ask for 32 words at most, so the 33rd goes. In five bits 32 is written as
        // 0, hence 0020.
        QTest::newRow("0 -> 1, 33 words") << message(0, {}, 33) << 1 << "fmt=1;cw=0020;dws=32;wc=32;dwcb=checked";
        QTest::newRow("0 -> 1, no words") << message(0, {}, 0) << 1 << "fmt=1;cw=0021;dws=1";
        QTest::newRow("0 -> 2, no words") << message(0, {}, 2) << 2 << "fmt=2;cw=0421;dws=0";
        QTest::newRow("0 -> 4") << message(0, {}, 2) << 4 << "fmt=4;cw=0401;dws=0;srv=Синхронизация";
        const Msg plain = message(1, {0x0822}, 2);
        // The command word stays as a raw word: one command and two data words make three.
        QTest::newRow("1 -> 0") << plain << 0 << "fmt=0;cw=;dws=3";
        QTest::newRow("1 -> 2") << plain << 2 << "fmt=2;cw=0C22;dws=0";
        // A transmit command to the next terminal is added, 1 + 1 = 2, with the same subaddress
        // and count: 1422.
        QTest::newRow("1 -> 3") << plain << 3 << "fmt=3;cw=0822,1422;dws=0";
        // 0xE822 is terminal 29; the added command goes to terminal 0, not to 30.
        QTest::newRow("1 -> 3, terminal 29") << message(1, {0xE822}, 2) << 3 << "fmt=3;cw=E822,0422";
        QTest::newRow("1 -> 4") << plain << 4 << "fmt=4;cw=0C01;dws=0";
        // Class 2 has no broadcast form, so address 31 becomes 30: F422. Classes 3 and 4 have one,
        // and there the address stays 31.
        QTest::newRow("7 -> 2") << message(7, {0xF822}, 2) << 2 << "fmt=2;cw=F422;dws=0";
        QTest::newRow("7 -> 3") << message(7, {0xF822}, 2) << 3 << "fmt=8;cw=F822,1422";
        QTest::newRow("7 -> 4") << message(7, {0xF822}, 2) << 4 << "fmt=9;cw=FC01";
        const Msg tx = message(2, {0x0C23}, 0);
        // Going to receive clears bit 10, 0C23 to 0823, and the count of 3 brings three data words
        // into being.
        QTest::newRow("2 -> 1") << tx << 1 << "fmt=1;cw=0823;dws=3";
        QTest::newRow("2 -> 3") << tx << 3 << "fmt=3;cw=0823,1423";
        QTest::newRow("2 -> 0") << tx << 0 << "fmt=0;cw=;dws=1";
        const Msg rr = message(3, {0x0822, 0x1442}, 0);
        // Only the first command's terminal and subaddress go on: 0822 here and 0C22 in the next
        // row, nothing from 1442.
        QTest::newRow("3 -> 1") << rr << 1 << "fmt=1;cw=0822;dws=2";
        QTest::newRow("3 -> 2") << rr << 2 << "fmt=2;cw=0C22";
        QTest::newRow("3 -> 0") << rr << 0 << "fmt=0;cw=;dws=2";
        const Msg mode = message(4, {0x0C02}, 0);
        // Subaddress 0 of the mode command becomes 1 in classes 1 to 3. Towards class 1 the count
        // is 1; towards classes 2 and 3 the mode code 2 stays in place as the count.
        QTest::newRow("4 -> 1") << mode << 1 << "fmt=1;cw=0821;dws=1";
        QTest::newRow("4 -> 2") << mode << 2 << "fmt=2;cw=0C22;dws=0";
        QTest::newRow("4 -> 3") << mode << 3 << "fmt=3;cw=0822,1422";
        QTest::newRow("4 -> 0") << mode << 0 << "fmt=0;cw=;dws=1";
    }
    void convert()
    {
        QFETCH(Msg, msg);
        QFETCH(int, to);
        QFETCH(QString, expected);
        rig.open({msg});
        rig.select(0);
        // Changing the index in code emits currentIndexChanged just as a choice by hand does.
        rig.ui().cbxFormat->setCurrentIndex(to);
        // Holds for the broadcast forms too: 7 -> 3 ends in format 8 with index 3 shown.
        QCOMPARE(rig.ui().cbxFormat->currentIndex(), to);
        const QString diff = rig.differences(expected);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QVERIFY(currentConfig()->bc.is_modified());
        // Every word on the message's bus.
        for (const auto *words : {&rig.message(0)->commandwords, &rig.message(0)->datawords})
            for (const auto &w : *words)
                QCOMPARE((w.wg_pw & kBusB) != 0, rig.message(0)->chn);
    }

    // "КУ" while mode commands are disabled: the box, and nothing changes.
    void modeCommandRefused()
    {
        rig.open({message(1, {0x0822}, 2)}, false, true);
        rig.select(0);
        zor::test::ModalAnswerer answerer;
        // Queued first, because the box opens inside setCurrentIndex and blocks it until answered.
        answerer.answerNext(QMessageBox::Ok);
        rig.ui().cbxFormat->setCurrentIndex(4);
        QCOMPARE(answerer.records().size(), 1);
        const zor::test::ModalRecord &box = answerer.records().at(0);
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        QCOMPARE(box.text, QStringLiteral("Команды управления запрещены"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(box.buttons == QMessageBox::Ok);
        // The refusal also puts the class box back to the class the message still has.
        QCOMPARE(rig.ui().cbxFormat->currentIndex(), 1);
        const QString diff = rig.differences("fmt=1;cw=0822;dws=2");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // The slots, one edit each, on a message shown in the editor.
    void editorSlots_data()
    {
        // An edit is a small script: steps parted by semicolons, each a name and its arguments
        // parted by blanks. In the expected text a spin box reads value[lowest..highest], with off
        // when it is disabled.
        QTest::addColumn<Msg>("msg");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        const Msg plain = message(1, {0x0822}, 2);
        // 32 does not fit in five bits and is written as 0, so 0822 becomes 0820. With the count
        // box checked the data words grow to 32 as well.
        QTest::newRow("wc 32") << plain << "wc 32"
                               << "cw=0820;dws=32;wc=32;wcc=00";
        // With the count box cleared the command says 5 while the two data words stay as they are.
        QTest::newRow("wc 5, count box cleared") << plain << "uncheck;wc 5"
                                                 << "cw=0825;dws=2;wcc=05";
        // 70 is cut to 64.
        QTest::newRow("data words 70") << plain << "uncheck;dwne 70"
                                       << "dws=64";
        QTest::newRow("data words 1") << plain << "uncheck;dwne 1"
                                      << "dws=1;label=Командное слово";
        // Checking the box again takes the data words from 5 back to the command's count of 2.
        QTest::newRow("count box back on") << plain << "uncheck;dwne 5;check"
                                           << "dws=2";
        QTest::newRow("grp on") << plain << "grp"
                                << "fmt=7;cw=F822;rxRt=31[31..31]off;grp=on";
        // A single terminal has the range 0..30, so clearing grp cannot keep 31 and falls back to
        // 30: F022.
        QTest::newRow("grp off") << message(7, {0xF822}, 2) << "grp"
                                 << "fmt=1;cw=F022;rxRt=30[0..30];grp=off";
        QTest::newRow("grp on, mode command") << message(4, {0x0C01}, 0) << "grp"
                                              << "fmt=9;cw=FC01";
        QTest::newRow("grp on, mode command with data") << message(6, {0x0811}, 1) << "grp"
                                                        << "fmt=10;cw=F811;dws=1";
        QTest::newRow("rxRt 5") << plain << "rxRt 5"
                                << "cw=2822;cw1=2822";
        QTest::newRow("rxSa 7") << plain << "rxSa 7"
                                << "cw=08E2";
        // 5 << 11 is 0x2800; the transmit bit 0x400 and the low 0x42 are kept, so the second word
        // becomes 2C42 and the first is untouched.
        QTest::newRow("txRt 5 of class 3") << message(3, {0x0822, 0x1442}, 0) << "txRt 5"
                                           << "cw=0822,2C42;cw2=2C42";
        QTest::newRow("txSa 3 of class 2") << message(2, {0x0C22}, 0) << "txSa 3"
                                           << "cw=0C62";
        // Subaddresses 0 and 31 both mark a mode command; index 1 stands for 31, which puts 0x3E0
        // over 0C02.
        QTest::newRow("mode select 31") << message(4, {0x0C02}, 0) << "srvsel 1"
                                        << "cw=0FE2";
        // The terminal is not taken from the typed text: F81A holds 31, yet terminal 1 stays. The
        // bits below it are taken, so transmit is cleared and the code becomes 0x1A.
        QTest::newRow("cw1 typed") << message(4, {0x0C09}, 0) << "cw1 F81A"
                                   << "cw=081A;cw1=081A";
        // Text that is no hexadecimal number counts as 0, and only the terminal is left: 0800.
        QTest::newRow("cw1 invalid") << message(4, {0x0C09}, 0) << "cw1 zz"
                                     << "cw=0800";
        // The value carries bit 16, the mark of a command word, above 0825. The new count of 5
        // reaches the widgets and the number of data words.
        QTest::newRow("command word via cod_data, count 5") << plain << "cod 10825"
                                                            << "cw=0825;dws=5;wc=5;wcc=05;rxSa=1[1..30]";
        // Code 0x0A has no name of its own, so the reserved text is shown.
        QTest::newRow("command word via cod_data, reserved code") << message(4, {0x0C02}, 0) << "cod 10C0A"
                                                                  << "cw=0C0A;srv=Резерв;raw=1";
        QTest::newRow("command word via cod_data, class 3 second")
            << message(3, {0x0822, 0x1442}, 0) << "word 0 1;cod 12842"
            << "cw=0822,2842;txRt=5[0..30]";
        QTest::newRow("data word via cod_data") << plain << "word 1 1;cod 2ABCD"
                                                << "dws=2;label=Слово данных 1";
        QTest::newRow("hex click") << plain << "word 1 0"
                                   << "label=Слово данных 0";
        QTest::newRow("label, two command words") << message(3, {0x0822, 0x1442}, 0) << "word 0 1"
                                                  << "label=Командное слово 1";
    }
    // Plays all steps of a row against one open editor and compares once at the end, so a later
    // step works on what the earlier ones left.
    void editorSlots()
    {
        QFETCH(Msg, msg);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        rig.open({msg});
        rig.select(0);
        const Ui_BcWindow &ui = rig.ui();
        for (const QString &step : edit.split(QLatin1Char(';'))) {
            const QStringList p = step.split(QLatin1Char(' '));
            // A step without an argument gets 0, and so does text that is not decimal, such as
            // F81A; the cw1 and cod steps read p[1] themselves.
            const int n = p.size() > 1 ? p[1].toInt() : 0;
            if (p[0] == "wc") {
                ui.wc->setValue(n);
                // valueEdited stands for the operator's edit and is sent by hand once the value is
                // in place.
                emit ui.wc->valueEdited(n);
            } else if (p[0] == "uncheck" || p[0] == "check")
                ui.dw_cou_cb->click();
            else if (p[0] == "dwne")
                emit ui.dw_cou_ne->valueEdited(n);
            else if (p[0] == "grp")
                ui.grp->click();
            else if (p[0] == "rxRt")
                emit ui.rxRt->valueEdited(n);
            else if (p[0] == "rxSa")
                emit ui.rxSa->valueEdited(n);
            else if (p[0] == "txRt")
                emit ui.txRt->valueEdited(n);
            else if (p[0] == "txSa")
                emit ui.txSa->valueEdited(n);
            else if (p[0] == "srvsel")
                ui.srvModeSelect->setCurrentIndex(n);
            else if (p[0] == "cw1")
                emit ui.cw1->textEdited(p[1]);
            else if (p[0] == "cod")
                emit ui.codDataEdit->valueChanged(p[1].toUInt(nullptr, 16));
            else if (p[0] == "word" && n == 1)
                rig.window->hexWordClick(size_t(p[2].toInt()), 0, 0);
            else if (p[0] == "word")
                rig.window->focusChanged(nullptr, p[2] == "0" ? ui.cw1 : ui.cw2);
            else
                QFAIL(qPrintable(step));
        }
        const QString diff = rig.differences(expected);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // dws gives only the number of data words, so the value is checked here: bit 17, above the
        // sixteen data bits, has to survive.
        if (edit.contains("2ABCD"))
            QCOMPARE(rig.message(0)->datawords[1].co_da, 0x2ABCDu);
    }

    // Setting cou_esync on the first word: its gap goes, the message's gap
    // drops by the old field; the other words change only themselves.
    void externalSyncClearsTheGap()
    {
        Msg m = message(1, {0x0822}, 2);
        // Differs from the 3000 in the first word's field, so that the subtraction shows: 70000 -
        // 3000 = 67000.
        m.gap = 70000;
        rig.open({m});
        rig.select(0);
        const std::uint32_t first = rig.message(0)->commandwords[0].wg_pw;
        emit rig.ui().wgPwEdit->valueChanged(first | kSync);
        // The gap field is the upper 16 bits; the mask says that it is now 0 while the bits below
        // stay.
        QCOMPARE(rig.message(0)->commandwords[0].wg_pw, (first | kSync) & 0xFFFFu);
        QCOMPARE(rig.message(0)->gap, 67000u);
        QCOMPARE(rig.ui().edGap->value(), qint64(67000));
        QCOMPARE(rig.ui().wgPwEdit->value(), (first | kSync) & 0xFFFFu);
        // A later word: word bit always set, nothing else moves.
        rig.window->hexWordClick(1, 0, 0);
        emit rig.ui().wgPwEdit->valueChanged(kStart | gapField(400));
        // The value sent lacks kWord, yet the stored word has it. The gap of 400 belongs to this
        // word alone, so the message's gap holds still.
        QCOMPARE(rig.message(0)->datawords[1].wg_pw, kWord | kStart | gapField(400));
        QCOMPARE(rig.message(0)->gap, 67000u);
    }

    // The mode-code menu: every entry, then "Резерв".
    void menu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");
        // Codes 0 to 8 share this ending: they carry no data word.
        const char *fmt4 = "fmt=4;dws=0;raw=0";
        QTest::newRow("0") << "Принять управление интерфейсом" << QString("cw=0C00;") + fmt4;
        QTest::newRow("1") << "Синхронизация" << QString("cw=0C01;") + fmt4;
        QTest::newRow("2") << QStringLiteral("Передать О") + "C" << QString("cw=0C02;") + fmt4;
        QTest::newRow("3") << "Начать самоконтроль ОУ" << QString("cw=0C03;") + fmt4;
        QTest::newRow("4") << "Блокировать передатчик" << QString("cw=0C04;") + fmt4;
        QTest::newRow("5") << "Разблокировать передатчик" << QString("cw=0C05;") + fmt4;
        QTest::newRow("6") << "Блокировать признак неисправности ОУ" << QString("cw=0C06;") + fmt4;
        QTest::newRow("7") << "Разблокировать признак неисправности ОУ" << QString("cw=0C07;") + fmt4;
        QTest::newRow("8") << "Установить ОУ в исходное состояние" << QString("cw=0C08;") + fmt4;
        // Codes 16 to 21 carry one data word. If the terminal sends it, bit 10 is set, the format
        // is 5 and the message holds no data; if the controller sends it, as for 17, bit 10 is
        // clear, the format is 6 and a data word is created.
        QTest::newRow("16") << "Передать векторное слово"
                            << "cw=0C10;fmt=5;dws=0";
        QTest::newRow("17") << "Синхронизация (с СД)"
                            << "cw=0811;fmt=6;dws=1";
        QTest::newRow("18") << "Передать последнюю команду"
                            << "cw=0C12;fmt=5;dws=0";
        QTest::newRow("19") << "Передать слово ВСК ОУ"
                            << "cw=0C13;fmt=5;dws=0";
        QTest::newRow("20") << QStringLiteral("Блокировать ") + "i" + QStringLiteral("-й передатчик")
                            << "cw=0814;fmt=6;dws=1";
        QTest::newRow("21") << QStringLiteral("Разблокировать ") + "i" + QStringLiteral("-й передатчик")
                            << "cw=0815;fmt=6;dws=1";
        // The word keeps its code 1; only raw and the name shown change.
        QTest::newRow("reserved") << "Резерв"
                                  << "cw=0C01;fmt=4;dws=0;raw=1;srv=Резерв";
        QTest::newRow("closed") << ""
                                << "cw=0C01;fmt=4;dws=0;raw=0;srv=Синхронизация";
    }
    void menu()
    {
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        // Starts at code 1, so the entry found checked is known before the choice.
        rig.open({message(4, {0x0C01}, 0)});
        rig.select(0);
        MenuChoice choice{entry, {}, {}};
        choice.arm();
        rig.ui().srvCmd_b->click();
        // Nine entries for codes 0 to 8, six for 16 to 21, and the reserved one.
        QCOMPARE(choice.entries.size(), 16);
        QCOMPARE(choice.entries.last(), QStringLiteral("Резерв"));
        QCOMPARE(choice.checked, QStringLiteral("Синхронизация"));
        // After a choice the name shown is the entry's text; the two rows left out bring their own
        // srv.
        const QString diff = rig.differences(expected + (entry.isEmpty() || entry == "Резерв" ? "" : ";srv=" + entry));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // With grp checked only the entries that may be broadcast are enabled;
    // a reserved code checks "Резерв".
    void menuUnderBroadcast()
    {
        // 0xFC09 is the broadcast address, transmit, code 9, which has no entry of its own.
        rig.open({message(9, {0xFC09}, 0)});
        rig.select(0);
        MenuChoice choice{QString(), {}, {}};
        choice.arm();
        rig.ui().srvCmd_b->click();
        QCOMPARE(choice.checked, QStringLiteral("Резерв"));
        QStringList disabled;
        for (const QString &e : choice.entries)
            if (e.startsWith('-'))
                disabled << e.mid(1);
        // Codes 0, 2, 16, 18 and 19 in menu order: a command to all terminals at once cannot hand
        // control to one of them or ask for a reply.
        QCOMPARE(disabled,
                 (QStringList{"Принять управление интерфейсом", QStringLiteral("Передать О") + "C",
                              "Передать векторное слово", "Передать последнюю команду", "Передать слово ВСК ОУ"}));
        // A broadcast entry keeps the broadcast form.
        MenuChoice sync{"Синхронизация (с СД)", {}, {}};
        // The first menu was closed without a choice, so the message is still FC09 when this one
        // opens.
        sync.arm();
        rig.ui().srvCmd_b->click();
        QVERIFY2(rig.differences("fmt=10;cw=F811;dws=1").isEmpty(),
                 qPrintable(rig.differences("fmt=10;cw=F811;dws=1")));
    }

    // A bus change of message 1: each neighbour's bus bit follows only
    // where it followed the buses before.
    void busChangeFlipsConsistentBits_data()
    {
        QTest::addColumn<bool>("ownAgainst");
        QTest::addColumn<bool>("nextAgainst");
        QTest::newRow("both follow") << false << false;
        QTest::newRow("own set against") << true << false;
        QTest::newRow("next set against") << false << true;
    }
    void busChangeFlipsConsistentBits()
    {
        QFETCH(bool, ownAgainst);
        QFETCH(bool, nextAgainst);
        // All three start on bus A with kAlt clear, so each bit agrees with the buses until a row
        // sets it. Setting it between two messages on the same bus is what the rows call against.
        std::vector<Msg> frame{message(1, {0x0822}, 2), message(1, {0x1022}, 2), message(1, {0x1822}, 1)};
        if (ownAgainst)
            frame[1].commands[0].wg_pw |= kAlt;
        if (nextAgainst)
            frame[2].commands[0].wg_pw |= kAlt;
        rig.open(frame);
        rig.select(1);
        rig.ui().selChnB->click();
        BcMessage *m = rig.message(1);
        QVERIFY(m->chn);
        // Followed: now set (buses differ); against: left as set.
        QVERIFY((m->commandwords[0].wg_pw & kAlt) != 0);
        QVERIFY((rig.message(2)->commandwords[0].wg_pw & kAlt) != 0);
        for (const auto &w : m->commandwords)
            QVERIFY((w.wg_pw & kBusB) != 0);
        for (const auto &w : m->datawords)
            QVERIFY((w.wg_pw & kBusB) != 0);
        // The change reaches forward to the next message only; the one before keeps its bus.
        QVERIFY((rig.message(0)->commandwords[0].wg_pw & kBusB) == 0);
        QVERIFY((rig.ui().wgPwEdit->value() & kBusB) != 0);
        // Back to A: the bits that follow clear again.
        rig.ui().selChnA->click();
        // Holds in the rows with an opposed bit too: once message 1 was on B that bit agreed with
        // the buses, so from then on it follows like the others.
        QCOMPARE((m->commandwords[0].wg_pw & kAlt) != 0, false);
        QCOMPARE((rig.message(2)->commandwords[0].wg_pw & kAlt) != 0, false);
    }

    // "Станд." on message 0: the gap to the minimum, or 0 when the idle
    // time of the period covers it; the counting bits to their plain form.
    void standardGapOnTheFirstMessage_data()
    {
        QTest::addColumn<qint64>("period");
        QTest::addColumn<bool>("covered");
        QTest::newRow("no idle time") << qint64(0) << false;
        QTest::newRow("idle time") << qint64(1000000) << true;
    }
    void standardGapOnTheFirstMessage()
    {
        QFETCH(qint64, period);
        QFETCH(bool, covered);
        std::vector<Msg> frame{message(1, {0x0822}, 2), message(1, {0x1022}, 2, true)};
        // Moves the word away from its plain counting, here and in the next line, so that the
        // click has something to restore.
        frame[0].commands[0].wg_pw |= kAact | kAlt;
        frame[0].commands[0].wg_pw &= ~kStart;
        frame[0].gap = 2;
        // Replaces the 3000 in the upper half with 2, in step with the message's gap.
        frame[0].commands[0].wg_pw = (frame[0].commands[0].wg_pw & 0xFFFF) | gapField(2);
        rig.open(frame);
        currentConfig()->bc.set_period(std::uint64_t(period));
        rig.select(0);
        rig.ui().bCorrectGap->click();
        // The minimum of the word as it now counts, from the start of the
        // previous message's words.
        const std::uint16_t minimum = rig.control()->minimumGap(0, true);
        // Proves that the starting gap of 2 was too small; otherwise a click that changed nothing
        // could pass.
        QVERIFY(minimum > 2);
        const std::uint32_t expected = covered ? 0 : minimum;
        QCOMPARE(rig.message(0)->gap, expected);
        // The last message is on bus B: the bus changes before message 0.
        QCOMPARE(rig.message(0)->commandwords[0].wg_pw, kWord | kStart | kAlt | gapField(expected));
        QCOMPARE(rig.ui().edGap->value(), qint64(expected));
    }

    // Overlay: refused on message 0 and behind the same bus; a bus change
    // clears the overlays that no longer follow another bus.
    void overlay()
    {
        std::vector<Msg> frame{message(1, {0x0822}, 1), message(1, {0x1022}, 1, true), message(1, {0x1822}, 1),
                               message(1, {0x2022}, 1, true)};
        // The buses run A, B, A, B, so both overlays follow another bus at the start.
        frame[2].overlay = true;
        frame[3].overlay = true;
        rig.open(frame);
        rig.select(0);
        QVERIFY(!rig.ui().cbOverlay->isEnabled());
        // A disabled box takes no click, so the slot is called directly; it has to refuse by
        // itself and clear the box.
        rig.window->cbOverlayClicked(true);
        QVERIFY(!rig.ui().cbOverlay->isChecked());
        QVERIFY(!rig.message(0)->overlay);
        // Message 1 on B behind A: allowed until message 2 overlays.
        rig.select(1);
        QVERIFY(!rig.ui().cbOverlay->isEnabled());
        // Message 1 to A: message 2 (A) no longer follows another bus.
        rig.ui().selChnA->click();
        QVERIFY(!rig.message(2)->overlay);
        // Message 3 on B still follows message 2 on A, so its overlay survives.
        QVERIFY(rig.message(3)->overlay);
        // Message 2 behind the same bus: refused.
        rig.select(2);
        rig.window->cbOverlayClicked(true);
        QVERIFY(!rig.message(2)->overlay);
        QVERIFY(!rig.ui().cbOverlay->isChecked());
        // Message 3 overlays message 2: its gap is 0 after the check.
        rig.select(3);
        QVERIFY(rig.message(3)->overlay);
        QVERIFY(rig.ui().cbOverlay->isChecked());
        rig.window->cbOverlayClicked(true);
        // message() had set this gap to 3000, so the 0 comes from the check.
        QCOMPARE(rig.message(3)->gap, 0u);
    }

    // The wait box: the operator's click wins over the counting bit.
    void waitTouched()
    {
        Msg t = message(3, {0x0822, 0x1442}, 0);
        Msg w = message(1, {0x0822}, 2);
        rig.open({t, w});
        rig.select(1);
        QVERIFY(!rig.ui().cbWaitResponse->isHidden());
        // Shown but locked as long as kAact is clear in the first word.
        QVERIFY(!rig.ui().cbWaitResponse->isEnabled());
        const std::uint32_t first = rig.message(1)->commandwords[0].wg_pw;
        // cou_aact set, box untouched: it waits.
        emit rig.ui().wgPwEdit->valueChanged(first | kAact);
        QVERIFY(rig.ui().cbWaitResponse->isEnabled());
        QVERIFY(rig.message(1)->wait_1rt);
        QVERIFY(rig.ui().cbWaitResponse->isChecked());
        // The operator clears it; another change of the word keeps it clear.
        rig.ui().cbWaitResponse->click();
        QVERIFY(!rig.message(1)->wait_1rt);
        // The gap bits differ from the last value sent, so this is a real change of the word and
        // not a repeat.
        emit rig.ui().wgPwEdit->valueChanged(first | kAact | gapField(4000));
        QVERIFY(!rig.message(1)->wait_1rt);
        // A new fill forgets the click.
        rig.select(0);
        // Going to another message and back fills the editor anew.
        rig.select(1);
        emit rig.ui().wgPwEdit->valueChanged(first | kAact);
        QVERIFY(rig.message(1)->wait_1rt);
    }

    // Red words follow the checks: a command word on the wrong bus, a data
    // word with an injected error, in cw1 and in the hex editor's picture.
    void wordColours()
    {
        // Three data words under a count of 2: that mismatch alone turns no word red, as the first
        // two checks show.
        Msg m = message(1, {0x0822}, 3);
        rig.open({m});
        rig.select(0);
        QCOMPARE(rig.ui().cw1->palette().color(QPalette::Text), QColor(Qt::black));
        QVERIFY(redPixels(rig.ui().hexEditor->grab().toImage()).isEmpty());
        // The command word's bus bit against the message's bus.
        emit rig.ui().wgPwEdit->valueChanged(rig.message(0)->commandwords[0].wg_pw | kBusB);
        // A result other than 0 means that the check objects to the word; false and 0 name command
        // word 0.
        QVERIFY(rig.control()->checkWord(rig.message(0), false, 0) != 0);
        QCOMPARE(rig.ui().cw1->palette().color(QPalette::Text), QColor(Qt::red));
        // Data word 2 with an error: red right of word 0's place.
        rig.window->hexWordClick(0, 0, 0);
        // The wrong command word colours cw1 only; the data words in this picture stay black.
        const QRect none = redPixels(rig.ui().hexEditor->grab().toImage());
        QVERIFY(none.isEmpty());
        rig.window->hexWordClick(2, 0, 0);
        // 0x1002 is the word's own value from message(); bit 17 above it injects the error.
        emit rig.ui().codDataEdit->valueChanged(0x21002u);
        const QRect red = redPixels(rig.ui().hexEditor->grab().toImage());
        QVERIFY(!red.isEmpty());
        // Word 2 stands in third place, so its red has to begin beyond the first third of the
        // width.
        QVERIFY(red.left() > rig.ui().hexEditor->width() / 3);
        // Corrected: black again.
        emit rig.ui().codDataEdit->valueChanged(0x1002u);
        QVERIFY(redPixels(rig.ui().hexEditor->grab().toImage()).isEmpty());
    }

    // Each class page, and the mode-code menu, as pictures.
    void looks_data()
    {
        QTest::addColumn<Msg>("msg");
        Msg red = message(1, {0x0822}, 3);
        // Bit 17 gives the middle data word an error, so the picture has a red word between two
        // black ones.
        red.data[1].co_da |= 0x20000u;
        QTest::newRow("class0") << message(0, {}, 6);
        QTest::newRow("class1_red_word") << red;
        QTest::newRow("class1_broadcast") << message(7, {0xF822}, 2);
        QTest::newRow("class2") << message(2, {0x0C22}, 0);
        QTest::newRow("class3") << message(3, {0x0822, 0x1442}, 0);
        QTest::newRow("class4") << message(4, {0x0C02}, 0);
        QTest::newRow("class4_reserved") << message(4, {0x0C0B}, 0);
    }
    void looks()
    {
        QFETCH(Msg, msg);
        // The message shown stands second, so the picture has the settings of a message with a
        // neighbour in front.
        rig.open({message(1, {0x1022}, 1), msg});
        rig.window->adjustSize();
        rig.select(1);
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        QVERIFY(zor::test::saveRender(rig.window, QStringLiteral("bc_editor_%1").arg(QTest::currentDataTag()), true));
        // Lists the texts that do not fit their widgets; if there are some, the row fails and
        // names them.
        const QStringList clipped = zor::test::clippedTexts(rig.ui().gboxMdgEd);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
    void looksMenu()
    {
        rig.open({message(4, {0x0C01}, 0)});
        rig.select(0);
        // Waits for the pop-up in the same way as MenuChoice, but takes its picture and closes it
        // without a choice.
        struct Shot
        {
            // Stays false when the picture cannot be saved, which the last check of the test
            // catches.
            bool saved = false;
            void take()
            {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (menu == nullptr) {
                    QTimer::singleShot(10, [this] { take(); });
                    return;
                }
                saved = zor::test::saveRender(menu, QStringLiteral("bc_editor_mode_menu"), true);
                // Lets the click that opened the menu return.
                menu->close();
            }
        } shot;
        // Queued before the click, which blocks while the menu is open. The reference stays valid
        // because shot lives until the slot ends, after the click has returned.
        QTimer::singleShot(0, [&shot] { shot.take(); });
        rig.ui().srvCmd_b->click();
        QVERIFY(shot.saved);
    }

private:
    // One rig serves all slots in turn; what rig.ui() and rig.message() hand out should not be
    // kept past cleanup.
    EditorRig rig;
};

// Widgets and pop-ups need a QApplication, which QTEST_MAIN creates in a build with Qt Widgets.
// The include below brings in the moc code, needed here because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(TestEditorEdits)
#include "test_editor_edits.moc"
