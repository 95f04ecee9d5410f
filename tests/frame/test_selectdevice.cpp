// The device selection dialog: what a scan of the VISA instruments lists,
// which boxes its failures show, and the OK button following the selection.
#include "modal_answerer.h"
#include "selectdevicedlg.h"

#include <platform/sim.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <map>

using zor::test::ModalAnswerer;
using zor::test::ModalRecord;

namespace {

// The line feed at the end lets a data row append further instrument or fault lines directly.
// Where this carrier is listed, its row reads 00 00 05 05 0FF6 0177: the interface, crate, slot
// and logical address as two hex digits, the manufacturer and model code as four.
const char kDefaultCarrier[] = "instrument VXI0::5::INSTR interface=0 crate=0 slot=5 la=5 manufacturer=0x0FF6 "
                               "model=0x0177 mezzanines=3---\n";

// One expected box: its text (the carrier's status text after a line feed).
struct Box
{
    QString text;
};

// The Cyrillic literals in this source are UTF-8 bytes, so they have to be decoded as such before
// they are compared with the dialog's texts.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList rowOf(QTableWidget *table, int row)
{
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) ? table->item(row, c)->text() : QStringLiteral("<none>"));
    return cells;
}

// The six number cells of a row; the mezzanine type is never known.
QStringList cells(const char *numbers)
{
    // Splits at single spaces and appends the seventh cell: "00 00 05 05 0FF6 0177" becomes six
    // strings plus "Not Avail", which matches the seven headers checked in form().
    return QString::fromLatin1(numbers).split(QLatin1Char(' ')) << QStringLiteral("Not Avail");
}

// Goes by the object name, so renaming the button box in the dialog breaks each test that asks for
// OK.
QPushButton *okButton(SelectDeviceDlg &dialog)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
}

QTableWidget *tableOf(SelectDeviceDlg &dialog)
{
    return dialog.findChild<QTableWidget *>(QStringLiteral("table"));
}

// Counts the attempts to open this one instrument. A refused open is journaled too, which is what
// lets the tests tell a single failed attempt from a retry.
int opensOf(const std::string &name)
{
    int n = 0;
    for (const zorsim::JournalEntry &e : zorsim::journal())
        n += e.function == "viOpen" && e.text == name ? 1 : 0;
    return n;
}

} // namespace

// Each test runs a real dialog against a simulated set of instruments. A topology text sets up the
// instruments and the calls that are to fail, scan() fills the table while the message boxes are
// answered, and the test then compares boxes, rows, selection and journal with what it expects.
class TestSelectDevice : public QObject
{
    Q_OBJECT

private:
    // Holds the one topology file that loadWorld() overwrites on each call; the directory goes
    // away with the test object.
    QTemporaryDir dir;

    // The world of a topology file, as the program would see it.
    void loadWorld(const char *topology)
    {
        const std::string path = QDir(dir.path()).filePath(QStringLiteral("topology.txt")).toStdString();
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // named stream would still be open, perhaps with unwritten text, when the file is loaded
        // below.
        std::ofstream(path) << topology;
        std::string error;
        // A failure here returns from loadWorld() only, and the calling test runs on unless it
        // looks at QTest::currentTestFailed().
        QVERIFY2(zorsim::loadTopologyFile(path, &error), error.c_str());
    }

    // Scans with every box answered OK; the boxes are recorded.
    QList<ModalRecord> scan(SelectDeviceDlg &dialog)
    {
        // The answers have to be queued before the scan starts, because a modal box holds up the
        // scan until somebody answers it. Eight is more than needed: no data row expects more than
        // one box.
        ModalAnswerer answerer;
        for (int i = 0; i < 8; ++i)
            answerer.answerNext(QMessageBox::Ok);
        dialog.scan();
        return answerer.records();
    }

    void checkBoxes(const QList<ModalRecord> &records, SelectDeviceDlg &dialog, const QStringList &texts)
    {
        // Comparing the counts first keeps texts.at(i) within range, since a mismatch leaves the
        // function here.
        QCOMPARE(records.size(), texts.size());
        for (int i = 0; i < records.size(); ++i) {
            const ModalRecord &r = records.at(i);
            QCOMPARE(r.title, utf8("Ошибка"));
            QCOMPARE(r.text, texts.at(i));
            QCOMPARE(r.icon, QMessageBox::Critical);
            // The expected value is wrapped into the flags type so that both sides of the
            // comparison have the same type. OK has to be the only button offered.
            QCOMPARE(r.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(r.defaultButton, QMessageBox::Ok);
            // The box must belong to the dialog that scanned, not to another window or to none.
            // The cast gives both sides the type QWidget *.
            QCOMPARE(r.parent.data(), static_cast<QWidget *>(&dialog));
        }
    }

private slots:
    // When this fails, QtTest runs none of the test functions, which could not write their
    // topology file anyway.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // QtTest calls this after each test function and after each data row, so the instruments
    // loaded for one row are not there for the next.
    void cleanup() { zorsim::resetWorld(); }

    // Looks at the dialog before any scan: fixed geometry, texts, table behaviour, and a state
    // with nothing chosen, in which OK is disabled and the resource name is empty.
    void form()
    {
        SelectDeviceDlg dialog;
        QCOMPARE(dialog.windowTitle(), utf8("Выбор устройства"));
        QCOMPARE(dialog.size(), QSize(753, 302));
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
        QVERIFY(label);
        QCOMPARE(label->text(), utf8("Выберите устройство"));
        QVERIFY(label->font().bold());
        QTableWidget *table = tableOf(dialog);
        QCOMPARE(table->geometry(), QRect(20, 50, 711, 181));
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        const QStringList headers =
            utf8("Интерфейс|Крейт|Слот|Лог. адрес|Производитель|Код модели|Тип мезонина").split(QLatin1Char('|'));
        // The column count is checked first, so the loop below asks only for header items the
        // table has columns for.
        QCOMPARE(table->columnCount(), headers.size());
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(table->horizontalHeaderItem(c)->text(), headers.at(c));
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->geometry(), QRect(390, 250, 341, 32));
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(dialog.resource().isEmpty());
    }

    // Each row gives a topology, the resource names expected behind the table rows, the cells of
    // those rows, and the box texts. The names and rows run in parallel: entry r of both describes
    // table row r.
    void scan_data()
    {
        QTest::addColumn<QString>("topology");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("boxes");

        // An empty topology stands for the simulator's own default world, which scan() sets up
        // without writing a file.
        QTest::newRow("default world") << QString() << QStringList{"VXI0::5::INSTR"}
                                       << QList<QStringList>{cells("00 00 05 05 0FF6 0177")} << QStringList();
        // The text is a mere comment line because an empty string would select the default world.
        // Finding nothing is reported in a box and leaves the table empty.
        QTest::newRow("no instruments") << "# nothing in the crate\n"
                                        << QStringList() << QList<QStringList>()
                                        << QStringList{utf8("Инструменты не найдены\nРесурс не найден")};
        // Four instruments give three rows, as model 0x176 is left out. The cells show how values
        // are formatted: 0xabc is padded to 0ABC, the decimal slot 12 becomes 0C, and attributes
        // the topology leaves out appear as zeros.
        QTest::newRow("models") << "instrument VXI0::1::INSTR interface=1 crate=2 slot=3 la=0x1a manufacturer=0xabc "
                                   "model=0x10d\n"
                                   "instrument VXI0::2::INSTR slot=7 la=0xFE manufacturer=0xFFFF model=0x155\n"
                                   "instrument VXI0::3::INSTR model=0x176\n"
                                   "instrument VXI1::4::INSTR interface=0x1F crate=0xC slot=12 model=0x177\n"
                                << QStringList{"VXI0::1::INSTR", "VXI0::2::INSTR", "VXI1::4::INSTR"}
                                << QList<QStringList>{cells("01 02 03 1A 0ABC 010D"), cells("00 00 07 FE FFFF 0155"),
                                                      cells("1F 0C 0C 00 0000 0177")}
                                << QStringList();
        // Only the interface number of the topology line shows up. Crate, slot, logical address
        // and manufacturer read as zero and the model as 0155, so the instrument is listed
        // although its line says 0x176, a model left out in the row above.
        QTest::newRow("not a VXI resource")
            << "instrument TCPIP0::10.0.0.1::INSTR interface=3 crate=4 slot=5 la=6 manufacturer=0xFF6 model=0x176\n"
            << QStringList{"TCPIP0::10.0.0.1::INSTR"} << QList<QStringList>{cells("03 00 00 00 0000 0155")}
            << QStringList();
        // The instrument that cannot be opened costs one box and its own row; the scan goes on and
        // lists the second one. A fault line without a status gives the text of a system error.
        QTest::newRow("first open fails")
            << QString::fromLatin1(kDefaultCarrier)
                   + "instrument VXI0::8::INSTR crate=2 slot=3 la=8 model=0x10D\n"
                     "fault function=viOpen call=1\n"
            << QStringList{"VXI0::8::INSTR"} << QList<QStringList>{cells("00 02 03 08 0000 010D")}
            << QStringList{utf8("Отказ открытия устройства VXI0::5::INSTR\nСистемная ошибка")};
        // The fifth read is the crate, after the model code.
        QTest::newRow("attribute read fails")
            << QString::fromLatin1(kDefaultCarrier) + "fault function=viGetAttribute call=5 status=0xBFFF001D\n"
            << QStringList{"VXI0::5::INSTR"} << QList<QStringList>{cells("00 00 05 05 0FF6 0177")}
            << QStringList{utf8("Ошибка извлечения атрибутов VXI0::5::INSTR\nАтрибут не поддерживается")};
        // 0x3FFF0084 is positive as a signed 32-bit status, hence a warning and not an error like
        // 0xBFFF001D above. It is still reported in a box, and the row is still listed with the
        // value that was read.
        QTest::newRow("attribute read warns")
            << QString::fromLatin1(kDefaultCarrier) + "fault function=viGetAttribute call=1 status=0x3FFF0084\n"
            << QStringList{"VXI0::5::INSTR"} << QList<QStringList>{cells("00 00 05 05 0FF6 0177")}
            << QStringList{utf8("Ошибка извлечения атрибутов VXI0::5::INSTR\nЗначение атрибута не поддерживается")};
        // The fourth read is the model code, which decides whether an instrument is listed at all.
        // So this failure drops the row, while the failed crate read above keeps it.
        QTest::newRow("model code read fails")
            << QString::fromLatin1(kDefaultCarrier) + "fault function=viGetAttribute call=4\n"
            << QStringList() << QList<QStringList>()
            << QStringList{utf8("Ошибка извлечения атрибутов VXI0::5::INSTR\nСистемная ошибка")};
        // The instrument found before the failure stays in the table. The second one is never
        // reached, so the search ends with one row and one box.
        QTest::newRow("next match fails")
            << QString::fromLatin1(kDefaultCarrier)
                   + "instrument VXI0::8::INSTR model=0x10D\n"
                     "fault function=viFindNext call=1\n"
            << QStringList{"VXI0::5::INSTR"} << QList<QStringList>{cells("00 00 05 05 0FF6 0177")}
            << QStringList{utf8("Отказ перечисления устройств\nСистемная ошибка")};
        // The viClose calls of a scan with one instrument come in the order instrument, search,
        // resource manager, and the call numbers 1, 2 and 3 in these rows rely on it. A failed
        // close does not take back the row already read.
        QTest::newRow("instrument close fails")
            << QString::fromLatin1(kDefaultCarrier) + "fault function=viClose call=1 status=0xBFFF000E\n"
            << QStringList{"VXI0::5::INSTR"} << QList<QStringList>{cells("00 00 05 05 0FF6 0177")}
            << QStringList{utf8("Ошибка при закрытии устройства VXI0::5::INSTR\n"
                                "Недействительный дескриптор сеанса или объекта")};
        // The search and the resource manager share one message text, so only the status line
        // tells this row from the next.
        QTest::newRow("search close fails")
            << QString::fromLatin1(kDefaultCarrier) + "fault function=viClose call=2\n"
            << QStringList{"VXI0::5::INSTR"} << QList<QStringList>{cells("00 00 05 05 0FF6 0177")}
            << QStringList{utf8("Ошибка менеджера ресурсов\nСистемная ошибка")};
        // A status the carrier has no text for is shown without one.
        QTest::newRow("resource manager close fails")
            << QString::fromLatin1(kDefaultCarrier) + "fault function=viClose call=3 status=-1\n"
            << QStringList{"VXI0::5::INSTR"} << QList<QStringList>{cells("00 00 05 05 0FF6 0177")}
            << QStringList{utf8("Ошибка менеджера ресурсов")};
        // Without a resource manager session there is nothing to search, so the table stays empty
        // and this one box is all the operator gets.
        QTest::newRow("resource manager refuses")
            << QString::fromLatin1(kDefaultCarrier) + "fault function=viOpenDefaultRM\n"
            << QStringList() << QList<QStringList>() << QStringList{utf8("Отказ менеджера ресурсов\nСистемная ошибка")};
    }

    // QtTest runs this once per row of scan_data(), pairing the two by name. It shares its name
    // with the helper above, which takes the dialog as its argument.
    void scan()
    {
        QFETCH(QString, topology);
        QFETCH(QStringList, names);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, boxes);
        if (topology.isEmpty())
            zorsim::resetWorld();
        else
            loadWorld(topology.toUtf8().constData());
        // The checks inside loadWorld() return from that helper alone, so this test has to stop
        // itself before it scans the wrong world.
        if (QTest::currentTestFailed())
            return;

        SelectDeviceDlg dialog;
        const QList<ModalRecord> records = scan(dialog);
        checkBoxes(records, dialog, boxes);
        if (QTest::currentTestFailed())
            return;

        QTableWidget *table = tableOf(dialog);
        // An equal row count keeps rows.at(r) in range and also catches surplus rows that the loop
        // would not visit.
        QCOMPARE(table->rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rowOf(table, r), rows.at(r));
            for (int c = 0; c < table->columnCount(); ++c)
                QCOMPARE(table->item(r, c)->textAlignment(), int(Qt::AlignCenter));
        }
        // Filling the table must not select anything; the operator has to choose a row before OK
        // becomes available.
        QVERIFY(!okButton(dialog)->isEnabled());
        // Each row hands out its own resource name.
        for (int r = 0; r < names.size(); ++r) {
            table->selectRow(r);
            QCOMPARE(dialog.resource(), names.at(r));
        }
        // An instrument whose open failed is not asked again.
        for (const zorsim::InstrumentInfo &info : zorsim::instruments())
            QVERIFY2(opensOf(info.name) <= 1, info.name.c_str());
        // Everything is closed again, unless the closing itself failed.
        if (!QTest::currentDataTag() || QByteArray(QTest::currentDataTag()) != "resource manager close fails")
            QCOMPARE(zorsim::openHandles(), size_t(0));
    }

    // The first open fails and yields the single box. The journal must then show one attempt for
    // each instrument: no retry for the first, no skipping of the second.
    void eachInstrumentOpenedOnce()
    {
        loadWorld("instrument VXI0::5::INSTR model=0x177\n"
                  "instrument VXI0::8::INSTR model=0x10D\n"
                  "fault function=viOpen call=1\n");
        SelectDeviceDlg dialog;
        QCOMPARE(scan(dialog).size(), 1);
        QCOMPARE(opensOf("VXI0::5::INSTR"), 1);
        QCOMPARE(opensOf("VXI0::8::INSTR"), 1);
    }

    void okFollowsTheSelection()
    {
        loadWorld("instrument VXI0::5::INSTR model=0x177\n"
                  "instrument VXI0::8::INSTR model=0x10D\n"
                  "instrument VXI0::9::INSTR model=0x155\n");
        SelectDeviceDlg dialog;
        // All three models are accepted and no fault is set, so the scan has nothing to report.
        QVERIFY(scan(dialog).isEmpty());
        dialog.show();
        // The clicks below need a window that is really shown and laid out, otherwise the cell
        // rectangles would not be where the mouse events go.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget *table = tableOf(dialog);
        QCOMPARE(table->rowCount(), 3);
        QVERIFY(!okButton(dialog)->isEnabled());

        table->selectRow(1);
        QVERIFY(okButton(dialog)->isEnabled());
        // Rows count from 0, so row 1 is the second instrument of the topology.
        QCOMPARE(dialog.resource(), QStringLiteral("VXI0::8::INSTR"));

        // A click on a cell selects its whole row.
        const QRect cell = table->visualItemRect(table->item(2, 4));
        // The rectangle is in viewport coordinates, hence the click goes to the viewport and not
        // to the table widget itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(okButton(dialog)->isEnabled());
        QCOMPARE(dialog.resource(), QStringLiteral("VXI0::9::INSTR"));

        // The current row stays when the selection is cleared; OK must not.
        table->clearSelection();
        // Shows that the test can tell the two apart: code that went by the current row would
        // still find row 2 here and keep OK enabled.
        QCOMPARE(table->currentRow(), 2);
        QVERIFY(!okButton(dialog)->isEnabled());
        // The name of the row chosen before must not linger, or a caller could open VXI0::9::INSTR
        // with nothing selected.
        QVERIFY(dialog.resource().isEmpty());

        // Ctrl+click on the selected row deselects it as well.
        table->selectRow(0);
        QVERIFY(okButton(dialog)->isEnabled());
        const QRect first = table->visualItemRect(table->item(0, 0));
        // Ctrl+click toggles a row even in single selection mode, so the operator can get back to
        // an empty selection with the mouse alone.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(dialog.resource().isEmpty());
    }

    // Runs the dialog modally twice, once per button, and checks that the result of exec() follows
    // the button pressed.
    void okAcceptsAndCancelRejects()
    {
        zorsim::resetWorld();
        for (bool ok : {true, false}) {
            SelectDeviceDlg dialog;
            QVERIFY(scan(dialog).isEmpty());
            // A row has to be selected first: a click on a disabled OK button does nothing, and
            // exec() would not return.
            tableOf(dialog)->selectRow(0);
            ModalAnswerer answerer;
            // Set up before exec(), which blocks until the dialog closes. The handler gets the
            // modal window as a plain widget and presses the real button, so the button box's
            // connections are tested too.
            answerer.answerNextWith([ok](QWidget *w) {
                auto *buttons = w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            });
            QCOMPARE(dialog.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
            // The dialog itself is the one modal window recorded; a further box on the way out
            // would raise the count.
            QCOMPARE(answerer.records().size(), 1);
        }
    }

    // Three rows as the operator sees them, in renders/selectdevicedlg.png.
    void render()
    {
        // Three rows with short and long resource kinds; the last is listed even though it is no
        // VXI instrument and has no model given.
        loadWorld("instrument VXI0::5::INSTR crate=0 slot=5 la=5 manufacturer=0x0FF6 model=0x177 mezzanines=3---\n"
                  "instrument VXI0::8::INSTR crate=2 slot=3 la=8 manufacturer=0x0FF6 model=0x10D\n"
                  "instrument TCPIP0::10.0.0.1::INSTR interface=1\n");
        SelectDeviceDlg dialog;
        QVERIFY(scan(dialog).isEmpty());
        QCOMPARE(tableOf(dialog)->rowCount(), 3);
        tableOf(dialog)->selectRow(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The path is relative to the working directory of the test run. An existing directory is
        // fine.
        QDir().mkpath(QStringLiteral("renders"));
        const QImage shot = dialog.grab().toImage();
        // grab() returns device pixels, so this size equals the dialog's 753 by 302 only at a
        // device pixel ratio of 1.
        QCOMPARE(shot.size(), QSize(753, 302));
        // Nothing cut off: the bold label shows its whole text, every column
        // fits without a scroll bar.
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
        // The text is measured with the label's own font metrics, as bold text runs wider than
        // regular text.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QVERIFY(label->geometry().bottom() < tableOf(dialog)->geometry().top());
        QVERIFY(!tableOf(dialog)->horizontalScrollBar()->isVisible());
        // Saved last, so the picture is written only when the checks above have passed.
        QVERIFY(shot.save(QStringLiteral("renders/selectdevicedlg.png")));
    }
};

// The dialogs are widgets and need a QApplication, which this macro creates. The moc include below
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSelectDevice)
#include "test_selectdevice.moc"
