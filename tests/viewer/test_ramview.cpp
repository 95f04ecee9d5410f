// The memory page against the simulated module through the real driver
// library: the fresh page, paging by buttons, keys and wheel, jumps by
// address and region, writing a cell, refreshes that only read, failed
// reads, and the two editor faults (a refresh overwriting the typing, a
// change of base writing the typed value elsewhere).
#include "look_check.h"
#include "journal_access.h"
#include "kd4device.h"
#include "ramview.h"
#include "SmartyLineEdit32.h"

#include <libzor/karzor.h>

#include <QDir>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace viewertest;

namespace {

// The lookup goes by object name and returns null when no such child exists. The helpers below use
// the result unchecked, so renaming the table in the page crashes these tests instead of failing
// them.
QTableWidget *gridOf(RamView &view)
{
    return view.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}

SmartyLineEdit32 *addressFieldOf(RamView &view)
{
    return view.findChild<SmartyLineEdit32 *>(QStringLiteral("edAddress"));
}

QStringList rowHeaders(RamView &view)
{
    // Assumes that all eight header items have been set, because the table returns null for a
    // section without one.
    QStringList out;
    for (int i = 0; i < 8; ++i)
        out << gridOf(view)->verticalHeaderItem(i)->text();
    return out;
}

QStringList columnHeaders(RamView &view)
{
    QStringList out;
    for (int j = 0; j < 8; ++j)
        out << gridOf(view)->horizontalHeaderItem(j)->text();
    return out;
}

QString cell(RamView &view, int i, int j)
{
    return gridOf(view)->item(i, j)->text();
}

// The cell editor the grid has open, if any.
QLineEdit *openEditor(RamView &view)
{
    // The grid parents its cell editors to the viewport, so the search starts there. A closed
    // editor is hidden first and deleted later from the event loop, so it may still be found as a
    // child; the visibility test skips it.
    for (QLineEdit *e : gridOf(view)->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Opens the cell through the grid's own editing path, so the page's delegate creates the editor.
// Returns null if none opened, which the callers check before typing.
QLineEdit *startEditing(RamView &view, int i, int j)
{
    QTableWidget *grid = gridOf(view);
    grid->setCurrentCell(i, j);
    grid->editItem(grid->item(i, j));
    QLineEdit *editor = openEditor(view);
    if (editor) {
        editor->setFocus();
        // With the old word selected, the first typed digit replaces it all. Otherwise the typing
        // would mix with the digits already there.
        editor->selectAll();
    }
    return editor;
}

// A wheel event as the mouse gives it: it goes up from the widget under the
// mouse until one accepts it (a synthesized one would stop at the first).
void wheel(QWidget *target, QPoint angle)
{
    // The event is aimed at the middle of the target. Only the angle delta is filled in; the pixel
    // delta stays null, as with a plain notched mouse.
    const QPointF at(target->width() / 2, target->height() / 2);
    QWheelEvent event(at, QPointF(target->mapToGlobal(at.toPoint())), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // QApplication passes a wheel event up the parent chain only when it is marked spontaneous,
    // and this Qt Test helper class gives access to that flag.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot of the same name. All tests share one opened device, and simulated memory is
// reset only once, so words written by one test remain for the later ones. Each test therefore
// writes the words it relies on, or compares with a value read beforehand.
class TestRamView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshPage();
    void moves_data();
    void moves();
    void pageUpFromZeroWraps();
    void pageDownShiftsTheRows();
    void unalignedJump();
    void addressFieldNeedsAllDigits();
    void regionButtons_data();
    void regionButtons();
    void cellWritesItsWord();
    void unchangedCommitWritesNothing();
    void refreshOnlyReads();
    void failedReadsShowTheMark();
    void emptyDeviceShowsTheMark();
    void refreshLeavesTheTypingAlone();
    void changeOfBaseDropsTheEditor_data();
    void changeOfBaseDropsTheEditor();
    void commitOnMovingCurrentWritesOwnWord();
    void renderPage();

private:
    Kd4Device device_;
    // The simulator's side of the same module. Tests use it to plant and inspect words without
    // going through the driver calls that the page uses.
    std::shared_ptr<zorsim::Module> module_;
};

void TestRamView::initTestCase()
{
    // The simulated world is reset before the device is opened, so that the session belongs to the
    // fresh world. A failure in this slot makes Qt Test skip all the tests, so they can use
    // module_ without checking it.
    zorsim::resetWorld();
    QCOMPARE(device_.open(kResource), VI_SUCCESS);
    module_ = zorsim::module(kResource);
    QVERIFY(module_);
}

void TestRamView::init()
{
    // Runs before each test and each data row, so journal checks do not count accesses made by an
    // earlier one.
    zorsim::clearJournal();
}

void TestRamView::cleanup()
{
    // Runs even when a test has failed, so a planned fault that was never reached cannot hit the
    // next test.
    zorsim::clearFaults();
}

// Building the page must not touch the module: every cell holds the UNDEF placeholder and the
// journal stays empty until a refresh or a change of base. The headers fix the layout used
// throughout: cell (i, j) shows word base + 8 * i + j.
void TestRamView::freshPage()
{
    RamView view(&device_);
    QStringList rows, columns;
    for (const char *t :
         {"00400000", "00400008", "00400010", "00400018", "00400020", "00400028", "00400030", "00400038"})
        rows << t;
    for (const char *t :
         {"00400000", "00400001", "00400002", "00400003", "00400004", "00400005", "00400006", "00400007"})
        columns << t;
    QCOMPARE(view.address(), 0x400000u);
    QCOMPARE(rowHeaders(view), rows);
    QCOMPARE(columnHeaders(view), columns);
    QCOMPARE(addressFieldOf(view)->text(), QString("00400000"));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            QCOMPARE(cell(view, i, j), QString("UNDEF"));
    QVERIFY(memoryAccesses().empty());
    QCOMPARE(view.objectName(), QString("RamView"));
    QCOMPARE(gridOf(view)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(gridOf(view)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// One move from a start address: its kind ("key", "wheel", "button"), its
// argument, the base expected after it.
void TestRamView::moves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<uint>("from");
    QTest::addColumn<uint>("to");

    // A page step is 0x20 words, four of the eight rows, so half of the old page stays in view.
    QTest::newRow("Page Down") << "key"
                               << "down" << QPoint() << 0x400000u << 0x400020u;
    QTest::newRow("Page Up") << "key"
                             << "up" << QPoint() << 0x400020u << 0x400000u;
    QTest::newRow("PgDn button") << "button"
                                 << "btnPgDn" << QPoint() << 0x400000u << 0x400020u;
    // The base is not held inside the memory region: 0x400000 - 0x20 gives 0x3FFFE0.
    QTest::newRow("PgUp button") << "button"
                                 << "btnPgUp" << QPoint() << 0x400000u << 0x3FFFE0u;
    // Addresses wrap at 32 bits: 0xFFFFFFF0 + 0x20 is 0x100000010, which leaves 0x10.
    QTest::newRow("PgDn wraps at the top") << "button"
                                           << "btnPgDn" << QPoint() << 0xFFFFFFF0u << 0x10u;
    QTest::newRow("notch away") << "wheel"
                                << "" << QPoint(0, 120) << 0x480000u << 0x47FFE0u;
    QTest::newRow("notch towards") << "wheel"
                                   << "" << QPoint(0, -120) << 0x480000u << 0x480020u;
    // The dead zone around zero is not symmetric. Of the small deltas tried here, -4, -1 and 3 do
    // nothing, while 4 and -5 each move a page.
    QTest::newRow("wheel -4 none") << "wheel"
                                   << "" << QPoint(0, -4) << 0x480000u << 0x480000u;
    QTest::newRow("wheel -1 none") << "wheel"
                                   << "" << QPoint(0, -1) << 0x480000u << 0x480000u;
    QTest::newRow("wheel 3 none") << "wheel"
                                  << "" << QPoint(0, 3) << 0x480000u << 0x480000u;
    QTest::newRow("wheel 4 a page") << "wheel"
                                    << "" << QPoint(0, 4) << 0x480000u << 0x47FFE0u;
    QTest::newRow("wheel -5 a page") << "wheel"
                                     << "" << QPoint(0, -5) << 0x480000u << 0x480020u;
    // 960 is eight notches of 120 in one event, yet the page moves one step: the size of the delta
    // does not multiply the move.
    QTest::newRow("wheel 960 one page") << "wheel"
                                        << "" << QPoint(0, 960) << 0x480000u << 0x47FFE0u;
    QTest::newRow("horizontal only none") << "wheel"
                                          << "" << QPoint(120, 0) << 0x480000u << 0x480000u;
    // Sent to the table's viewport instead of the page, so it passes only if the table lets the
    // event through to the page.
    QTest::newRow("wheel over the grid") << "gridwheel"
                                         << "" << QPoint(0, -120) << 0x480000u << 0x480020u;
}

void TestRamView::moves()
{
    QFETCH(QString, kind);
    QFETCH(QString, what);
    QFETCH(QPoint, angle);
    QFETCH(uint, from);
    QFETCH(uint, to);

    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    // Keyboard input depends on an active window, so the test waits for activation and not just
    // for showing.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setBase(from);
    // setBase reads a page itself. Clearing the journal after it leaves only the reads caused by
    // the move.
    zorsim::clearJournal();

    // The key goes to the parent window, while key events travel from child to parent. The row
    // passes only if the page receives Page Up and Page Down without being the target or having
    // the focus.
    if (kind == "key")
        QTest::keyClick(&window, what == "down" ? Qt::Key_PageDown : Qt::Key_PageUp);
    else if (kind == "button")
        QTest::mouseClick(view->findChild<QPushButton *>(what), Qt::LeftButton);
    else if (kind == "wheel")
        wheel(view, angle);
    else
        wheel(gridOf(*view)->viewport(), angle);

    QCOMPARE(view->address(), to);
    QCOMPARE(rowHeaders(*view).at(0), QStringLiteral("%1").arg(to, 8, 16, QLatin1Char('0')).toUpper());
    // A move reads the new page at once; no move reads nothing.
    QCOMPARE(memoryReads().size(), size_t(from == to ? 0 : 64));
}

void TestRamView::pageUpFromZeroWraps()
{
    RamView view(&device_);
    view.setBase(0);
    zorsim::clearJournal();
    // 0 - 0x20 wraps to 0xFFFFFFE0. Row 4 starts 32 words further on, at address 0, so the page
    // spans the end of the address space.
    view.PgUp();
    QCOMPARE(view.address(), 0xFFFFFFE0u);
    QCOMPARE(rowHeaders(view), QStringList({"FFFFFFE0", "FFFFFFE8", "FFFFFFF0", "FFFFFFF8", "00000000", "00000008",
                                            "00000010", "00000018"}));
    QCOMPARE(columnHeaders(view), QStringList({"FFFFFFE0", "FFFFFFE1", "FFFFFFE2", "FFFFFFE3", "FFFFFFE4", "FFFFFFE5",
                                               "FFFFFFE6", "FFFFFFE7"}));
    // The lower four rows are words 0 to 31.
    std::vector<uint32_t> expected;
    // The loop must test with != because the counter itself wraps: with <, 0xFFFFFFE0 is already
    // above 0x20 and the list would stay empty. It yields 64 addresses in the order the page must
    // read them, row by row.
    for (uint32_t a = 0xFFFFFFE0u; a != 0x20u; ++a)
        expected.push_back(a);
    QCOMPARE(memoryReads(), expected);
    QCOMPARE(cell(view, 4, 0), QString("00000000"));
}

void TestRamView::pageDownShiftsTheRows()
{
    // 0x60 words cover both pages: the first shows offsets 0 to 0x3F, the second 0x20 to 0x5F.
    for (uint32_t k = 0; k < 0x60; ++k)
        module_->writeMemory(0x400000 + k, 0xC0DE0000u + k);
    RamView view(&device_);
    // Needed because a new page has read nothing yet; PgDn below reads by itself.
    view.refresh();
    QCOMPARE(cell(view, 4, 0), QString("C0DE0020"));
    view.PgDn();
    QCOMPARE(cell(view, 0, 0), QString("C0DE0020"));
    QCOMPARE(cell(view, 7, 7), QString("C0DE005F"));
    QCOMPARE(rowHeaders(view).at(0), QString("00400020"));
    QCOMPARE(rowHeaders(view).at(7), QString("00400058"));
}

void TestRamView::unalignedJump()
{
    // The page from offset 3 ends at 3 + 63 = 0x42, so 0x48 words are enough to fill it.
    for (uint32_t k = 0; k < 0x48; ++k)
        module_->writeMemory(0x400000 + k, 0xBEEF0000u + k);
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SmartyLineEdit32 *field = addressFieldOf(*view);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "00400003");
    // Red marks typing not yet accepted; Return accepts it and turns the text blue.
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::red));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::blue));
    QCOMPARE(view->address(), 0x400003u);
    // The base is taken as typed, not rounded down to a row of eight: the second row starts at
    // 0x400003 + 8 = 0x40000B.
    QCOMPARE(rowHeaders(*view).mid(0, 3), QStringList({"00400003", "0040000B", "00400013"}));
    QCOMPARE(columnHeaders(*view).at(7), QString("0040000A"));
    QCOMPARE(cell(*view, 0, 0), QString("BEEF0003"));
    QCOMPARE(cell(*view, 7, 7), QString("BEEF0042"));
}

void TestRamView::addressFieldNeedsAllDigits()
{
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SmartyLineEdit32 *field = addressFieldOf(*view);
    field->setFocus();
    field->selectAll();
    // Two digits of eight. Return must neither jump to 0x60 nor accept the text, so the field
    // stays red.
    QTest::keyClicks(field, "60");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(view->address(), 0x400000u);
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::red));

    // Paging while the field is being edited leaves the typing there.
    view->PgDn();
    QCOMPARE(view->address(), 0x400020u);
    QCOMPARE(rowHeaders(*view).at(0), QString("00400020"));
    QCOMPARE(field->text(), QString("60"));

    // Escape: no jump, the text stays (blue) until the next change of base.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(view->address(), 0x400020u);
    QCOMPARE(field->text(), QString("60"));
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::blue));
    // After Escape the field is no longer being edited, so this change of base overwrites the
    // leftover text: 0x400020 + 0x20 = 0x400040.
    view->PgDn();
    QCOMPARE(field->text(), QString("00400040"));
}

// The name is the button's object name, the text its caption. RAM and BC_DATA share an address, as
// do IRAM and IMT_DATA, so a button cannot be identified by its address alone.
void TestRamView::regionButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("address");
    QTest::newRow("RAM") << "RAM"
                         << "RAM" << 0x400000u;
    QTest::newRow("BC_DATA") << "BC_DATA"
                             << "BC DATA" << 0x400000u;
    QTest::newRow("RT_SW") << "RT_SW"
                           << "RT SW" << 0x480000u;
    QTest::newRow("RT_SW_MC") << "RT_SW_MC"
                              << "RT SW MC" << 0x482000u;
    QTest::newRow("RT_DATA") << "RT_DATA"
                             << "RT DATA" << 0x486000u;
    QTest::newRow("MT_DATA") << "MT_DATA"
                             << "MT DATA" << 0x500000u;
    QTest::newRow("IRAM") << "IRAM"
                          << "IRAM" << 0x600000u;
    QTest::newRow("IMT_DATA") << "IMT_DATA"
                              << "IMT DATA" << 0x600000u;
    QTest::newRow("IBC_DATA") << "IBC_DATA"
                              << "IBC DATA" << 0x608000u;
    QTest::newRow("IRT_DATA") << "IRT_DATA"
                              << "IRT DATA" << 0x60C000u;
}

void TestRamView::regionButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(uint, address);
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Starts away from every region. From the default base of 0x400000, the RAM and BC_DATA
    // buttons would pass even if they did nothing.
    view->setBase(0x12345);
    auto *button = view->findChild<QPushButton *>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), text);
    // The tooltip is the address as eight upper-case digits, 0x60C000 giving 0060C000. The address
    // field must show the same form after the jump, so the tooltip serves as its expected value
    // below.
    QCOMPARE(button->toolTip(), QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper());
    QCOMPARE(button->maximumWidth(), 75);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(view->address(), address);
    QCOMPARE(addressFieldOf(*view)->text(), button->toolTip());
}

void TestRamView::cellWritesItsWord()
{
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setBase(0x480000);
    zorsim::clearJournal();

    // Cell (2, 5) is word 2 * 8 + 5 = 21 of the page, here 0x480000 + 0x15 = 0x480015. Later tests
    // use the same cell.
    QLineEdit *editor = startEditing(*view, 2, 5);
    QVERIFY(editor);
    // H in the mask requires a hexadecimal digit in each of the eight places, and the underscore
    // marks an empty one.
    QCOMPARE(editor->inputMask(), QString("HHHHHHHH;_"));
    QCOMPARE(editor->palette().color(QPalette::Text), QColor(Qt::red));
    QTest::keyClicks(editor, "0000abcd");
    QTest::keyClick(editor, Qt::Key_Return);

    // The grid commits the editor from a queued call.
    QTRY_VERIFY(!openEditor(*view));
    // Compares the whole list of writes, so a second write, or one to a neighbouring word, fails
    // too.
    QCOMPARE(memoryWrites(), std::vector<MemoryAccess>({{true, 0x480015u, 0xABCDu}}));
    ViUInt32 back = 0;
    // Reads back through the driver, then refreshes the page, so the cell's text comes from the
    // module and not from the typing.
    QCOMPARE(device_.readRam(0x480015, &back), VI_SUCCESS);
    QCOMPARE(back, 0xABCDu);
    view->refresh();
    QCOMPARE(cell(*view, 2, 5), QString("0000ABCD"));
}

void TestRamView::unchangedCommitWritesNothing()
{
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Planted before setBase so that the page has read this word, and the editor opens on it.
    module_->writeMemory(0x480015, 0x1553);
    view->setBase(0x480000);
    zorsim::clearJournal();
    QLineEdit *editor = startEditing(*view, 2, 5);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!openEditor(*view));
    QVERIFY(memoryWrites().empty());
}

void TestRamView::refreshOnlyReads()
{
    // The first pattern is on the page before the second is planted, so the refresh has to change
    // the text of every cell. If the page took its own cell updates for edits, they would show up
    // in the journal as writes.
    for (uint32_t k = 0; k < 64; ++k)
        module_->writeMemory(0x482000 + k, 0x5A5A0000u | k);
    RamView view(&device_);
    view.setBase(0x482000);
    for (uint32_t k = 0; k < 64; ++k)
        module_->writeMemory(0x482000 + k, 0xA5A50000u | k); // every cell changes
    zorsim::clearJournal();
    view.refresh();
    QVERIFY(memoryWrites().empty());
    std::vector<uint32_t> expected;
    for (uint32_t k = 0; k < 64; ++k)
        expected.push_back(0x482000 + k);
    QCOMPARE(memoryReads(), expected);
    QCOMPARE(cell(view, 0, 0), QString("A5A50000"));
    QCOMPARE(cell(view, 7, 7), QString("A5A5003F"));
}

// A word read takes three carrier reads (mez_cmd for the strobe, then the
// two data halves); failing the low data half of word k fails its read.
void TestRamView::failedReadsShowTheMark()
{
    for (uint32_t k = 0; k < 64; ++k)
        module_->writeMemory(0x486000 + k, 0x11110000u + k);
    RamView view(&device_);
    view.setBase(0x486000);
    // Carrier reads are counted from zero. Words 0 to 2 use reads 0 to 8 and word 3 uses 9 to 11,
    // so its low half is read 3 * 3 + 2 = 11. The faults are set after setBase, whose own reads
    // would otherwise use them up.
    zorsim::failCall("karbase_m_in16", 3 * 3 + 2, VI_ERROR_TMO);
    zorsim::failCall("karbase_m_in16", 3 * 60 + 2, VI_ERROR_SYSTEM_ERROR);
    view.refresh();
    for (int k = 0; k < 64; ++k) {
        // Word 60 comes long after word 3, so the cells between them show that one failed read
        // does not end the refresh. No zero padding is needed, as these values always have eight
        // digits.
        const QString expected = k == 3 || k == 60 ? QString("XXXXXXXX")
                                                   : QStringLiteral("%1").arg(0x11110000u + k, 8, 16).toUpper();
        QCOMPARE(cell(view, k / 8, k % 8), expected);
    }
    // The next refresh shows the words again.
    view.refresh();
    QCOMPARE(cell(view, 0, 3), QString("11110003"));
}

void TestRamView::emptyDeviceShowsTheMark()
{
    // This device was never opened. The refresh must still finish and mark each cell, replacing
    // the initial UNDEF.
    Kd4Device empty;
    RamView view(&empty);
    view.refresh();
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            QCOMPARE(cell(view, i, j), QString("XXXXXXXX"));
}

// Live memory: the word under the editor changes while the operator types.
void TestRamView::refreshLeavesTheTypingAlone()
{
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setBase(0x500000);
    QLineEdit *editor = startEditing(*view, 2, 5);
    QVERIFY(editor);
    QTest::keyClicks(editor, "1234");

    // One write lands under the open editor and one in the cell beside it, so a single refresh
    // shows both sides: the edited cell is left alone and its neighbour is updated.
    QCOMPARE(device_.writeRam(0x500015, 0x77777777), VI_SUCCESS);
    QCOMPARE(device_.writeRam(0x500016, 0x66666666), VI_SUCCESS);
    view->refresh();
    // Must be the same editor object, not a new one opened with the same text.
    QCOMPARE(openEditor(*view), editor);
    QCOMPARE(editor->text(), QString("1234"));
    QCOMPARE(cell(*view, 2, 6), QString("66666666")); // the other cells do refresh

    // Drops the two writes made above, so the journal holds only the commit.
    zorsim::clearJournal();
    // The typing resumes where it stopped, so 1234 and 5678 make one word. A refresh that moved
    // the cursor or restored a selection would spoil it.
    QTest::keyClicks(editor, "5678");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!openEditor(*view));
    QCOMPARE(memoryWrites(), std::vector<MemoryAccess>({{true, 0x500015u, 0x12345678u}}));
    QCOMPARE(module_->readMemory(0x500015), 0x12345678u);
    QCOMPARE(cell(*view, 2, 5), QString("12345678"));
}

void TestRamView::changeOfBaseDropsTheEditor_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<uint>("to");
    // All rows start from 0x480000, so the two downward steps end at 0x480020 and the upward one
    // at 0x47FFE0.
    QTest::newRow("Page Down key") << "key" << 0x480020u;
    QTest::newRow("PgUp()") << "pgup" << 0x47FFE0u;
    QTest::newRow("wheel") << "wheel" << 0x480020u;
    QTest::newRow("region button") << "region" << 0x60C000u;
    QTest::newRow("address field") << "field" << 0x600000u;
}

void TestRamView::changeOfBaseDropsTheEditor()
{
    QFETCH(QString, how);
    QFETCH(uint, to);
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setBase(0x480000);
    // Word 21 of the new page is the one that comes under cell (2, 5) after the move, for example
    // 0x60C015 for the region row. Its value is kept because earlier tests may have written there.
    const uint32_t before = module_->readMemory(to + 21);
    zorsim::clearJournal();

    QLineEdit *editor = startEditing(*view, 2, 5);
    QVERIFY(editor);
    QTest::keyClicks(editor, "deadbeef");
    // The ways of moving differ in where they enter: the key goes to the editor itself, the wheel
    // to the grid's viewport. click() and the emitted signal change the base without moving the
    // keyboard focus, since losing focus would end the edit by another route.
    if (how == "key")
        QTest::keyClick(editor, Qt::Key_PageDown);
    else if (how == "pgup")
        view->PgUp();
    else if (how == "wheel")
        wheel(gridOf(*view)->viewport(), QPoint(0, -120));
    else if (how == "region")
        view->findChild<QPushButton *>("IRT_DATA")->click();
    else
        emit addressFieldOf(*view)->update_value32(0, 0x600000);

    QCOMPARE(view->address(), to);
    // Were the editor still open, Return would write the typed value to the
    // word now under its cell.
    // The grid commits an editor from a queued call: wait until it has.
    if (QLineEdit *still = openEditor(*view)) {
        QTest::keyClick(still, Qt::Key_Return);
        QTRY_VERIFY(!openEditor(*view));
    }
    // Lets a commit that is still queued run before the journal is checked.
    QCoreApplication::processEvents();
    // The typed value must reach no word at all, neither the one the editor was opened on nor the
    // one now in its place.
    QCOMPARE(memoryWrites(), std::vector<MemoryAccess>());
    QCOMPARE(module_->readMemory(to + 21), before);
    QVERIFY(!openEditor(*view));
    QVERIFY(cell(*view, 2, 5) != QString("DEADBEEF"));
}

// An editor committed because the grid's current cell moved away writes
// its own text to its own word, not the text of the new current cell.
void TestRamView::commitOnMovingCurrentWritesOwnWord()
{
    QWidget window;
    auto *view = new RamView(&device_, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Planted in cell (0, 0), which becomes current below. Had the commit taken its text or
    // address from the current cell, the write would show this value or address 0x482000.
    module_->writeMemory(0x482000, 0x0BADF00D);
    view->setBase(0x482000);
    zorsim::clearJournal();
    QLineEdit *editor = startEditing(*view, 2, 5);
    QVERIFY(editor);
    QTest::keyClicks(editor, "00C0FFEE");
    gridOf(*view)->setCurrentCell(0, 0);
    // Checked without waiting: the write must be done by the time setCurrentCell returns. The
    // address is 0x482000 + 21 = 0x482015.
    QCOMPARE(memoryWrites(), std::vector<MemoryAccess>({{true, 0x482015u, 0x00C0FFEEu}}));
}

void TestRamView::renderPage()
{
    // Multiples of 9 fall on the diagonal, since word 9 is cell (1, 1) and word 63 is cell (7, 7).
    // The other words repeat their index in both halves, word 10 being 000A000A.
    for (uint32_t k = 0; k < 64; ++k)
        module_->writeMemory(0x486000 + k, k % 9 == 0 ? 0xDBD8D0BEu : 0x00010001u * k);
    QWidget window;
    auto *box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    auto *view = new RamView(&device_, &window);
    box->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setBase(0x486000);
    // Fails words 10 and 45, so the picture also has the error mark in cells (1, 2) and (5, 5).
    zorsim::failCall("karbase_m_in16", 3 * 10 + 2, VI_ERROR_TMO);
    zorsim::failCall("karbase_m_in16", 3 * 45 + 2, VI_ERROR_TMO);
    view->refresh();
    SmartyLineEdit32 *field = addressFieldOf(*view);
    field->setFocus();
    field->selectAll();
    // Six digits of eight, so the picture catches the address field in the middle of an edit.
    QTest::keyClicks(field, "0060C0");
    QCoreApplication::processEvents();
    QVERIFY(zor::test::saveRender(&window, "viewer_ram_page", true));

    // Every column and row lies whole inside the grid, and eight digits fit
    // a cell and a header section.
    QTableWidget *grid = gridOf(*view);
    // Both scroll bars are switched off, so a column or row outside the viewport could not be
    // scrolled into view by them.
    QCOMPARE(grid->columnViewportPosition(7) + grid->columnWidth(7) <= grid->viewport()->width(), true);
    QCOMPARE(grid->rowViewportPosition(7) + grid->rowHeight(7) <= grid->viewport()->height(), true);
    // The cell delegate keeps the focus frame's margin and one pixel each side.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            QTableWidgetItem *item = grid->item(i, j);
            const qreal need = QFontMetricsF(item->font(), grid->viewport()).horizontalAdvance(item->text());
            // The margin counts on both sides of the text, and one pixel of the column goes to the
            // grid line.
            QVERIFY2(need + 2 * margin <= grid->columnWidth(j) - 1, qPrintable(item->text()));
        }
        const qreal header = QFontMetricsF(grid->font(), grid).horizontalAdvance(rowHeaders(*view).at(i));
        QVERIFY2(header <= grid->verticalHeader()->width(), qPrintable(QString::number(header)));
    }
    // Every button shows its whole text.
    for (QPushButton *b : view->findChildren<QPushButton *>()) {
        const int need = b->fontMetrics().horizontalAdvance(b->text())
                         + 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        QVERIFY2(need <= b->width(), qPrintable(b->objectName()));
    }
    // Six pixels are allowed for the field's frame and inner margins around eight digits.
    const int fieldDigits = field->fontMetrics().horizontalAdvance(QStringLiteral("DDDDDDDD"));
    QVERIFY2(fieldDigits + 6 <= field->width(), qPrintable(QString::number(field->width())));
    // The page shows the whole grid and the three button rows.
    QVERIFY(view->rect().contains(grid->geometry()));
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestRamView)
#include "test_ramview.moc"
