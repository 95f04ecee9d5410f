// The dump and fill dialog against the simulated module through the real
// driver library: its start state, dump files byte for byte, the fill's
// exact range, and the mended faults: ranges past the last word address,
// long runs with progress and Cancel, file write errors, failed fill writes.
#include "look_check.h"
#include "dumpdlg.h"
#include "fifo_watchdog.h"
#include "file_size_limit.h"
#include "journal_access.h"
#include "kd4device.h"
#include "memorydump.h"
#include "modal_answerer.h"
#include "progress_records.h"
#include "progresswindow.h"
#include "save_dialog.h"
#include "without_file_rights.h"

#include <libzor/karzor.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace viewertest;
using zor::test::ModalAnswerer;

namespace {

const QString kErrorTitle = QStringLiteral("Ошибка");
const QString kOutOfRange = QStringLiteral("Диапазон выходит за последний адрес памяти FFFFFFFF");

template<class T>
T *part(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// Answers the dump dialog: sets the fields it is given (an empty text or a
// negative index leaves one as it is) and presses OK.
std::function<void(QWidget *)> fillIn(const QString &addr, const QString &size, int width = -1,
                                      const QString &filler = QString())
{
    return [=](QWidget *w) {
        if (!addr.isEmpty())
            part<QLineEdit>(w, "edAddr")->setText(addr);
        if (!size.isEmpty())
            part<QLineEdit>(w, "edSize")->setText(size);
        if (width >= 0)
            part<QComboBox>(w, "cbWidth")->setCurrentIndex(width);
        if (!filler.isEmpty())
            part<QLineEdit>(w, "edFiller")->setText(filler);
        part<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    };
}

// Answers the save-file dialog with a path.
std::function<void(QWidget *)> chooseFile(const QString &path)
{
    return [=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        // As typed: the name field has the focus, so selectFile() would not fill it.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted); // no overwrite question
    };
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QByteArray repeated(const char *slot, int n)
{
    return QByteArray(slot).repeated(n);
}

// A mount namespace of this program's own, made before Qt starts a thread:
// a small file system mounted on a test's folder is seen by no other.
const bool kOwnMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;

QString driverText(ViStatus status)
{
    char text[256] = {};
    karzor_error_message(VI_NULL, status, text);
    return QTextCodec::codecForName("windows-1251")->toUnicode(text);
}

} // namespace

class TestDumpDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState_data();
    void startState();
    void dumpFiles_data();
    void dumpFiles();
    void cancelledFileDialogWritesNothing();
    void takenFileIsAskedAbout_data();
    void takenFileIsAskedAbout();
    void fileThatCannotBeOpened();
    void longestNamesAreSaved_data();
    void longestNamesAreSaved();
    void pipeOrSocketIsRefused_data();
    void pipeOrSocketIsRefused();
    void fillWritesExactlyItsRange_data();
    void fillWritesExactlyItsRange();
    void cancelWritesNothing();
    void rangePastTheTopIsRefused_data();
    void rangePastTheTopIsRefused();
    void longDumpShowsProgressAndCancels();
    void longFillShowsProgressAndCancels();
    void writeErrorStopsTheDump();
    void dumpInPlaceOntoAFullDiskKeepsTheFile();
    void bufferedWriteErrorKeepsTheOldFile();
    void failedFillWritesAreReported();
    void renderBothModes();

private:
    Kd4Device device_;
    std::shared_ptr<zorsim::Module> module_;
    QTemporaryDir dir_;
};

void TestDumpDlg::initTestCase()
{
    QVERIFY(dir_.isValid());
    zorsim::resetWorld();
    QCOMPARE(device_.open(kResource), VI_SUCCESS);
    module_ = zorsim::module(kResource);
    for (uint32_t k = 0; k < 0x40; ++k)
        module_->writeMemory(0x400000 + k, 0xA0000000u | k);
}

void TestDumpDlg::init()
{
    zorsim::clearJournal();
}

void TestDumpDlg::cleanup()
{
    zorsim::clearFaults();
    zorsim::setJournalEnabled(true);
}

void TestDumpDlg::startState_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("address");
    QTest::addColumn<uint>("count");
    QTest::addColumn<QString>("addrText");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("widthEnabled");

    QTest::newRow("register dump") << 0 << 0u << 16u << "00000000"
                                   << "00000010" << 0 << false;
    QTest::newRow("just below 0x20") << 0 << 0x1Fu << 64u << "0000001F"
                                     << "00000040" << 0 << false;
    QTest::newRow("at 0x20") << 0 << 0x20u << 64u << "00000020"
                             << "00000040" << 2 << true;
    QTest::newRow("memory dump") << 0 << 0x486000u << 64u << "00486000"
                                 << "00000040" << 2 << true;
    QTest::newRow("memory fill") << 1 << 0x480000u << 8192u << "00480000"
                                 << "00002000" << 2 << true;
}

void TestDumpDlg::startState()
{
    QFETCH(int, mode);
    QFETCH(uint, address);
    QFETCH(uint, count);
    QFETCH(QString, addrText);
    QFETCH(QString, sizeText);
    QFETCH(int, width);
    QFETCH(bool, widthEnabled);

    QWidget parent;
    DumpDlg dialog(mode, address, count, &device_, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), QString("DumpDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Дамп"));
    QCOMPARE(dialog.size(), QSize(312, 172));
    QCOMPARE(part<QLineEdit>(&dialog, "edAddr")->text(), addrText);
    QCOMPARE(part<QLineEdit>(&dialog, "edSize")->text(), sizeText);
    QCOMPARE(part<QLineEdit>(&dialog, "edAddr")->inputMask(), QString("HHHHHHHH"));
    auto *combo = part<QComboBox>(&dialog, "cbWidth");
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->itemText(0) + combo->itemText(1) + combo->itemText(2) + combo->itemText(3), QString("14816"));
    QCOMPARE(combo->currentIndex(), width);
    QCOMPARE(combo->isEnabled(), widthEnabled);
    QCOMPARE(part<QLabel>(&dialog, "lbAddr")->text(), QStringLiteral("&Адрес"));
    QCOMPARE(part<QLabel>(&dialog, "lbSize")->text(), QStringLiteral("&Число слов"));
    QCOMPARE(part<QLabel>(&dialog, "lbWidth")->text(), QStringLiteral("Число слов в &строке"));
    QCOMPARE(part<QLabel>(&dialog, "lbFiller")->text(), QStringLiteral("&Заполнитель"));
    QCOMPARE(part<QLineEdit>(&dialog, "edFiller")->text(), QString("00000000"));
    // Exactly one of the width and filler rows is shown.
    QCOMPARE(combo->isVisible(), mode == 0);
    QCOMPARE(part<QLabel>(&dialog, "lbWidth")->isVisible(), mode == 0);
    QCOMPARE(part<QLineEdit>(&dialog, "edFiller")->isVisible(), mode == 1);
    QCOMPARE(part<QLabel>(&dialog, "lbFiller")->isVisible(), mode == 1);
    // Later edits of the address change neither the width nor its state.
    part<QLineEdit>(&dialog, "edAddr")->setText("00000001");
    QCOMPARE(combo->currentIndex(), width);
    QCOMPARE(combo->isEnabled(), widthEnabled);
    QVERIFY(memoryAccesses().empty());
}

// The words at 0x400000 + k hold 0xA0000000 | k; below 0x400000 and above
// the module's memory every word reads 0.
void TestDumpDlg::dumpFiles_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("0x22, 3, four a line, every read failing")
        << "00000022"
        << "00000003" << 1 << true
        << QByteArray("00000020 |                   XXXXXXXX XXXXXXXX\r\n"
                      "00000024 | XXXXXXXX\r\n");
    QTest::newRow("register page: 0, 16, one a line")
        << "00000000"
        << "00000010" << 0 << false
        << QByteArray("00000000 | 00000000\r\n00000001 | 00000000\r\n00000002 | 00000000\r\n00000003 | 00000000\r\n"
                      "00000004 | 00000000\r\n00000005 | 00000000\r\n00000006 | 00000000\r\n00000007 | 00000000\r\n"
                      "00000008 | 00000000\r\n00000009 | 00000000\r\n0000000A | 00000000\r\n0000000B | 00000000\r\n"
                      "0000000C | 00000000\r\n0000000D | 00000000\r\n0000000E | 00000000\r\n0000000F | 00000000\r\n");
    QTest::newRow("aligned start, short last line")
        << "00400000"
        << "0000000A" << 2 << false
        << QByteArray("00400000 | A0000000 A0000001 A0000002 A0000003 A0000004 A0000005 A0000006 A0000007\r\n"
                      "00400008 | A0000008 A0000009\r\n");
    QTest::newRow("unaligned start, sixteen a line")
        << "00400005"
        << "00000014" << 3 << false
        << QByteArray("00400000 |                                              A0000005 A0000006 A0000007 A0000008"
                      " A0000009 A000000A A000000B A000000C A000000D A000000E A000000F\r\n"
                      "00400010 | A0000010 A0000011 A0000012 A0000013 A0000014 A0000015 A0000016 A0000017"
                      " A0000018\r\n");
    QTest::newRow("count 0, aligned start") << "00400000"
                                            << "00000000" << 2 << false << QByteArray();
    QTest::newRow("count 0, unaligned start")
        << "00400003"
        << "00000000" << 2 << false << QByteArray("00400000 |                           \r\n");
    QTest::newRow("range ending at FFFFFFFF")
        << "FFFFFFF0"
        << "00000010" << 3 << false << QByteArray("FFFFFFF0 |" + repeated(" 00000000", 16) + "\r\n");
    QTest::newRow("FFFFFFF0, 15 words") << "FFFFFFF0"
                                        << "0000000F" << 3 << false
                                        << QByteArray("FFFFFFF0 |" + repeated(" 00000000", 15) + "\r\n");
    QTest::newRow("FFFFFFF8, 8 words, four a line") << "FFFFFFF8"
                                                    << "00000008" << 1 << false
                                                    << QByteArray("FFFFFFF8 | 00000000 00000000 00000000 00000000\r\n"
                                                                  "FFFFFFFC | 00000000 00000000 00000000 00000000\r\n");
    QTest::newRow("the last word alone") << "FFFFFFFF"
                                         << "00000001" << 2 << false
                                         << QByteArray("FFFFFFF8 |" + repeated("         ", 7) + " 00000000\r\n");
    QTest::newRow("short field texts") << "4"
                                       << "2" << 1 << false << QByteArray("00000004 | 00000000 00000000\r\n");
}

void TestDumpDlg::dumpFiles()
{
    QFETCH(QString, addr);
    QFETCH(QString, size);
    QFETCH(int, width);
    QFETCH(bool, failing);
    QFETCH(QByteArray, expected);

    const QString path = dir_.filePath(QStringLiteral("dump_%1.txt").arg(QTest::currentDataTag()).replace(' ', '_'));
    {
        QFile old(path); // an older, longer file is replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4000, 'o'));
    }
    if (failing)
        zorsim::failOffset(kDataLow, VI_ERROR_TMO, zorsim::Access::Read);

    QWidget parent;
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_, &parent);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(addr, size, width));
    answerer.answerNextWith(chooseFile(path));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(1).title, QStringLiteral("Сохранить дамп как"));
    QCOMPARE(readAll(path), expected);
    // The room a file written in place reserves is the dump's own.
    QCOMPARE(MemoryDump::textBytes(addr.toUInt(nullptr, 16), size.toUInt(nullptr, 16), MemoryDump::kWidths[width]),
             quint64(expected.size()));
    QVERIFY(memoryWrites().empty());
}

void TestDumpDlg::cancelledFileDialogWritesNothing()
{
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(QString(), QString()));
    answerer.answerNextWith([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    dialog.exec();
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(memoryAccesses().empty());
}

// The dump writes the name as typed, adding no ending, so Qt's own question
// is about the very file written: "No" leaves it as it was, and a name
// typed without ".txt" is a file of its own beside "keep.txt".
void TestDumpDlg::takenFileIsAskedAbout_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // NoButton: no question
    QTest::addColumn<bool>("replaced");
    QTest::newRow("keep.txt, no") << "keep.txt" << int(QMessageBox::No) << false;
    QTest::newRow("keep.txt, yes") << "keep.txt" << int(QMessageBox::Yes) << true;
    QTest::newRow("keep: a file of its own") << "keep" << int(QMessageBox::NoButton) << false;
}

void TestDumpDlg::takenFileIsAskedAbout()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString keep = folder.filePath(QStringLiteral("keep.txt"));
    const QByteArray before("not to be lost");
    {
        QFile file(keep);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(QStringLiteral("400000"), QStringLiteral("8")));
    if (answer == QMessageBox::NoButton)
        answerer.answerNextWith(zor::test::typeSaveName(folder.filePath(typed)));
    else
        zor::test::queueReplaceAnswers(answerer, folder.filePath(typed), QMessageBox::StandardButton(answer));
    dialog.exec();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(zor::test::boxTexts(answerer),
             answer == QMessageBox::NoButton ? QStringList() : QStringList{zor::test::qtReplaceQuestion(typed)});
    QCOMPARE(readAll(keep) == before, !replaced);
    QCOMPARE(QFile::exists(folder.filePath(QStringLiteral("keep"))), typed == QLatin1String("keep"));
    if (replaced || typed == QLatin1String("keep"))
        QVERIFY(readAll(folder.filePath(typed)).startsWith("00400000"));
}

void TestDumpDlg::fileThatCannotBeOpened()
{
    const QString path = dir_.filePath("no such folder/dump.txt");
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(QString(), QString()));
    answerer.answerNextWith(chooseFile(path));
    answerer.answerNext(QMessageBox::Ok);
    dialog.exec();
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(2).title, kErrorTitle);
    // The reason on a line of its own, ended as the other boxes end it.
    QCOMPARE(answerer.records().at(2).text,
             QStringLiteral("Ошибка открытия файла\nНовый файл в папке %1 не удаётся создать: нет такого файла или "
                            "папки.")
                 .arg(dir_.filePath("no such folder")));
    QCOMPARE(answerer.records().at(2).icon, QMessageBox::Critical);
    QVERIFY(memoryAccesses().empty());
}

void TestDumpDlg::longestNamesAreSaved_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("NAME_MAX - 7") << -7;
    QTest::newRow("NAME_MAX - 6") << -6;
    QTest::newRow("NAME_MAX") << 0;
}

// Every name the file system takes is saved, up to its longest: the
// temporary file beside it must fit too.  An older file there is replaced,
// and nothing else is left in the folder.
void TestDumpDlg::longestNamesAreSaved()
{
    QFETCH(int, length);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const long nameMax = ::pathconf(QFile::encodeName(folder.path()).constData(), _PC_NAME_MAX);
    // The folder's own limit; the shortest row's name needs a few bytes.
    QVERIFY2(nameMax > 11, qPrintable(QString::number(nameMax)));
    const QString name = QString(int(nameMax) + length - 4, QLatin1Char('d')) + QStringLiteral(".txt");
    const QString path = folder.filePath(name);
    {
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        QCOMPARE(older.write(QByteArray(4000, 'o')), qint64(4000));
    }
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn("00400000", "00000004", 1));
    answerer.answerNextWith(chooseFile(path));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(readAll(path), QByteArray("00400000 | A0000000 A0000001 A0000002 A0000003\r\n"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{name});
}

void TestDumpDlg::pipeOrSocketIsRefused_data()
{
    QTest::addColumn<QString>("node");
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a socket") << "socket";
}

// Opening a named pipe for writing waits for a reader: the dialog would
// hang.  Refused at once like a file that cannot be opened, before a word
// is read; the node stays.
void TestDumpDlg::pipeOrSocketIsRefused()
{
    QFETCH(QString, node);
    const QString folder = dir_.filePath(QStringLiteral("refused-") + node);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/dump.txt");
    std::unique_ptr<zor::test::SocketNode> socket;
    if (node == QLatin1String("pipe"))
        QVERIFY(zor::test::makeFifo(path));
    else
        QVERIFY((socket = std::make_unique<zor::test::SocketNode>(path))->ok());
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(QString(), QString()));
    answerer.answerNextWith(chooseFile(path));
    answerer.answerNext(QMessageBox::Ok);
    zor::test::FifoWatchdog watchdog({path});
    dialog.exec();
    watchdog.stop();
    QVERIFY(!watchdog.fired());
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(2).title, kErrorTitle);
    QCOMPARE(answerer.records().at(2).text,
             socket == nullptr ? QStringLiteral("Ошибка открытия файла\nЭто именованный канал, а не файл.")
                               : QStringLiteral("Ошибка открытия файла\nЭто сокет, а не файл."));
    QCOMPARE(answerer.records().at(2).icon, QMessageBox::Critical);
    QVERIFY(memoryAccesses().empty());
    QCOMPARE(zor::test::isFifo(path), socket == nullptr);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("dump.txt")});
}

void TestDumpDlg::fillWritesExactlyItsRange_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("filler");
    QTest::addColumn<uint>("first");
    QTest::addColumn<uint>("count");
    QTest::addColumn<uint>("value");
    QTest::newRow("32 words") << "00480010"
                              << "00000020"
                              << "A5A5A5A5" << 0x480010u << 32u << 0xA5A5A5A5u;
    QTest::newRow("a page's 8192 words") << ""
                                         << ""
                                         << "0000BEEF" << 0x486000u << 8192u << 0xBEEFu;
    QTest::newRow("count 0") << "00480010"
                             << "00000000"
                             << "12345678" << 0u << 0u << 0u;
    QTest::newRow("ending at FFFFFFFF") << "FFFFFFFC"
                                        << "00000004"
                                        << "1" << 0xFFFFFFFCu << 4u << 1u;
}

void TestDumpDlg::fillWritesExactlyItsRange()
{
    QFETCH(QString, addr);
    QFETCH(QString, size);
    QFETCH(QString, filler);
    QFETCH(uint, first);
    QFETCH(uint, count);
    QFETCH(uint, value);

    DumpDlg dialog(DumpDlg::Fill, 0x486000, 8192, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(addr, size, -1, filler));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(otherThanProgress(answerer).size(), 1); // nothing is shown after the fill

    const std::vector<MemoryAccess> writes = memoryWrites();
    QCOMPARE(writes.size(), size_t(count));
    for (uint32_t k = 0; k < count; ++k)
        QCOMPARE(writes[k], (MemoryAccess{true, first + k, value}));
    QVERIFY(memoryReads().empty());
    if (count != 0 && zorsim::Module::isMemoryAddress(first)) {
        QCOMPARE(module_->readMemory(first + count - 1), value);
        QVERIFY(module_->readMemory(first + count) != value);
        QVERIFY(module_->readMemory(first - 1) != value);
    }
}

void TestDumpDlg::cancelWritesNothing()
{
    DumpDlg fill(DumpDlg::Fill, 0x486000, 8192, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(
        [](QWidget *w) { part<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Cancel)->click(); });
    QCOMPARE(fill.exec(), int(QDialog::Rejected));
    QVERIFY(memoryAccesses().empty());
}

void TestDumpDlg::rangePastTheTopIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("size");
    QTest::newRow("dump one word past") << 0 << "FFFFFFF0"
                                        << "00000011";
    QTest::newRow("dump two from the last") << 0 << "FFFFFFFF"
                                            << "00000002";
    QTest::newRow("dump the largest count") << 0 << "00400000"
                                            << "FFFFFFFF";
    QTest::newRow("fill one word past") << 1 << "FFFFFFF1"
                                        << "00000010";
    QTest::newRow("fill every word from 2") << 1 << "00000002"
                                            << "FFFFFFFF";
}

void TestDumpDlg::rangePastTheTopIsRefused()
{
    QFETCH(int, mode);
    QFETCH(QString, addr);
    QFETCH(QString, size);
    DumpDlg dialog(mode, 0x486000, 64, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(addr, size, -1, "FFFFFFFF"));
    answerer.answerNext(QMessageBox::Ok);
    dialog.exec();
    // The box comes before the file dialog and before any module access.
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(1).title, kErrorTitle);
    QCOMPARE(answerer.records().at(1).text, kOutOfRange);
    QCOMPARE(answerer.records().at(1).icon, QMessageBox::Critical);
    QVERIFY(memoryAccesses().empty());
}

// A dump of every word from 0 runs for hours: after about half a second a
// modal progress window offers Cancel, which (once confirmed) stops the dump
// after the current line; the file holds whole lines from the start.
void TestDumpDlg::longDumpShowsProgressAndCancels()
{
    zorsim::setJournalEnabled(false);
    const QString path = dir_.filePath("long.txt");
    QWidget parent;
    DumpDlg dialog(DumpDlg::Dump, 0, 16, &device_, &parent);
    ModalAnswerer answerer;
    QString progressClass;
    bool progressModal = false;
    answerer.answerNextWith(fillIn("00000000", "FFFFFFFF", 2));
    answerer.answerNextWith(chooseFile(path));
    answerer.answerNextWith([&](QWidget *w) {
        progressClass = QString::fromLatin1(w->metaObject()->className());
        progressModal = w->isModal();
        part<QPushButton>(w, "btnCancel")->click();
    });
    answerer.answerNext(QMessageBox::Yes);
    dialog.exec();
    // The window may be met once more between the answer and its closing.
    QCOMPARE(unexpectedOtherThanProgress(answerer), 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(progressClass, QString("zor::gui::ProgressWindow"));
    QVERIFY(progressModal);
    QCOMPARE(answerer.records().at(3).title, QStringLiteral("Подтверждение"));
    QVERIFY(!parent.findChild<zor::gui::ProgressWindow *>()); // gone with the run

    const QByteArray text = readAll(path);
    const int lineLength = 8 + 2 + 8 * 9 + 2;
    QVERIFY(text.size() > 0);
    QCOMPARE(text.size() % lineLength, 0);
    const int lines = text.size() / lineLength;
    QCOMPARE(text.mid(0, lineLength), QByteArray("00000000 |" + repeated(" 00000000", 8) + "\r\n"));
    const QByteArray last = text.mid((lines - 1) * lineLength, 8);
    QCOMPARE(last, QStringLiteral("%1").arg((lines - 1) * 8, 8, 16, QLatin1Char('0')).toUpper().toLatin1());
    QVERIFY(text.endsWith("\r\n"));
}

void TestDumpDlg::longFillShowsProgressAndCancels()
{
    zorsim::setJournalEnabled(false);
    const uint32_t first = 0x500000;
    DumpDlg dialog(DumpDlg::Fill, first, 8192, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn(QString(), "FFB00000", -1, "5A5A5A5A"));
    answerer.answerNextWith([](QWidget *w) { part<QPushButton>(w, "btnCancel")->click(); });
    answerer.answerNext(QMessageBox::Yes);
    dialog.exec();
    QCOMPARE(unexpectedOtherThanProgress(answerer), 0);
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(isProgressWindow(answerer.records().at(1)));
    // The dialog and the confirmation; no box after a cancel without failures.
    QCOMPARE(otherThanProgress(answerer).size(), 2);
    // The fill went on from the start without a gap and then stopped.
    uint32_t written = 0;
    while (module_->readMemory(first + written) == 0x5A5A5A5Au)
        ++written;
    QVERIFY(written > 0);
    for (uint32_t k = written; k < written + 1000; ++k)
        QCOMPARE(module_->readMemory(first + k), 0u);
}

// /dev/full takes the file's opening but no byte: the dump stops at the
// first failed write and says why.
void TestDumpDlg::writeErrorStopsTheDump()
{
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full here");
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    // On a slow machine (a sanitizer build) the run lasts long enough before
    // the disk's refusal to show its progress window, which closes with the
    // run: it is not one of the dialogs answered here.
    answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
    answerer.answerNextWith(fillIn("00400000", "00100000", 3));
    answerer.answerNextWith(chooseFile("/dev/full"));
    answerer.answerNext(QMessageBox::Ok);
    dialog.exec();
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(2).title, kErrorTitle);
    // The reason in the program's words, not the C library's English.
    QCOMPARE(answerer.records().at(2).text, QStringLiteral("Ошибка записи файла\nНет места на диске."));
    // It stopped long before the end of the range.
    QVERIFY(memoryReads().size() < 0x10000u);
    QVERIFY(QFileInfo("/dev/full").isFile() == false);
}

// A folder that takes no new file has the dump written over the file in
// place, into the room of the whole dump reserved first: on a disk without
// it the opening is refused saying so, before a word is read, and the
// previous file stays as it was.
void TestDumpDlg::dumpInPlaceOntoAFullDiskKeepsTheFile()
{
    if (!kOwnMounts)
        QSKIP("no mount namespace of this program's own here (root only)");
    const QString small = dir_.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(small));
    QVERIFY(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=512k") == 0);
    const QString path = small + QStringLiteral("/dump.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("old"), qint64(3));
    }
    QVERIFY(::chmod(QFile::encodeName(small).constData(), 0555) == 0);
    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    // 8192 lines of 84 bytes: more than the whole file system.
    answerer.answerNextWith(fillIn("00400000", "00010000", 2));
    answerer.answerNextWith(chooseFile(path));
    answerer.answerNext(QMessageBox::Ok);
    {
        zor::test::WithoutFileRights rights;
        QVERIFY(rights.ok());
        QVERIFY(::faccessat(AT_FDCWD, QFile::encodeName(small).constData(), W_OK, AT_EACCESS) != 0);
        dialog.exec();
    }
    ::chmod(QFile::encodeName(small).constData(), 0755);
    const QByteArray left = readAll(path);
    const QStringList names = QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot);
    ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(2).title, kErrorTitle);
    QCOMPARE(answerer.records().at(2).text,
             QStringLiteral("Ошибка открытия файла\nФайл %1 не удаётся переписать на месте, он остался прежним: "
                            "нет места на диске.")
                 .arg(path));
    QCOMPARE(left, QByteArray("old"));
    QCOMPARE(names, QStringList{QStringLiteral("dump.txt")});
    QVERIFY(memoryReads().empty());
}

// A word write is five carrier writes (address, data, strobe last);
// failing the strobe of word k leaves that word unwritten.
// The whole dump fits in the file's buffer, so the disk only refuses it when
// the file is closed: the box shows and the previous file stays whole.
void TestDumpDlg::bufferedWriteErrorKeepsTheOldFile()
{
    const QString path = dir_.filePath(QStringLiteral("buffered.txt"));
    const QByteArray old(4000, 'o');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files);

    DumpDlg dialog(DumpDlg::Dump, 0x400000, 64, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn("00400000", "00000040", 3));
    answerer.answerNextWith(chooseFile(path));
    answerer.answerNext(QMessageBox::Ok);
    {
        zor::test::FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        dialog.exec();
    }
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(2).title, kErrorTitle);
    QCOMPARE(answerer.records().at(2).text,
             QStringLiteral("Ошибка записи файла\nФайл %1 не удаётся сохранить: превышен допустимый размер файла.")
                 .arg(path));
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);
}

void TestDumpDlg::failedFillWritesAreReported()
{
    for (uint32_t k = 0; k < 8; ++k)
        module_->writeMemory(0x480100 + k, 0x11111111u);
    zorsim::failCall("karbase_m_out16", 5 * 2 + 5, VI_ERROR_TMO);
    zorsim::failCall("karbase_m_out16", 5 * 5 + 5, VI_ERROR_SYSTEM_ERROR);
    DumpDlg dialog(DumpDlg::Fill, 0x480100, 8, &device_);
    ModalAnswerer answerer;
    answerer.answerNextWith(fillIn("00480100", "00000008", -1, "22222222"));
    answerer.answerNext(QMessageBox::Ok);
    dialog.exec();
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().at(1).title, kErrorTitle);
    QCOMPARE(answerer.records().at(1).icon, QMessageBox::Critical);
    QCOMPARE(answerer.records().at(1).text,
             QStringLiteral("Не записано слов: 2\nПервый адрес: 00480102\n") + driverText(VI_ERROR_TMO));
    QVERIFY(!driverText(VI_ERROR_TMO).isEmpty());
    for (uint32_t k = 0; k < 8; ++k)
        QCOMPARE(module_->readMemory(0x480100 + k), k == 2 || k == 5 ? 0x11111111u : 0x22222222u);
}

void TestDumpDlg::renderBothModes()
{
    QStringList cut;
    for (int mode : {0, 1}) {
        DumpDlg dialog(mode, 0x486040, mode == 0 ? 64 : 8192, &device_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(zor::test::saveRender(&dialog, mode == 0 ? "viewer_dumpdlg_dump" : "viewer_dumpdlg_fill", true));
        for (QLabel *l : dialog.findChildren<QLabel *>())
            if (l->isVisible()
                && (l->width() < l->fontMetrics().horizontalAdvance(l->text().remove('&'))
                    || l->height() < l->fontMetrics().tightBoundingRect(l->text().remove('&')).height()))
                cut << l->objectName();
        for (QLineEdit *e : dialog.findChildren<QLineEdit *>())
            if (e->isVisible() && e->fontMetrics().horizontalAdvance("DDDDDDDD") + 8 > e->width())
                cut << e->objectName();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

QTEST_MAIN(TestDumpDlg)
#include "test_dumpdlg.moc"
