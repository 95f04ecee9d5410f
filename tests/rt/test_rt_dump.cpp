// The terminal dump: its file name, sections and rows from the memory
// manager's copy of module memory, ranges cut at the end of the copy, a
// folder that cannot take the file, a named pipe in the file's place; and
// the dialog that asks for the range.
#include "devicesession.h"
#include "dlgdumprange.h"
#include "fifo_watchdog.h"
#include "modal_answerer.h"
#include "rt_rig.h"
#include "SDWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>

using namespace rt_test;
using zor::device::RtConfig;

namespace {

// A new QDir on each call reads the folder afresh, so a dump just written is seen. QDir::Files
// leaves out named pipes, which Qt counts as system entries; pipeInPlaceOfTheFile() relies on
// this.
QStringList dumpFiles()
{
    return QDir::current().entryList({QStringLiteral("zordump*")}, QDir::Files, QDir::Name);
}

// Splitting keeps empty parts: a file that ends in a newline yields one more, empty, string at the
// end, and the expected lists count it. A file that cannot be opened gives an empty list.
QStringList readLines(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

// dump() names its file relative to the current folder, so every test runs inside folder_, where
// dumpFiles() looks for the result. Qt Test calls init() and cleanup() around each test and each
// data row, while folder_ lives as long as the test object.
class TestRtDump : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void terminalDump();
    void terminalDumpWithOwnSubaddress31Set();
    void rangeDump_data();
    void rangeDump();
    void rangeBeyondTheCopy();
    void startAboveEnd();
    void folderThatCannotTakeTheFile();
    // Qt Test runs the slots in the order declared here. The pipes made by this test stay in
    // folder_ under names of the coming minute, and init() does not remove them, so a range dump
    // run after it could meet one of them. Keep it below the tests that write range dumps.
    void pipeInPlaceOfTheFile();

    void dialogOpensForTheCurrentTerminal();
    void dialogShowsTheRangeWhenUnchecked();
    void dialogEdits();
    void dialogRegions();
    void dialogButtons();

private:
    QTemporaryDir folder_;
    // The folder the program was started in, as an absolute path, so that cleanup() can return to
    // it from anywhere.
    QString previous_;
};

// The old path is saved before the folder changes. Dumps left by the test before are removed
// because the tests expect exactly one file or none.
void TestRtDump::init()
{
    QVERIFY(folder_.isValid());
    previous_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_.path()));
    for (const QString &f : dumpFiles())
        QDir::current().remove(f);
    QVERIFY(openSession());
}

// Also brings the process back when folderThatCannotTakeTheFile() fails while its removed folder
// is still the current one.
void TestRtDump::cleanup()
{
    closeSession();
    QDir::setCurrent(previous_);
}

// Terminal 5 with two data blocks: four sections, each followed by an empty
// line; the name tells the terminal and the time.
void TestRtDump::terminalDump()
{
    RtConfig *rt = addTerminal(5);
    addResponse(rt->responsies, 5, true, 1, 0, 0x2801, 3, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555});
    // The rule accepts exactly 4 words. It takes one word of module memory, with the bit of the
    // accepted count cleared: ~(1 << 4) is the ffffffef found in the last section.
    addResponse(rt->responsies, 5, false, 2, 0, 0x2802, kMaskFlag | kCountFromCommand)->legal_table.set_value(1, 4);
    RtControl *control = createControl(rt);
    control->load();
    QVERIFY(control->is_loaded());
    QWidget window;
    // A shape other than the default arrow, so the check after the dump can tell the window's own
    // cursor from a plain reset.
    window.setCursor(Qt::IBeamCursor);
    control->setWindow(&window);
    zor::test::ModalAnswerer answerer;

    const QDateTime before = QDateTime::currentDateTime();
    // With false the file holds the sections of this terminal alone, although the range given
    // spans the whole region of the terminals, status words to data.
    control->dump(0x480000, 0x4FFFFF, false);
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(window.isEnabled());
    QCOMPARE(window.cursor().shape(), Qt::IBeamCursor);
    const QStringList files = dumpFiles();
    QCOMPARE(files.size(), 1);
    const QString name = files.at(0);
    QVERIFY2(QRegularExpression(QStringLiteral("^zordump-RT5-\\d{4}-\\d\\d-\\d\\dT\\d\\d_\\d\\d_\\d\\d\\.txt$"))
                 .match(name)
                 .hasMatch(),
             qPrintable(name));
    // "zordump-RT5-" is 12 characters and the time after it 19. The offset holds for a one-digit
    // terminal number only. The name has underscores where ISO time has colons, so they are put
    // back before parsing.
    const QDateTime stamp = QDateTime::fromString(name.mid(12, 19).replace(QLatin1Char('_'), QLatin1Char(':')),
                                                  Qt::ISODate);
    QVERIFY(stamp.isValid());
    QVERIFY(qAbs(stamp.secsTo(before)) <= 5);

    const QStringList lines = readLines(name);
    // Head, 32 rows and an empty line for each table; data blocks: 10 words
    // (two rows), 1 word (one row).
    QCOMPARE(lines.at(0), QStringLiteral("DUMP_RT5_SW[00480500:4805ff]"));
    // A terminal has 0x100 words in the table, so terminal 5 starts at 480000 + 5 * 100 (hex).
    // Each descriptor is four words, two to a row. One without a response carries 2c00: the
    // terminal number, 5 << 11 = 2800, with the message-error bit 0400.
    QCOMPARE(lines.at(1), QStringLiteral("00480500)  00080001 00012c00 00021000 00000000"
                                         " 00080001 00012c00 00021000 00000000"));
    // A descriptor's place is (subaddress * 2 + 1 if transmitting) * 4. Transmit subaddress 1
    // gives 3 * 4 = 0c, the second half of this row: status 2801, count 3, data at 486080.
    QCOMPARE(lines.at(2), QStringLiteral("00480508)  00080001 00012c00 00021000 00000000"
                                         " 00080001 00012801 00000003 00486080"));
    // Receive subaddress 2 gives 4 * 4 = 10 (hex), the first half of this row. Its last word,
    // 48608a, follows directly on the ten words of the first data block.
    QCOMPARE(lines.at(3), QStringLiteral("00480510)  00080001 00012802 0001003f 0048608a"
                                         " 00080001 00012c00 00021000 00000000"));
    // 100 (hex) words at 8 to a row make 32 rows, so the last one starts at 4805f8 and stands at
    // index 32, after the head at 0.
    QCOMPARE(lines.at(32), QStringLiteral("004805f8)  00080001 00012c00 00021000 00000000"
                                          " 00080001 00012c00 00021000 00000000"));
    QCOMPARE(lines.at(33), QString());
    QCOMPARE(lines.at(34), QStringLiteral("DUMP_RT5_MC00[00482500:4825ff]"));
    QCOMPARE(lines.at(35).left(10), QStringLiteral("00482500) "));
    QCOMPARE(lines.at(67), QString());
    // The mode-code section is as long as the first: head at 34, rows 35 to 66, empty line at 67.
    // There is no MC31 section, as this terminal has no separate set for subaddress 31.
    QCOMPARE(lines.at(68), QStringLiteral("DUMP_RT5_DATA[00486080:486089]"));
    // All five data words are stored, although the response's count is 3. Each takes two words of
    // module memory, 00000021 and then the value, hence ten words, 486080 to 486089.
    QCOMPARE(lines.at(69), QStringLiteral("00486080)  00000021 00001111 00000021 00002222"
                                          " 00000021 00003333 00000021 00004444"));
    QCOMPARE(lines.at(70), QStringLiteral("00486088)  00000021 00005555"));
    QCOMPARE(lines.at(71), QString());
    QCOMPARE(lines.at(72), QStringLiteral("DUMP_RT5_DATA[0048608a:48608a]"));
    QCOMPARE(lines.at(73), QStringLiteral("0048608a)  ffffffef"));
    QCOMPARE(lines.at(74), QString());
    QCOMPARE(lines.size(), 76); // the last newline ends the file
    QCOMPARE(lines.at(75), QString());
}

// With a separate set of mode codes for subaddress 31 the dump gains a third table, after MC00.
// The terminal has no responses, so no data sections follow.
void TestRtDump::terminalDumpWithOwnSubaddress31Set()
{
    RtConfig *rt = addTerminal(10);
    rt->differ00and31mc = true;
    rt->mc31responsies = new zor::device::RtResponseTable;
    RtControl *control = createControl(rt);
    control->load();
    control->dump(0x480000, 0x4FFFFF, false);
    // value(0) gives an empty name when no dump was written, so the checks below fail in the
    // ordinary way where at(0) would stop the program.
    const QStringList lines = readLines(dumpFiles().value(0));
    QVERIFY(dumpFiles().value(0).startsWith(QStringLiteral("zordump-RT10-")));
    QStringList heads;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("DUMP")))
            heads << line;
    QCOMPARE(heads, (QStringList{QStringLiteral("DUMP_RT10_SW[00480a00:480aff]"),
                                 QStringLiteral("DUMP_RT10_MC00[00482a00:482aff]"),
                                 QStringLiteral("DUMP_RT10_MC31[00484a00:484aff]")}));
    // The empty descriptor carries the terminal's own number: 10 << 11 = 5000, with the
    // message-error bit 5400.
    QCOMPARE(lines.at(1), QStringLiteral("00480a00)  00080001 00015400 00021000 00000000"
                                         " 00080001 00015400 00021000 00000000"));
}

// The head shows the range as asked, cut only at the end of the copy. Rows start at multiples of 8
// and print from there, but stop at the end address. The two empty strings closing each list are
// the line after the section and the piece after the last newline.
void TestRtDump::rangeDump_data()
{
    QTest::addColumn<std::uint32_t>("start");
    QTest::addColumn<std::uint32_t>("end");
    QTest::addColumn<QStringList>("expected");
    const QString eight = QStringLiteral(" 00080001 00012c00 00021000 00000000 00080001 00012c00 00021000 00000000");
    // 480503 falls in the row of 480500, which is printed whole, including the three words before
    // the start. The second row stops after two words, at 480509.
    QTest::newRow("two rows") << 0x480503u << 0x480509u
                              << QStringList{QStringLiteral("DUMP[00480503:480509]"),
                                             QStringLiteral("00480500) ") + eight,
                                             QStringLiteral("00480508)  00080001 00012c00"), QString(), QString()};
    QTest::newRow("one word") << 0x480510u << 0x480510u
                              << QStringList{QStringLiteral("DUMP[00480510:480510]"),
                                             QStringLiteral("00480510)  00080001"), QString(), QString()};
    // The copy ends at 5fffff, so the head names that as the end. The only row starts at 5ffff8,
    // six words before the start asked for.
    QTest::newRow("cut at the copy's end")
        << 0x5FFFFEu << 0x60FFFFu
        << QStringList{QStringLiteral("DUMP[005ffffe:5fffff]"),
                       QStringLiteral("005ffff8)  00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
                                      "00000000"),
                       QString(), QString()};
}

void TestRtDump::rangeDump()
{
    QFETCH(std::uint32_t, start);
    QFETCH(std::uint32_t, end);
    QFETCH(QStringList, expected);
    RtControl *control = createControl(addTerminal(5));
    // Loading a terminal without responses fills its table with empty descriptors, the repeating
    // words the expected rows show.
    control->load();
    zor::test::ModalAnswerer answerer;
    control->dump(start, end, true);
    QCOMPARE(answerer.records().size(), 0);
    QCOMPARE(dumpFiles().size(), 1);
    // A range dump has no terminal in its name: the year comes straight after the dash.
    QVERIFY(dumpFiles().at(0).startsWith(QStringLiteral("zordump-20")));
    QCOMPARE(readLines(dumpFiles().at(0)), expected);
}

// The range starts one word past the copy, so nothing is left after cutting: a box is shown and no
// file made, unlike a range that only ends beyond it.
void TestRtDump::rangeBeyondTheCopy()
{
    RtControl *control = createControl(addTerminal(5));
    QWidget window;
    control->setWindow(&window);
    zor::test::ModalAnswerer answerer;
    // The answer is queued first because the box opens inside dump(), which returns only once it
    // is closed.
    answerer.answerNext(QMessageBox::Ok);
    control->dump(0x600000, 0x60FFFF, true);
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Error"));
    QCOMPARE(answerer.records().at(0).text,
             QStringLiteral("The range 600000..60ffff lies beyond the host copy of module memory (up to 5fffff)"));
    QCOMPARE(answerer.records().at(0).parent.data(), &window);
    QVERIFY(dumpFiles().isEmpty());
    QVERIFY(window.isEnabled());
}

// A reversed range, even by one word, is dropped without a file or a box, for the terminal dump as
// well as for the range dump.
void TestRtDump::startAboveEnd()
{
    RtControl *control = createControl(addTerminal(5));
    QWidget window;
    control->setWindow(&window);
    zor::test::ModalAnswerer answerer;
    control->dump(0x480009, 0x480008, true);
    control->dump(0x480009, 0x480008, false);
    QCOMPARE(answerer.records().size(), 0);
    QVERIFY(dumpFiles().isEmpty());
}

// The current folder was removed (a file cannot be created there even as
// root): the box names the file and the system's reason.
void TestRtDump::folderThatCannotTakeTheFile()
{
    RtControl *control = createControl(addTerminal(5));
    QTemporaryDir gone;
    // The folder has to be entered before it is removed: setCurrent() on a missing folder would
    // fail, and the dump would go to folder_.
    QVERIFY(QDir::setCurrent(gone.path()));
    QVERIFY(gone.remove());
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    control->dump(0x480000, 0x480007, true);
    QCOMPARE(answerer.records().size(), 1);
    const QString text = answerer.records().at(0).text;
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Cannot create dump file zordump-\\d{4}-\\d\\d-\\d\\dT\\d\\d_\\d\\d_\\d\\d"
                                          "\\.txt: Нет такого файла или папки$"))
            .match(text)
            .hasMatch(),
        qPrintable(text));
    // The terminal window handed itself to the control.
    QCOMPARE(answerer.records().at(0).parent.data(), static_cast<QWidget *>(control->config()->equip()->window()));
    QVERIFY(QDir::setCurrent(folder_.path()));
}

// A named pipe under the dump's name (one for every second the dump may
// run in) would hold the window in the opening until some process read it:
// refused at once, the box naming the reason; the pipe stays.
void TestRtDump::pipeInPlaceOfTheFile()
{
    RtControl *control = createControl(addTerminal(5));
    QWidget window;
    control->setWindow(&window);
    QStringList pipes;
    const QDateTime now = QDateTime::currentDateTime();
    // 62 names, from one second before now to 60 after. A dump in a second without a pipe would
    // create an ordinary file, and the checks for the box and for no dump files would fail.
    for (int s = -1; s <= 60; ++s) {
        // Built as dump() builds it: ISO time to the second, with underscores for the colons. A
        // change of the name format has to be made here too.
        QString stamp = now.addSecs(s).toString(Qt::ISODate);
        stamp.replace(QLatin1Char(':'), QLatin1Char('_'));
        pipes << QStringLiteral("zordump-") + stamp + QStringLiteral(".txt");
        QVERIFY(zor::test::makeFifo(pipes.last()));
    }
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    {
        zor::test::FifoWatchdog watchdog(pipes);
        control->dump(0x480000, 0x480007, true);
        watchdog.stop();
        QVERIFY(!watchdog.fired());
    }
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, QStringLiteral("Error"));
    const QString text = answerer.records().at(0).text;
    QVERIFY2(QRegularExpression(QStringLiteral("^Cannot create dump file zordump-\\d{4}-\\d\\d-\\d\\dT\\d\\d_\\d\\d_"
                                               "\\d\\d\\.txt: Это именованный канал, а не файл$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
    QCOMPARE(answerer.records().at(0).parent.data(), &window);
    QVERIFY(window.isEnabled());
    for (const QString &pipe : pipes)
        QVERIFY2(zor::test::isFifo(pipe), qPrintable(pipe));
    // The pipes themselves do not show up in this list, so it is empty unless an ordinary file was
    // written.
    QVERIFY(dumpFiles().isEmpty());
}

void TestRtDump::dialogOpensForTheCurrentTerminal()
{
    DlgDumpRange dialog(nullptr, 0x480000, 0x4FFFFF);
    // A child of a window that is not shown is never visible, so without show() the check that the
    // range widgets are hidden would prove nothing.
    dialog.show();
    auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("currentRt_cb"));
    QVERIFY(check->isChecked());
    QCOMPARE(check->text(), QStringLiteral("Дамп только текущего ОУ"));
    QVERIFY(!dialog.isOverall());
    for (const char *name : {"label", "label_2", "dump_from_we", "dump_to_we", "dump_from_combo", "dump_to_combo"})
        QVERIFY2(!dialog.findChild<QWidget *>(QLatin1String(name))->isVisible(), name);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    std::uint32_t start = 0, end = 0;
    // The range given to the constructor comes back even while its widgets are hidden.
    dialog.getRange(start, end);
    QCOMPARE(start, 0x480000u);
    QCOMPARE(end, 0x4FFFFFu);
}

void TestRtDump::dialogShowsTheRangeWhenUnchecked()
{
    DlgDumpRange dialog(nullptr, 0x480000, 0x4FFFFF);
    dialog.show();
    dialog.findChild<QCheckBox *>(QStringLiteral("currentRt_cb"))->setChecked(false);
    QVERIFY(dialog.isOverall());
    for (const char *name : {"label", "label_2", "dump_from_we", "dump_to_we", "dump_from_combo", "dump_to_combo"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name))->isVisible(), name);
    // Addresses are shown in lower-case hexadecimal without a prefix.
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("dump_from_we"))->text(), QStringLiteral("480000"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("dump_to_we"))->text(), QStringLiteral("4fffff"));
    // Each combo box shows the region that the address bounds: 480000 is the start of RT_SW,
    // 4fffff the end of RT_DATA.
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("dump_from_combo"))->currentText(),
             QStringLiteral("KARZOR_RT_SW_START"));
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("dump_to_combo"))->currentText(),
             QStringLiteral("KARZOR_RT_DATA_END"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("От"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_2"))->text(), QStringLiteral("До"));

    // Checked again: the rows hide, and a second round shows them once more.
    dialog.findChild<QCheckBox *>(QStringLiteral("currentRt_cb"))->setChecked(true);
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("dump_to_we"))->isVisible());
    dialog.findChild<QCheckBox *>(QStringLiteral("currentRt_cb"))->setChecked(false);
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("dump_to_we"))->isVisible());
}

// What the operator types is read as hexadecimal; an address beyond the host
// copy becomes its last word.  Typing detaches the edit's combo box.
void TestRtDump::dialogEdits()
{
    DlgDumpRange dialog(nullptr, 0x480000, 0x4FFFFF);
    auto *from = dialog.findChild<QLineEdit *>(QStringLiteral("dump_from_we"));
    auto *to = dialog.findChild<QLineEdit *>(QStringLiteral("dump_to_we"));
    auto *fromCombo = dialog.findChild<QComboBox *>(QStringLiteral("dump_from_combo"));
    auto *toCombo = dialog.findChild<QComboBox *>(QStringLiteral("dump_to_combo"));
    // setText() does not emit textEdited, which Qt keeps for typing, so the signal is sent by
    // hand, after the new text is in place.
    const auto edit = [](QLineEdit *e, const QString &text) {
        e->setText(text);
        emit e->textEdited(text);
    };
    std::uint32_t start = 0, end = 0;

    edit(to, QStringLiteral("700000"));
    dialog.getRange(start, end);
    QCOMPARE(end, 0x5FFFFFu);
    QCOMPARE(to->text(), QStringLiteral("5fffff"));
    // An address that was cut leaves the combo box on its former item; the next edit, within the
    // copy, sets it to no item.
    QCOMPARE(toCombo->currentText(), QStringLiteral("KARZOR_RT_DATA_END"));

    edit(to, QStringLiteral("4a0000"));
    dialog.getRange(start, end);
    QCOMPARE(end, 0x4A0000u);
    QCOMPARE(toCombo->currentIndex(), -1);

    edit(from, QStringLiteral("650000"));
    dialog.getRange(start, end);
    QCOMPARE(start, 0x5FFFFFu);
    QCOMPARE(from->text(), QStringLiteral("5fffff"));
    QCOMPARE(fromCombo->currentText(), QStringLiteral("KARZOR_RT_SW_START"));

    edit(from, QStringLiteral("481f00"));
    dialog.getRange(start, end);
    QCOMPARE(start, 0x481F00u);
    QCOMPARE(fromCombo->currentIndex(), -1);

    // An empty edit reads as 0; there is no lower bound at the start of module memory, 400000.
    edit(from, QString());
    dialog.getRange(start, end);
    QCOMPARE(start, 0u);
    // Neither edit compares the two ends.
    edit(to, QStringLiteral("400000"));
    edit(from, QStringLiteral("4fffff"));
    dialog.getRange(start, end);
    // A reversed range passes through the dialog as typed; dump() is where it is dropped, as
    // startAboveEnd() checks.
    QCOMPARE(start, 0x4FFFFFu);
    QCOMPARE(end, 0x400000u);
}

// The two tables of addresses run parallel to the names, one entry per combo item, so a new or
// moved region has to change in all four lists.
void TestRtDump::dialogRegions()
{
    DlgDumpRange dialog(nullptr, 0x480000, 0x4FFFFF);
    auto *fromCombo = dialog.findChild<QComboBox *>(QStringLiteral("dump_from_combo"));
    auto *toCombo = dialog.findChild<QComboBox *>(QStringLiteral("dump_to_combo"));
    const QStringList starts = {"KARZOR_RAM_START",    "KARZOR_IRAM_START",     "KARZOR_BC_DATA_START",
                                "KARZOR_RT_SW_START",  "KARZOR_RT_SW_MC_START", "KARZOR_RT_DATA_START",
                                "KARZOR_MT_DATA_START"};
    const QStringList ends = {"KARZOR_RAM_END",      "KARZOR_IRAM_END",    "KARZOR_BC_DATA_END", "KARZOR_RT_SW_END",
                              "KARZOR_RT_SW_MC_END", "KARZOR_RT_DATA_END", "KARZOR_MT_DATA_END"};
    const std::uint32_t startAddresses[] = {0x400000, 0x600000, 0x400000, 0x480000, 0x482000, 0x486000, 0x500000};
    // The end of IRAM, 60ffff, comes back uncut although the copy ends at 5fffff: the limit
    // applies to typed addresses, not to chosen regions. Item 1 in both boxes gives the very range
    // that rangeBeyondTheCopy() sees refused.
    const std::uint32_t endAddresses[] = {0x5FFFFF, 0x60FFFF, 0x47FFFF, 0x481FFF, 0x485FFF, 0x4FFFFF, 0x5FFFFF};
    QCOMPARE(fromCombo->count(), 7);
    QCOMPARE(toCombo->count(), 7);
    std::uint32_t start = 0, end = 0;
    for (int i = 0; i < 7; ++i) {
        fromCombo->setCurrentIndex(i);
        toCombo->setCurrentIndex(i);
        // Some regions share an address: 400000 starts both RAM and BC_DATA, 5fffff ends both RAM
        // and MT_DATA. The name is checked too, so that choosing the later one does not jump back
        // to the first with that address.
        QCOMPARE(fromCombo->currentText(), starts.at(i));
        QCOMPARE(toCombo->currentText(), ends.at(i));
        dialog.getRange(start, end);
        QCOMPARE(start, startAddresses[i]);
        QCOMPARE(end, endAddresses[i]);
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("dump_to_we"))->text(),
                 QString::number(endAddresses[i], 16));
    }
    // A start that is no region's leaves the combo box without an item.
    DlgDumpRange other(nullptr, 0x480100, 0x481FFF);
    QCOMPARE(other.findChild<QComboBox *>(QStringLiteral("dump_from_combo"))->currentIndex(), -1);
    QCOMPARE(other.findChild<QComboBox *>(QStringLiteral("dump_to_combo"))->currentText(),
             QStringLiteral("KARZOR_RT_SW_END"));
}

void TestRtDump::dialogButtons()
{
    for (bool ok : {true, false}) {
        DlgDumpRange dialog(nullptr, 0x480000, 0x4FFFFF);
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // exec() blocks, so the click is queued before it and runs in the dialog's own event loop.
        // With the dialog as context, the timer dies with it.
        QTimer::singleShot(0, &dialog,
                           [box, ok] { box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click(); });
        QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
}

QTEST_MAIN(TestRtDump)
#include "test_rt_dump.moc"
