// HexEditor over a real word buffer: keys, cursor, modified protocol, focus,
// mouse, sizing and what it paints.
#include <QtTest>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>
#include <unistd.h>

#include "hexeditor.h"

// Lets QTest::addColumn and QFETCH carry the modifiers of a key through a QVariant.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Word i is 0x1234 + 0x1111 * i cut to 16 bits: 0x1234, 0x2345 and so on up to 0xABCD for word 9.
// The first ten words hold no digit F, which probeCursor depends on; word 11 is 0xCDEF and already
// breaks that.
std::vector<ushort> patternWords(int n)
{
    std::vector<ushort> v(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        v[i] = ushort(0x1234 + 0x1111 * i);
    return v;
}

// Sends one key press and says whether the editor consumed it.
bool pressKey(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    // Sending the event directly needs no visible window and no focus. Nothing derives the text
    // from the key code here, so callers pass both.
    QKeyEvent ev(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &ev);
    return ev.isAccepted();
}

// Starting from the head, the number of steps is the digit index, because Right runs on across
// word gaps and line ends: 6 steps reach the third digit of word 1. The steps emit wordClick, so
// spies are created after this call.
void moveRight(HexEditor &ed, int steps)
{
    ed.setCursorAtHead();
    for (int i = 0; i < steps; ++i)
        pressKey(&ed, Qt::Key_Right);
}

// Finds the digit under the cursor from the outside: types F, sees which
// nibble changed and restores the buffer and the modified flag (the cursor
// moves on, as after any digit).  Returns word * 4 + digit, or -1 when typing
// changes nothing.  Probed nibbles must not already hold F.
int probeCursor(HexEditor &ed, std::vector<ushort> &buf)
{
    const std::vector<ushort> saved = buf;
    const bool wasModified = ed.isModified();
    pressKey(&ed, Qt::Key_F, Qt::NoModifier, QStringLiteral("F"));
    for (int i = 0; i < int(buf.size()); ++i) {
        // The set bits of the XOR lie in the digit that was typed over. Going from 0x2345 to
        // 0x2F45 gives 0x0C00; the loop below skips the empty top digit and stops at 1, so for
        // word 1 the result is 5.
        const ushort diff = buf[i] ^ saved[i];
        if (diff == 0)
            continue;
        int digit = 0;
        while (digit < 4 && ((diff >> ((3 - digit) * 4)) & 0xF) == 0)
            ++digit;
        // The editor works on the memory of buf through a plain pointer. Both vectors have the
        // same size, so this assignment copies into the existing storage and that pointer stays
        // valid.
        buf = saved;
        ed.setModified(wasModified);
        return i * 4 + digit;
    }
    return -1;
}

// Runs f with standard output going to a file and returns what was written.
template<class F>
QByteArray captureStdout(F f)
{
    // Empties the stdio buffer first, so that earlier output does not end up in the file.
    std::fflush(stdout);
    QTemporaryFile tmp;
    if (!tmp.open())
        return QByteArray("<no temp file>");
    // The swap is done on the file descriptor, so it catches whatever is written to standard
    // output, by printf or otherwise. The duplicate is kept to put the old target back.
    const int saved = dup(1);
    dup2(tmp.handle(), 1);
    f();
    // Text still in the stdio buffer must reach the file before descriptor 1 is restored, or it
    // would go to the real output and be missing from the result.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    // A second handle opened by name starts reading at the beginning, while the position of tmp
    // has moved to the end with the writing.
    QFile back(tmp.fileName());
    back.open(QIODevice::ReadOnly);
    return back.readAll();
}

// Works out the expected grid step apart from the editor: the widest of the sixteen hex digits and
// the space. In a proportional font the digits may differ in width, so one sample character would
// not do.
int cellWidth(const QFont &f)
{
    const QFontMetrics fm(f);
    int w = fm.horizontalAdvance(QLatin1Char(' '));
    for (char c : QByteArray("0123456789ABCDEF"))
        w = std::max(w, fm.horizontalAdvance(QLatin1Char(c)));
    return w;
}

} // namespace

class TestHexEditor : public QObject
{
    Q_OBJECT

private slots:
    void keyTable_data();
    void keyTable();
    void readOnlyKeepsWordsButMovesCursor();
    void modifiedProtocol();
    void returnFinishesOnlyAfterAnEdit();
    void focusOutReasons();
    void cursorBlinksOnlyWithFocus();
    void mouseClicks_data();
    void mouseClicks();
    void otherMouseButtonsAreLeftToTheParent();
    void emptyBufferKeepsCursorInPlace();
    void lastClickedWord();
    void sizingModes_data();
    void sizingModes();
    void fontChangeResizes();
    void paintsCursorDotAndColours();
    void colourIndexesOutOfRangeAreIgnored();
};

// A line holds four words, so 16 digits. Index 15 is the last digit of word 3 and 16 the first of
// word 4 on the next line. Ten words fill the indexes 0 to 39, with a last line of only two words.
void TestHexEditor::keyTable_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("start"); // digit index (word * 4 + digit) to start from
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<int>("changedWord"); // -1: buffer unchanged
    QTest::addColumn<int>("newValue");
    QTest::addColumn<int>("cursorAfter"); // digit index after the key
    QTest::addColumn<int>("reported");    // word index reported by wordClick, -1 none

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // pattern: word 0 = 0x1234, word 1 = 0x2345, word 2 = 0x3456 ...
    QTest::newRow("digit at head") << 10 << 0 << int(Qt::Key_7) << none << "7" << true << 0 << 0x7234 << 1 << 0;
    // Digit 1 of 0x1234 is replaced, giving 0x1B34. The cursor then moves on one digit, and the
    // word it stands in is reported.
    QTest::newRow("lower-case b enters B") << 10 << 1 << int(Qt::Key_B) << none << "b" << true << 0 << 0x1B34 << 2 << 0;
    QTest::newRow("keypad digit") << 10 << 2 << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "5"
                                  << true << 0 << 0x1254 << 3 << 0;
    QTest::newRow("last digit of word moves to next word")
        << 10 << 3 << int(Qt::Key_F) << none << "F" << true << 0 << 0x123F << 4 << 1;
    QTest::newRow("last digit of line moves to next line")
        << 10 << 15 << int(Qt::Key_0) << none << "0" << true << 3 << 0x4560 << 16 << 4;
    // Plain keys that are no hex digits are swallowed. Nothing changes, and no word is reported
    // because the cursor does not move.
    QTest::newRow("g consumed, nothing changes")
        << 10 << 5 << int(Qt::Key_G) << none << "g" << true << -1 << 0 << 5 << -1;
    QTest::newRow("space consumed, nothing changes")
        << 10 << 5 << int(Qt::Key_Space) << none << " " << true << -1 << 0 << 5 << -1;
    QTest::newRow("key without text consumed")
        << 10 << 5 << int(Qt::Key_F5) << none << "" << true << -1 << 0 << 5 << -1;
    // Modifiers make the difference: Shift, Ctrl and Alt leave the key to others, while the keypad
    // modifier is accepted like a plain key.
    QTest::newRow("Shift+B not consumed")
        << 10 << 5 << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "B" << false << -1 << 0 << 5 << -1;
    QTest::newRow("Ctrl+B not consumed") << 10 << 5 << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                         << "\x02" << false << -1 << 0 << 5 << -1;
    QTest::newRow("Alt+1 not consumed") << 10 << 5 << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::AltModifier) << "1"
                                        << false << -1 << 0 << 5 << -1;
    // There is no digit before the head, so Backspace clears the one under the cursor instead.
    QTest::newRow("Backspace at head clears and stays")
        << 10 << 0 << int(Qt::Key_Backspace) << none << "\b" << true << 0 << 0x0234 << 0 << 0;
    // The cursor steps back first, from 6 to 5, and the digit it lands on is cleared: 0x2345
    // becomes 0x2045.
    QTest::newRow("Backspace clears the digit before")
        << 10 << 6 << int(Qt::Key_Backspace) << none << "\b" << true << 1 << 0x2045 << 5 << 1;
    QTest::newRow("Backspace at line start goes up")
        << 10 << 16 << int(Qt::Key_Backspace) << none << "\b" << true << 3 << 0x4560 << 15 << 3;
    // Delete changes the same digit as the Backspace row above, but the cursor stays, so no word
    // is reported.
    QTest::newRow("Delete clears and stays")
        << 10 << 5 << int(Qt::Key_Delete) << none << "\x7f" << true << 1 << 0x2045 << 5 << -1;
    QTest::newRow("Left at head stays") << 10 << 0 << int(Qt::Key_Left) << none << "" << true << -1 << 0 << 0 << 0;
    // A cursor key reports the current word even when the cursor cannot go further.
    QTest::newRow("Right at the end stays and reports")
        << 10 << 39 << int(Qt::Key_Right) << none << "" << true << -1 << 0 << 39 << 9;
    QTest::newRow("Right on full last line stays")
        << 8 << 31 << int(Qt::Key_Right) << none << "" << true << -1 << 0 << 31 << 7;
    // One line down from 29 would be 45, past the end of ten words, so the cursor goes to the last
    // digit, 39.
    QTest::newRow("Down onto partial last line clamps")
        << 10 << 29 << int(Qt::Key_Down) << none << "" << true << -1 << 0 << 39 << 9;
    QTest::newRow("Down on last line stays")
        << 10 << 33 << int(Qt::Key_Down) << none << "" << true << -1 << 0 << 33 << 8;
    // Going up subtracts one line of 16 digits: 37 becomes 21, the second digit of word 5.
    QTest::newRow("Up keeps the position") << 10 << 37 << int(Qt::Key_Up) << none << "" << true << -1 << 0 << 21 << 5;
    QTest::newRow("Up on first line stays") << 10 << 6 << int(Qt::Key_Up) << none << "" << true << -1 << 0 << 6 << 1;
}

void TestHexEditor::keyTable()
{
    QFETCH(int, words);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(QString, text);
    QFETCH(bool, consumed);
    QFETCH(int, changedWord);
    QFETCH(int, newValue);
    QFETCH(int, cursorAfter);
    QFETCH(int, reported);

    std::vector<ushort> buf = patternWords(words);
    std::vector<ushort> expected = buf;
    if (changedWord >= 0)
        expected[changedWord] = ushort(newValue);

    HexEditor ed;
    ed.setBuffer(buf.data(), uint(buf.size()));
    moveRight(ed, start);
    // Confirms the start position before the key is tested. The probe itself types a digit and
    // moves the cursor, which is why moveRight runs a second time.
    QCOMPARE(probeCursor(ed, buf), start);
    moveRight(ed, start);

    QSignalSpy clicks(&ed, &HexEditor::wordClick);
    QCOMPARE(pressKey(&ed, key, mods, text), consumed);
    QCOMPARE(buf, expected);
    if (reported < 0) {
        QCOMPARE(clicks.count(), 0);
    } else {
        // Only the last report is compared, so a key may report more than once as long as the
        // final word is right.
        QVERIFY(clicks.count() >= 1);
        QCOMPARE(clicks.last().at(0).value<size_t>(), size_t(reported));
    }
    // The probe has to come last, because it types into the buffer and emits signals of its own.
    QCOMPARE(probeCursor(ed, buf), cursorAfter);
}

void TestHexEditor::readOnlyKeepsWordsButMovesCursor()
{
    std::vector<ushort> buf = patternWords(6);
    const std::vector<ushort> original = buf;
    HexEditor ed;
    ed.setBuffer(buf.data(), uint(buf.size()));
    ed.setReadonly(true);
    QVERIFY(ed.Readonly());
    QSignalSpy modified(&ed, &HexEditor::isModifiedChanged);
    QSignalSpy clicks(&ed, &HexEditor::wordClick);

    pressKey(&ed, Qt::Key_A, Qt::NoModifier, "a");
    pressKey(&ed, Qt::Key_Delete, Qt::NoModifier, "\x7f");
    pressKey(&ed, Qt::Key_Backspace, Qt::NoModifier, "\b");
    QCOMPARE(buf, original);
    QCOMPARE(modified.count(), 0);
    QVERIFY(!ed.isModified());
    QCOMPARE(clicks.count(), 0); // a refused digit does not move the cursor

    // Four steps go from the first digit of word 0 to the first digit of word 1, with one report
    // each.
    for (int i = 0; i < 4; ++i)
        pressKey(&ed, Qt::Key_Right);
    QCOMPARE(clicks.count(), 4);
    QCOMPARE(clicks.last().at(0).value<size_t>(), size_t(1));

    // The flag survives a new buffer.
    ed.setBuffer(buf.data(), uint(buf.size()));
    QVERIFY(ed.Readonly());
    ed.setReadonly(false);
    // setBuffer has put the cursor back to the head, so the digit lands in the top position:
    // 0x1234 becomes 0xA234.
    pressKey(&ed, Qt::Key_A, Qt::NoModifier, "a");
    QCOMPARE(buf[0], ushort(0xA234));
}

void TestHexEditor::modifiedProtocol()
{
    std::vector<ushort> buf = patternWords(8);
    HexEditor ed;
    QSignalSpy modified(&ed, &HexEditor::isModifiedChanged);

    ed.setBuffer(buf.data(), uint(buf.size()));
    // Attaching a buffer reports false even though the flag was already false.
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.takeFirst().at(0).toBool(), false);

    pressKey(&ed, Qt::Key_1, Qt::NoModifier, "1"); // same digit still counts
    QVERIFY(ed.isModified());
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.takeFirst().at(0).toBool(), true);

    // The two digits go to positions 1 and 2, turning 0x1234 into 0x1994. The flag is already set,
    // so they add no further report.
    pressKey(&ed, Qt::Key_9, Qt::NoModifier, "9");
    pressKey(&ed, Qt::Key_9, Qt::NoModifier, "9");
    QCOMPARE(modified.count(), 0);
    QCOMPARE(buf[0], ushort(0x1994));

    ed.setModified(false);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.takeFirst().at(0).toBool(), false);
    // After the flag was cleared, the next change is reported again. Delete counts as an edit like
    // a typed digit.
    pressKey(&ed, Qt::Key_Delete, Qt::NoModifier, "\x7f");
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.takeFirst().at(0).toBool(), true);

    // A new buffer clears the flag and reports it.
    std::vector<ushort> other = patternWords(3);
    ed.setBuffer(other.data(), uint(other.size()));
    QVERIFY(!ed.isModified());
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.takeFirst().at(0).toBool(), false);
}

void TestHexEditor::returnFinishesOnlyAfterAnEdit()
{
    std::vector<ushort> buf = patternWords(4);
    HexEditor ed;
    ed.setBuffer(buf.data(), uint(buf.size()));
    QSignalSpy finished(&ed, &HexEditor::editingFinished);

    // Return is consumed either way; without an edit it just has no effect.
    QVERIFY(pressKey(&ed, Qt::Key_Return, Qt::NoModifier, "\r"));
    QCOMPARE(finished.count(), 0);

    pressKey(&ed, Qt::Key_C, Qt::NoModifier, "c");
    QVERIFY(pressKey(&ed, Qt::Key_Enter, Qt::KeypadModifier, "\r"));
    QCOMPARE(finished.count(), 1);
    QVERIFY(ed.isModified()); // the caller clears it
    // Finishing leaves the modified flag set, so until the caller clears it, another Return
    // finishes again.
    QVERIFY(pressKey(&ed, Qt::Key_Return, Qt::NoModifier, "\r"));
    QCOMPARE(finished.count(), 2);
}

void TestHexEditor::focusOutReasons()
{
    std::vector<ushort> buf = patternWords(4);
    QStringList events; // outlives the window, which still reports focus as it closes
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ed = new HexEditor(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(ed);
    layout->addWidget(other);
    ed->setBuffer(buf.data(), uint(buf.size()));
    window.show();
    // Keyboard focus needs an active window, so the test waits for activation before it checks
    // hasFocus.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The editor may have received the focus when the window opened. Moving it away first makes
    // the later "focus in" a real change.
    other->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(other->hasFocus());

    connect(ed, &HexEditor::editingFinished, this, [&] { events << "finished"; });
    connect(ed, &HexEditor::focusChanged, this, [&](bool in) { events << (in ? "focus in" : "focus out"); });

    ed->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(ed->hasFocus());
    QCOMPARE(events, QStringList{"focus in"});

    // Tab away without an edit: only the focus change.
    events.clear();
    // Tab must pass through the editor's key handling as a focus change and not be swallowed like
    // other keys that are no digits.
    QTest::keyClick(ed, Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(events, QStringList{"focus out"});

    // Edit, then Tab away: the edit is finished first.
    ed->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(ed->hasFocus());
    // Sets the modified flag, which later parts of this test still build on, since finishing does
    // not clear it.
    pressKey(ed, Qt::Key_5, Qt::NoModifier, "5");
    // With the focus: black frame, red dot, the default font.
    const QImage seen = ed->grab().toImage();
    seen.save("hexeditor_focused.png");
    QCOMPARE(seen.pixel(1, 1) & 0xFFFFFF, QColor(Qt::black).rgb() & 0xFFFFFF);
    QCOMPARE(seen.pixel(ed->width() - 4, 4) & 0xFFFFFF, QColor(Qt::red).rgb() & 0xFFFFFF);
    events.clear();
    QTest::keyClick(ed, Qt::Key_Tab);
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(events, (QStringList{"finished", "focus out"}));

    // Losing focus because another window became active does not finish it.
    ed->setFocus(Qt::MouseFocusReason);
    events.clear();
    // A handmade event runs only the handler; the editor keeps the real focus. The flag is still
    // set from the typed 5, so a missing "finished" is due to the reason alone.
    QFocusEvent winOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(ed, &winOut);
    QCOMPARE(events, QStringList{"focus out"});
    events.clear();
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(ed, &popupOut);
    QCOMPARE(events, QStringList{"focus out"});
    events.clear();
    QFocusEvent backtabOut(QEvent::FocusOut, Qt::BacktabFocusReason);
    QApplication::sendEvent(ed, &backtabOut);
    QCOMPARE(events, (QStringList{"finished", "focus out"}));
}

void TestHexEditor::cursorBlinksOnlyWithFocus()
{
    std::vector<ushort> buf = patternWords(4);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *ed = new HexEditor(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(ed);
    layout->addWidget(other);
    ed->setBuffer(buf.data(), uint(buf.size()));
    const QColor cursorColour(255, 128, 0);
    ed->setCursorColor(cursorColour);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const int headY = 4 + QFontMetrics(ed->font()).overlinePos() - 1; // lowest row of the block
    // Grabbing paints the widget on the spot in its current blink phase. x = 4 is the left edge of
    // the first cell.
    auto blockPixel = [&] { return ed->grab().toImage().pixelColor(4, headY); };

    ed->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(ed->hasFocus());
    QCOMPARE(blockPixel(), cursorColour);
    // The macro returns as soon as the colour matches, so the long limit costs time only when the
    // cursor does not blink.
    QTRY_COMPARE_WITH_TIMEOUT(blockPixel(), QColor(Qt::white), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(blockPixel(), cursorColour, 60000);

    // A move shows the cursor at once.
    QTRY_COMPARE_WITH_TIMEOUT(blockPixel(), QColor(Qt::white), 60000);
    // At the head, Left cannot move the cursor, so the same pixel can be checked. The key pressed
    // in the dark phase must bring the block back without waiting for the next blink.
    pressKey(ed, Qt::Key_Left);
    QCOMPARE(blockPixel(), cursorColour);

    // Without the focus the cursor stands still.
    other->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!ed->hasFocus());
    // Six looks over about 900 ms must find the block shown, both right after the focus is lost
    // and later.
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(150);
        QCOMPARE(blockPixel(), cursorColour);
    }
}

// A word takes five cells, four digits and a gap. Column 7 is therefore digit 2 of word 1, index
// 6. A gap belongs to the word on its right: column 9 gives index 8. Column 16 in the second line
// is digit 1 of word 7, index 16 + 12 + 1 = 29. Clicks beyond the text go to the nearest end of
// the line or to the last line.
void TestHexEditor::mouseClicks_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<double>("cell"); // cell column, in cell widths (x = 4 + cell * w)
    QTest::addColumn<double>("row");  // line, in line spacings (y = 4 + row * spacing)
    QTest::addColumn<int>("digit");   // expected digit index
    QTest::addColumn<int>("reported");

    QTest::newRow("first digit") << 8 << 0.5 << 0.5 << 0 << 0;
    QTest::newRow("third digit of second word") << 8 << 7.5 << 0.5 << 6 << 1;
    QTest::newRow("gap after second word") << 8 << 9.5 << 0.5 << 8 << 2;
    QTest::newRow("gap after first word") << 8 << 4.5 << 0.5 << 4 << 1;
    QTest::newRow("far right") << 8 << 60.0 << 0.5 << 15 << 3;
    QTest::newRow("far right of partial last line") << 10 << 60.0 << 2.5 << 39 << 9;
    QTest::newRow("below the last line") << 10 << 0.5 << 40.0 << 32 << 8;
    QTest::newRow("left of and above the margin") << 10 << -0.9 << -0.9 << 0 << 0;
    QTest::newRow("second line") << 10 << 16.5 << 1.5 << 29 << 7;
}

void TestHexEditor::mouseClicks()
{
    QFETCH(int, words);
    QFETCH(double, cell);
    QFETCH(double, row);
    QFETCH(int, digit);
    QFETCH(int, reported);

    std::vector<ushort> buf = patternWords(words);
    HexEditor ed;
    // The mode has to be set before the buffer, because setting it does not resize the editor;
    // setBuffer then does.
    ed.setAutoResizeMode(HexEditor::AutoResizeFull);
    ed.setBuffer(buf.data(), uint(buf.size()));
    const int w = cellWidth(ed.font());
    const int spacing = QFontMetrics(ed.font()).lineSpacing();
    const QPoint at(4 + int(cell * w), 4 + int(row * spacing));

    QSignalSpy clicks(&ed, &HexEditor::wordClick);
    QTest::mousePress(&ed, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.last().at(0).value<size_t>(), size_t(reported));
    // x is the left edge of the word, y the bottom of its line.
    const int line = reported / 4;
    // The position belongs to the word, not to the digit clicked. Word 7 is the fourth word of the
    // second line, so x is 4 + 15 * w and y is 4 + 2 * spacing.
    QCOMPARE(clicks.last().at(1).toInt(), 4 + 5 * w * (reported % 4));
    QCOMPARE(clicks.last().at(2).toInt(), 4 + (line + 1) * spacing);
    QCOMPARE(probeCursor(ed, buf), digit);
}

void TestHexEditor::otherMouseButtonsAreLeftToTheParent()
{
    std::vector<ushort> buf = patternWords(8);
    HexEditor ed;
    ed.setBuffer(buf.data(), uint(buf.size()));
    QSignalSpy clicks(&ed, &HexEditor::wordClick);
    // The event starts out accepted, so the check below shows that the editor ignored it on
    // purpose. An ignored press is what lets Qt offer it to a parent widget.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 20), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&ed, &press);
    QVERIFY(!press.isAccepted());
    QCOMPARE(clicks.count(), 0);
}

void TestHexEditor::emptyBufferKeepsCursorInPlace()
{
    // Two forms of an empty buffer must behave alike: a null pointer with a count of 5, and a
    // valid pointer with a count of 0.
    for (bool nullPointer : {true, false}) {
        ushort dummy = 0x1111;
        HexEditor ed;
        ed.setAutoResizeMode(HexEditor::AutoResizeFull);
        ed.setBuffer(nullPointer ? nullptr : &dummy, nullPointer ? 5u : 0u);
        // The spies come after setBuffer, which reports the cleared flag itself and would spoil
        // the zero counts below.
        QSignalSpy clicks(&ed, &HexEditor::wordClick);
        QSignalSpy modified(&ed, &HexEditor::isModifiedChanged);

        // Right and Down many times: with no digit to stand on, the cursor
        // must stay at the head instead of wandering off.
        const QByteArray out = captureStdout([&] {
            for (int i = 0; i < 40; ++i)
                pressKey(&ed, Qt::Key_Right);
            for (int i = 0; i < 3; ++i)
                pressKey(&ed, Qt::Key_Down);
            QTest::mousePress(&ed, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        });
        // (The test framework's own log lines land in the same stream.)
        QList<QByteArray> lines;
        for (const QByteArray &l : out.split('\n'))
            if (l.startsWith("DEBUG: returning from HexEditor::signalAboutCursorPos"))
                lines << l;
        // 40 times Right, 3 times Down and one mouse press each print one line, 44 in all. The
        // test reads the wording of that debug output, so changing it in the editor breaks this
        // check.
        QCOMPARE(lines.size(), 44);
        // Index 0 in each line shows that the cursor was still at the head after each of the
        // moves.
        for (const QByteArray &l : lines)
            QVERIFY2(l.contains("(word_idx(0) > buf_.size("), l.constData());

        pressKey(&ed, Qt::Key_7, Qt::NoModifier, "7");
        pressKey(&ed, Qt::Key_Delete, Qt::NoModifier, "\x7f");
        QCOMPARE(dummy, ushort(0x1111));
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(modified.count(), 0);
        QVERIFY(!ed.isModified());
        // With no lines left, the height is just the margins, 4 pixels above and 4 below.
        QCOMPARE(ed.height(), 8);

        // A buffer attached afterwards starts at its head.
        std::vector<ushort> buf = patternWords(4);
        ed.setBuffer(buf.data(), uint(buf.size()));
        QCOMPARE(probeCursor(ed, buf), 0);
    }
}

void TestHexEditor::lastClickedWord()
{
    std::vector<ushort> buf = patternWords(12);
    HexEditor ed;
    // Numbers count from 1, and an editor without a buffer already answers 1.
    QCOMPARE(ed.lastClickedWordNR(), 1u);
    ed.setBuffer(buf.data(), uint(buf.size()));
    QCOMPARE(ed.lastClickedWordNR(), 1u);
    // 22 steps end on the third digit of the word with index 5, which is number 6. The cursor keys
    // move this number just as a click does.
    moveRight(ed, 5 * 4 + 2); // word 5
    QCOMPARE(ed.lastClickedWordNR(), 6u);
    ed.setCursorAtHead();
    QCOMPARE(ed.lastClickedWordNR(), 1u);
    moveRight(ed, 11 * 4);
    QCOMPARE(ed.lastClickedWordNR(), 12u);
    ed.setBuffer(buf.data(), uint(buf.size()));
    QCOMPARE(ed.lastClickedWordNR(), 1u);
}

// The line count is the number of words divided by four, rounded up: 10 words need 3 lines, 100
// need 25. AutoResizeNone stays at 8 lines whatever the buffer, and AutoResizeLimited follows the
// buffer up to 8.
void TestHexEditor::sizingModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("lines");

    QTest::newRow("none, 10 words") << int(HexEditor::AutoResizeNone) << 10 << 8;
    QTest::newRow("none, 100 words") << int(HexEditor::AutoResizeNone) << 100 << 8;
    QTest::newRow("full, 10 words") << int(HexEditor::AutoResizeFull) << 10 << 3;
    QTest::newRow("full, 100 words") << int(HexEditor::AutoResizeFull) << 100 << 25;
    QTest::newRow("full, empty") << int(HexEditor::AutoResizeFull) << 0 << 0;
    QTest::newRow("limited, 10 words") << int(HexEditor::AutoResizeLimited) << 10 << 3;
    QTest::newRow("limited, 100 words") << int(HexEditor::AutoResizeLimited) << 100 << 8;
    QTest::newRow("limited, 1 word") << int(HexEditor::AutoResizeLimited) << 1 << 1;
}

void TestHexEditor::sizingModes()
{
    QFETCH(int, mode);
    QFETCH(int, words);
    QFETCH(int, lines);

    std::vector<ushort> buf = patternWords(words);
    HexEditor ed;
    const int spacing = QFontMetrics(ed.font()).lineSpacing();
    // A line is 19 cells wide: four words of 4 digits with 3 gaps between them. The width is the
    // same in the three modes; only the height depends on the buffer.
    const QSize initial(19 * cellWidth(ed.font()) + 13, 8 * spacing + 8);
    QCOMPARE(ed.size(), initial);
    QCOMPARE(ed.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    ed.setAutoResizeMode(HexEditor::AutoResizeMode_t(mode));
    QCOMPARE(int(ed.AutoResizeMode()), mode);
    QCOMPARE(ed.size(), initial); // storing the mode does not resize

    ed.setBuffer(words ? buf.data() : nullptr, uint(words));
    const QSize expected(initial.width(), lines * spacing + 8);
    // Both hints are equal, so a layout has no room to squeeze the editor below its text.
    QCOMPARE(ed.sizeHint(), expected);
    QCOMPARE(ed.minimumSizeHint(), expected);
    QCOMPARE(ed.size(), mode == HexEditor::AutoResizeNone ? initial : expected);
}

void TestHexEditor::fontChangeResizes()
{
    std::vector<ushort> buf = patternWords(10);
    HexEditor ed;
    ed.setAutoResizeMode(HexEditor::AutoResizeFull);
    ed.setBuffer(buf.data(), uint(buf.size()));
    QFont big = ed.font();
    big.setPointSize(big.pointSize() * 3);
    // The font changes while a buffer is attached, so the editor must measure its cells again and
    // resize without another setBuffer. Ten words still need three lines.
    ed.setFont(big);
    const QSize expected(19 * cellWidth(big) + 13, 3 * QFontMetrics(big).lineSpacing() + 8);
    QCOMPARE(ed.size(), expected);
    QVERIFY(ed.width() > 0 && ed.height() > 30);
}

void TestHexEditor::paintsCursorDotAndColours()
{
    // The words are all equal, so they leave the same glyph shapes and differ only in colour.
    std::vector<ushort> buf(10, ushort(0x8888));
    HexEditor ed;
    QFont f = ed.font();
    f.setPointSize(16);
    ed.setFont(f);
    ed.setAutoResizeMode(HexEditor::AutoResizeFull);
    ed.setBuffer(buf.data(), uint(buf.size()));
    const int w = cellWidth(f);
    const int spacing = QFontMetrics(f).lineSpacing();
    const QColor cursorColour(0, 170, 0);
    ed.setCursorColor(cursorColour);
    QCOMPARE(ed.cursorColor(), cursorColour);

    // Colour of the pixels that glyphs leave in a word's cells.
    auto wordColours = [&](const QImage &img, int word) {
        // Smoothed glyph edges mix text and background colours, so a word shows many colours. The
        // checks therefore ask whether the pure colour is among them. The gap after the word is
        // not scanned.
        QSet<QRgb> seen;
        const int x0 = 4 + w * (5 * (word % 4));
        const int y0 = 4 + spacing * (word / 4);
        for (int y = y0; y < y0 + spacing; ++y)
            for (int x = x0; x < x0 + 4 * w; ++x)
                seen.insert(img.pixel(x, y) & 0xFFFFFF);
        return seen;
    };
    const QRgb blue = QColor(Qt::blue).rgb() & 0xFFFFFF;
    const QRgb red = QColor(Qt::red).rgb() & 0xFFFFFF;
    const QRgb magenta = QColor(Qt::magenta).rgb() & 0xFFFFFF;
    const QRgb white = 0xFFFFFF;

    // Cursor block at the head, no dot.
    QImage img = ed.grab().toImage();
    img.save("hexeditor_fresh.png");
    // The top left pixel of a cell is free of glyph strokes, so it shows either the cursor block
    // or the background.
    QCOMPARE(img.pixelColor(4, 4), cursorColour);
    QCOMPARE(img.pixel(ed.width() - 4, 4) & 0xFFFFFF, white);
    QVERIFY(wordColours(img, 1).contains(blue));

    // An edit moves the cursor and shows the red dot.
    pressKey(&ed, Qt::Key_A, Qt::NoModifier, "a");
    img = ed.grab().toImage();
    img.save("hexeditor_modified.png");
    QCOMPARE(img.pixel(ed.width() - 4, 4) & 0xFFFFFF, red);
    // The typed digit moved the cursor one cell to the right, and the head cell is background
    // again.
    QCOMPARE(img.pixelColor(4 + w, 4), cursorColour);
    QCOMPARE(img.pixel(4, 4) & 0xFFFFFF, white);

    // Word colours: a coloured word keeps its colour across setTextColor;
    // the new default reaches the words at the next setBuffer.
    ed.selectWordWithColor(1, Qt::red);
    ed.setTextColor(Qt::magenta);
    QCOMPARE(ed.textColor(), QColor(Qt::magenta));
    img = ed.grab().toImage();
    img.save("hexeditor_colours.png");
    QVERIFY(wordColours(img, 1).contains(red));
    QVERIFY(!wordColours(img, 1).contains(blue));
    // Colours are stored per word: word 2 keeps the blue it got when the buffer was attached,
    // although the default is now magenta.
    QVERIFY(wordColours(img, 2).contains(blue));
    QVERIFY(!wordColours(img, 2).contains(magenta));
    // Gives the word the current default, so magenta arrives here without a new buffer.
    ed.setDefaultColorForWord(2);
    img = ed.grab().toImage();
    QVERIFY(wordColours(img, 2).contains(magenta));
    ed.setBuffer(buf.data(), uint(buf.size()));
    img = ed.grab().toImage();
    // Attaching a buffer resets the words to the default colour, including word 1, which had been
    // coloured by hand.
    QVERIFY(wordColours(img, 1).contains(magenta));
    QVERIFY(!wordColours(img, 1).contains(red));

    // Read-only hides the cursor.
    ed.setReadonly(true);
    img = ed.grab().toImage();
    QCOMPARE(img.pixel(4, 4) & 0xFFFFFF, white);

    // An empty buffer paints nothing but the background.
    ed.setReadonly(false);
    ed.setBuffer(nullptr, 0);
    ed.resize(200, 60);
    // The empty buffer has shrunk the editor to its margins, so a fixed size gives the scan below
    // an area to look at. Read-only is off again, which makes the missing cursor a result of the
    // empty buffer.
    ed.setFixedSize(200, 60);
    img = ed.grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save("hexeditor_empty.png");
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QCOMPARE(img.pixel(x, y) & 0xFFFFFF, white);
}

void TestHexEditor::colourIndexesOutOfRangeAreIgnored()
{
    std::vector<ushort> buf = patternWords(3);
    HexEditor ed;
    ed.setBuffer(buf.data(), uint(buf.size()));
    // With three words, 3 is the first index past the end. 0xFFFFFFFF is the largest 32-bit index,
    // where adding 1 would wrap to 0 and could slip through a careless range check.
    ed.selectWordWithColor(3, Qt::red);
    ed.selectWordWithColor(0xFFFFFFFFu, Qt::red);
    ed.setDefaultColorForWord(100);
    ed.setBuffer(nullptr, 0);
    // In an empty buffer even index 0 is out of range.
    ed.selectWordWithColor(0, Qt::red);
    ed.setDefaultColorForWord(0);
    // Grabbing forces a paint after the refused calls, so the drawing code runs once over the
    // state they left.
    QVERIFY(!ed.grab().isNull());
}

// Creates the QApplication and runs the slots of the class. The moc output included below belongs
// to the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestHexEditor)
#include "test_hexeditor.moc"
