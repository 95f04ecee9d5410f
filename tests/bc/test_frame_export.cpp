// The frame export of the bus controller window: the bytes of both kinds
// against files written out by hand, the kind by the name, the folder the
// dialog starts in, and the failures to open and to write, through the real
// window with the file dialog and the boxes answered.
#include "bc_role.h"
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "fifo_watchdog.h"
#include "frame_export_rig.h"
#include "framemodel.h"
#include "modal_answerer.h"
#include "save_dialog.h"
#include "without_file_rights.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace bctest;
using zor::device::BcConfig;
using zor::test::ModalAnswerer;

namespace {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

// The settings entry that remembers the folder of the last successful export. The tests read and
// write it directly to see when the window changes it.
const QString kKey = QStringLiteral("exportframepath");

// Mounts of this test program's own, taken before main() while it has one
// thread: a small file system mounted on a test's folder is seen by no other
// process.
const bool kOwnMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;

// A minor number of the miscellaneous devices (major 10) that no driver
// has taken here, or -1: opening its node finds no driver.
int freeMiscMinor()
{
    QFile misc(QStringLiteral("/proc/misc"));
    // The same -1 as for "none free", so the caller has a single case to skip on.
    if (!misc.open(QIODevice::ReadOnly))
        return -1;
    QList<int> taken;
    for (const QByteArray &line : misc.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The text ends with a line break, so the last piece is empty. Without this test it would
        // be read as the number 0.
        if (!fields.isEmpty() && !fields.first().isEmpty())
            taken << fields.first().toInt();
    }
    // The range the kernel's list leaves to local use.
    for (int minor = 240; minor < 255; ++minor) {
        if (!taken.contains(minor))
            return minor;
    }
    // The caller skips its row on -1, as there is no node that would find no driver.
    return -1;
}

// Looked up anew on each call, so no reference is kept across resetConfig().
BcConfig &bc()
{
    return currentConfig()->bc;
}

// Empty both when the entry is absent and when it holds an empty text; a test that must tell these
// apart asks QSettings::contains().
QString storedPath()
{
    return QSettings().value(kKey).toString();
}

// Decodes with the system's iconv; the exit code tells whether every byte
// was valid Windows-1251.
bool iconvDecode(const QString &path, QString &text)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1251"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path});
    // An iconv that is missing, hangs for a minute, crashes or meets a byte it cannot convert
    // counts as a failure, and `text` is then left as it was.
    if (!iconv.waitForFinished(60000) || iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0)
        return false;
    text = QString::fromUtf8(iconv.readAllStandardOutput());
    return true;
}

} // namespace

// Drives the real window through its export. init() gives each row empty settings, a new folder
// and a new answerer; the test calls open(), queues its answers and starts the export; cleanup()
// checks that the queue was used up and takes everything down. Answers are queued beforehand
// because exportFrame() returns only after its dialogs are closed.
class TestFrameExport : public QObject
{
    Q_OBJECT

private:
    // The window over the frame, the configuration file in the test's
    // folder.
    void open(const std::vector<Msg> &frame)
    {
        // The frame is put in place before the window is created, so the window shows it from the
        // start.
        resetConfig();
        setFrame(frame);
        // Gives the configuration a file, and so a folder: this is where the dialog starts while
        // no export folder is stored.
        currentSession()->confFile()->save_as(confDir().toLocal8Bit().toStdString() + "/frame.zorcfg");
        // The window begins over an unmodified configuration, whatever setting the frame and
        // saving it have left.
        bc().set_modified(false);
        // Comes before create(), which makes the control and the window of the role. cleanup()
        // sets the factories back to empty ones.
        installBcRole();
        bc().equip()->create();
        // The window belongs to the equipment; this pointer only borrows it, and cleanup() clears
        // it after destroy().
        window = static_cast<BcWindow *>(bc().equip()->window());
        QVERIFY(window != nullptr);
        window->show();
    }
    // Sets the two choices that change the exported text: the width mode in the model and the
    // details box on the form.
    void setLook(int widthMode, bool details)
    {
        window->frameModel()->setWidthMode(msglayout::WidthMode(widthMode));
        QCheckBox *box = window->form()->cbDetails;
        // Clicked like an operator would, so the window's own reaction to a click runs too;
        // setChecked() would not send clicked(). A click toggles, so it is made only when the
        // state differs.
        if (box->isChecked() != details)
            box->click();
        QCOMPARE(box->isChecked(), details);
    }
    // Runs the export with the name typed into the dialog.
    void exportTo(const QString &typed, SeenDialog *seen = nullptr)
    {
        // The answer must wait in the queue before the export starts, since the dialog blocks this
        // thread. With `seen` given, the dialog's state is noted there for the test.
        answerer->answerNextWith(typeFileName(typed, seen));
        window->exportFrame();
    }
    QString confDir() const { return QDir(dir->path()).filePath(QStringLiteral("conf")); }
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    // Lists what a folder holds, sorted by name so that it can be compared with a fixed list.
    // QDir::System is needed for pipes, sockets and device nodes, which a plain file filter leaves
    // out.
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ModalAnswerer> answerer;
    // Null while no window is open; cleanup() relies on this for a test that ended before open()
    // got that far.
    BcWindow *window = nullptr;

private slots:
    void initTestCase()
    {
        // As start-up sets it: the settings store the export uses.
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
    }
    void init()
    {
        // A folder stored by an earlier test would change where the next dialog starts.
        QSettings().clear();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // open() saves the configuration into this folder, so it has to be there first.
        QVERIFY(QDir().mkpath(confDir()));
        answerer = std::make_unique<ModalAnswerer>();
    }
    void cleanup()
    {
        // A dialog or box that no answer was queued for means the window asked something the test
        // did not foresee.
        QCOMPARE(answerer->unexpected(), 0);
        // An answer left over means that an expected dialog did not appear.
        QCOMPARE(answerer->pending(), 0);
        answerer.reset();
        if (window != nullptr) {
            // The window goes before the configuration is reset, because it shows that
            // configuration.
            bc().equip()->destroy();
            window = nullptr;
        }
        BcEquip::factories() = zor::core::RoleFactories();
        resetConfig();
        // Last, when the window that worked with files in this folder is gone.
        dir.reset();
    }

    // Ten rows: the empty frame in both kinds, and three messages in two width modes, with and
    // without details, in both kinds. The name of the reference file is put together from the same
    // values, for example three-w2-nodetails.txt.
    void exactBytes_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("widthMode");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty, web page") << 0 << 0 << true << "out.html"
                                         << "empty.html";
        QTest::newRow("empty, text") << 0 << 0 << true << "out.txt"
                                     << "empty.txt";
        for (int mode : {0, 2}) {
            for (bool details : {true, false}) {
                const QString stem = QStringLiteral("three-w%1-%2").arg(mode).arg(details ? "details" : "nodetails");
                for (const char *ext : {"html", "txt"}) {
                    QTest::addRow("three, width %d, details %s, %s", mode, details ? "on" : "off", ext)
                        << 3 << mode << details << QStringLiteral("out.") + ext << stem + QLatin1Char('.') + ext;
                }
            }
        }
    }
    void exactBytes()
    {
        QFETCH(int, messages);
        QFETCH(int, widthMode);
        QFETCH(bool, details);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // A count of 0 stands for the empty frame; other counts give the fixed frame of three
        // messages.
        open(messages > 0 ? threeMessageFrame() : std::vector<Msg>());
        setLook(widthMode, details);
        exportTo(path(name));
        // One record is the file dialog alone, so no failure box came after it.
        QCOMPARE(answerer->records().size(), 1);
        const QByteArray want = expectedFile(expected);
        // expectedFile() answers with this text when the reference is absent. Checked apart, so
        // that a missing reference is not reported as wrong bytes.
        QVERIFY(want != "(missing)");
        // Compared as bytes and not as text, so the encoding and the line ends are part of the
        // check.
        QCOMPARE(readBytes(path(name)), want);
    }

    // With the filter as the dialog opens, the name decides the kind,
    // case-sensitively.
    void kindByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a.html") << "a.html"
                                << "a.html"
                                << "three-w0-details.html";
        QTest::newRow("a.htm") << "a.htm"
                               << "a.htm"
                               << "three-w0-details.html";
        QTest::newRow("a.txt") << "a.txt"
                               << "a.txt"
                               << "three-w0-details.txt";
        // "HTML" in capitals is not one of the known endings, so the ending of the web page
        // filter, selected when the dialog opens, is added after it.
        QTest::newRow("a.HTML") << "a.HTML"
                                << "a.HTML.html"
                                << "three-w0-details.html";
        QTest::newRow("a") << "a"
                           << "a.html"
                           << "three-w0-details.html";
        // Only the end of the name counts: the .txt in the middle does not make this a text
        // export.
        QTest::newRow("a.txt.bak") << "a.txt.bak"
                                   << "a.txt.bak.html"
                                   << "three-w0-details.html";
    }
    void kindByName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, expected);
        open(threeMessageFrame());
        // A folder of its own, so that the listing shows the written file and nothing else, under
        // exactly the name expected.
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        exportTo(QDir(out).filePath(typed));
        QCOMPARE(filesIn(out), QStringList{written});
        QCOMPARE(readBytes(QDir(out).filePath(written)), expectedFile(expected));
    }

    // A name without either ending takes the ending of the filter chosen;
    // a name with one keeps its kind whatever the filter.
    void filterDecidesAnUnendedName_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        // These must be the dialog's filter texts letter for letter, as a filter is chosen by its
        // text.
        const QString page = QStringLiteral("Веб-страница (*.html *.htm)");
        const QString text = QStringLiteral("Обычный текст (*.txt)");
        QTest::newRow("text chosen, a") << text << "a"
                                        << "a.txt"
                                        << "three-w0-details.txt";
        QTest::newRow("text chosen, a.HTML") << text << "a.HTML"
                                             << "a.HTML.txt"
                                             << "three-w0-details.txt";
        // The ending .htm is known, so the web page is written although the text filter is chosen.
        QTest::newRow("text chosen, a.htm") << text << "a.htm"
                                            << "a.htm"
                                            << "three-w0-details.html";
        QTest::newRow("page chosen, a.txt") << page << "a.txt"
                                            << "a.txt"
                                            << "three-w0-details.txt";
    }
    void filterDecidesAnUnendedName()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, expected);
        open(threeMessageFrame());
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        // Chooses the filter as well as typing the name, unlike exportTo(), which leaves the
        // filter as the dialog opened with it.
        answerer->answerNextWith(zor::test::typeSaveName(QDir(out).filePath(typed), filter));
        window->exportFrame();
        QCOMPARE(filesIn(out), QStringList{written});
        QCOMPARE(readBytes(QDir(out).filePath(written)), expectedFile(expected));
    }

    // Both kinds against a file of their name that is there already, the
    // name typed with and without its ending: "No" leaves the file's bytes.
    void takenFileIsAskedAbout_data()
    {
        zor::test::addReplaceRows({{QStringLiteral("Веб-страница (*.html *.htm)"), QStringLiteral(".html")},
                                   {QStringLiteral("Обычный текст (*.txt)"), QStringLiteral(".txt")}});
    }
    void takenFileIsAskedAbout()
    {
        // The columns come from addReplaceRows(), which is given only the filters and their
        // endings; their names and types must match what is fetched here.
        QFETCH(QString, filter);
        QFETCH(QString, ending);
        QFETCH(bool, typedWithEnding);
        QFETCH(int, answer);
        open(threeMessageFrame());
        const QString out = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString keep = QDir(out).filePath(QStringLiteral("keep") + ending);
        const QByteArray before("not to be lost");
        {
            // The inner block closes the file, so its bytes are on disk before the export looks at
            // it.
            QFile file(keep);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        // Queues the answers for the dialog and for the question about the file. The name is typed
        // with or without its ending, and both must lead to the same existing file.
        zor::test::queueReplaceAnswers(*answerer, typedWithEnding ? keep : QDir(out).filePath(QStringLiteral("keep")),
                                       QMessageBox::StandardButton(answer), filter);
        window->exportFrame();
        // The question names the file with its ending even when that was not typed, so the ending
        // is added before the check for an existing file.
        QCOMPARE(zor::test::boxTexts(*answerer),
                 QStringList{zor::test::qtReplaceQuestion(QStringLiteral("keep") + ending)});
        QCOMPARE(filesIn(out), QStringList{QStringLiteral("keep") + ending});
        // After "No" the old bytes must be there in full; after the other answer the file is the
        // complete export.
        QCOMPARE(readBytes(keep),
                 answer == QMessageBox::No ? before : expectedFile(QStringLiteral("three-w0-details") + ending));
    }

    void dialogStartsInTheConfigurationFolderThenWhereTheLastExportWent()
    {
        open(threeMessageFrame());
        SeenDialog first;
        const QString real = path(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real));
        // Exporting through a symbolic link shows whether the typed folder or the real one is
        // remembered.
        QVERIFY(QFile::link(real, path(QStringLiteral("link"))));
        exportTo(path(QStringLiteral("link/a.txt")), &first);
        QVERIFY(first.seen);
        QCOMPARE(first.caption, QStringLiteral("Сохранить кадр как"));
        // Canonical, because the temporary folder itself may be reached through a link on some
        // systems.
        QCOMPARE(first.directory, QFileInfo(confDir()).canonicalFilePath());
        QCOMPARE(first.filters,
                 QStringList({QStringLiteral("Веб-страница (*.html *.htm)"), QStringLiteral("Обычный текст (*.txt)")}));
        QCOMPARE(first.selectedFilter, QStringLiteral("Веб-страница (*.html *.htm)"));
        QVERIFY(QFileInfo(QDir(real).filePath(QStringLiteral("a.txt"))).isFile());

        // The folder reached through the link is stored as its real path.
        const QString canonicalReal = QFileInfo(real).canonicalFilePath();
        QCOMPARE(storedPath(), canonicalReal);
        // Makes sure the comparison above proves something: the stored path really has no part of
        // the link in it.
        QVERIFY(!canonicalReal.contains(QLatin1String("link")));
        SeenDialog second;
        exportTo(path(QStringLiteral("second.html")), &second);
        // The second dialog starts where the first export went and no longer in the
        // configuration's folder. The export then goes to the test's top folder, which becomes the
        // stored one.
        QCOMPARE(second.directory, canonicalReal);
        QCOMPARE(storedPath(), QFileInfo(dir->path()).canonicalFilePath());
    }

    void cancelledDialogWritesAndStoresNothing_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("no folder stored") << false;
        QTest::newRow("a folder stored") << true;
    }
    void cancelledDialogWritesAndStoresNothing()
    {
        QFETCH(bool, stored);
        open(threeMessageFrame());
        if (stored)
            QSettings().setValue(kKey, confDir());
        SeenDialog seen;
        answerer->answerNextWith(cancelFileDialog(&seen));
        window->exportFrame();
        QVERIFY(seen.seen);
        // The dialog alone: cancelling is not a failure and shows no box.
        QCOMPARE(answerer->records().size(), 1);
        // Asked with contains(), because a wrongly stored empty path would read the same as no
        // entry.
        QCOMPARE(QSettings().contains(kKey), stored);
        if (stored)
            QCOMPARE(storedPath(), confDir());
        // Both folders are listed, since a file could have been left in the start folder as well
        // as beside it.
        QCOMPARE(filesIn(confDir()), QStringList{QStringLiteral("frame.zorcfg")});
        QCOMPARE(filesIn(dir->path()), QStringList{QStringLiteral("conf")});
    }

    void openFailureShowsItsBox_data()
    {
        QTest::addColumn<QString>("name");
        // The line under the box's, "%1" the test's folder.
        QTest::addColumn<QString>("reason");
        QTest::newRow("an existing folder") << "d.txt" << QStringLiteral("Это папка, а не файл.");
        QTest::newRow("in a missing folder")
            << "missing/a.txt"
            << QStringLiteral("Новый файл в папке %1/missing не удаётся создать: нет такого файла или папки.");
    }
    void openFailureShowsItsBox()
    {
        QFETCH(QString, name);
        // Still has its "%1". The rows are made before init() creates the folder, so the real path
        // is filled in only when the box is compared.
        QFETCH(QString, reason);
        open(threeMessageFrame());
        // Made for both rows, so the closing checks on the folders are the same for each.
        QVERIFY(QDir().mkpath(path(QStringLiteral("d.txt"))));
        // A folder different from the export's target, to show that a failed export leaves the
        // entry alone.
        QSettings().setValue(kKey, confDir());
        const QString target = path(name);
        answerer->answerNextWith(typeFileName(target));
        // Answers are used in the order of the dialogs: first the file dialog, then the failure
        // box.
        answerer->answerNext(QMessageBox::Ok);
        window->exportFrame();

        QCOMPARE(answerer->records().size(), 2);
        // Record 0 is the file dialog, record 1 the box.
        const zor::test::ModalRecord &box = answerer->records().at(1);
        QCOMPARE(box.className, QStringLiteral("QMessageBox"));
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка открытия файла ") + target + QLatin1Char('\n')
                               + QString(reason).replace(QStringLiteral("%1"), dir->path()));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(window));
        QCOMPARE(storedPath(), confDir());
        QVERIFY(QFileInfo(path(QStringLiteral("d.txt"))).isDir());
        // The folder is still empty: nothing was written into it in place of the file.
        QCOMPARE(filesIn(path(QStringLiteral("d.txt"))), QStringList());
        QCOMPARE(filesIn(dir->path()), QStringList({QStringLiteral("conf"), QStringLiteral("d.txt")}));
    }

    // A named pipe would hold the window in open() until a reader came; a
    // socket cannot be written as a file: refused at once with the open
    // failure's box, the node left as it was and nothing else written.
    void pipeOrSocketIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe, as text") << "p.txt" << QStringLiteral("Это именованный канал, а не файл.");
        QTest::newRow("a named pipe, as a web page") << "p.html" << QStringLiteral("Это именованный канал, а не файл.");
        QTest::newRow("a socket") << "s.txt" << QStringLiteral("Это сокет, а не файл.");
    }
    void pipeOrSocketIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        open(threeMessageFrame());
        QSettings().setValue(kKey, confDir());
        const QString target = path(name);
        // Kept until the end of the test, so the socket's node belongs to a living object during
        // the export and the checks.
        std::unique_ptr<zor::test::SocketNode> socket;
        // The first letter of the name picks the kind of node: p for a pipe, s for a socket.
        if (name.startsWith(QLatin1Char('p')))
            QVERIFY(zor::test::makeFifo(target));
        else
            QVERIFY((socket = std::make_unique<zor::test::SocketNode>(target))->ok());
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        // Running before the export starts, so that an open() waiting for a reader shows up as a
        // failed check instead of a test that hangs.
        zor::test::FifoWatchdog watchdog({target});
        window->exportFrame();
        watchdog.stop();
        QVERIFY(!watchdog.fired());

        QCOMPARE(answerer->records().size(), 2);
        const zor::test::ModalRecord &box = answerer->records().at(1);
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка открытия файла ") + target + QLatin1Char('\n') + reason);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(window));
        QCOMPARE(storedPath(), confDir());
        // In the pipe rows the node must still be a pipe and not a regular file put in its place;
        // in the socket row there is no pipe and the answer must be false.
        QCOMPARE(zor::test::isFifo(target), socket == nullptr);
        QCOMPARE(filesIn(dir->path()), QStringList({QStringLiteral("conf"), name}));
    }

    // A device that takes nothing: Qt's buffer hides the failure until the
    // flush.
    void writeFailureShowsItsBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plain");
        QTest::newRow("text") << "x.txt"
                              << "y.txt";
        QTest::newRow("web page") << "x.html"
                                  << "y.html";
    }
    void writeFailureShowsItsBox()
    {
        QFETCH(QString, name);
        QFETCH(QString, plain);
        // A write to /dev/full fails with "no space left", which gives a full disk without filling
        // one.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QFAIL("/dev/full is missing");
        open(threeMessageFrame());
        setLook(2, true);
        const QString folder = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(name);
        // The link carries the ending, so the kind is chosen by name as usual while the bytes go
        // to the device.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
        QSettings().setValue(kKey, confDir());
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        window->exportFrame();

        QCOMPARE(answerer->records().size(), 2);
        const zor::test::ModalRecord &box = answerer->records().at(1);
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка записи в файл ") + target + QStringLiteral("\nНет места на диске."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(window));
        // The folder was good enough to open the target, but it is stored only after a complete
        // export.
        QCOMPARE(storedPath(), confDir());
        // The device node is written to, never replaced.
        QCOMPARE(QFileInfo(target).symLinkTarget(), QStringLiteral("/dev/full"));
        QCOMPARE(filesIn(folder), QStringList{name});

        // The same export beside it goes through.
        exportTo(QDir(folder).filePath(plain));
        // Two dialogs and one box: the second export brought no box.
        QCOMPARE(answerer->records().size(), 3);
        QCOMPARE(readBytes(QDir(folder).filePath(plain)),
                 expectedFile(QStringLiteral("three-w2-details.") + QFileInfo(plain).suffix()));
        // The same folder is stored now, so it was the failed write that held it back before.
        QCOMPARE(storedPath(), QFileInfo(folder).canonicalFilePath());
    }

    // A file that does not take the export gives its reason under the
    // box's line, each row a real one: where the folder takes no new file
    // the file is written in place, and a disk without the room for the
    // export keeps the file as it was; a running program is not written
    // over; a device node whose device or driver is not there.
    void openFailureGivesItsReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("in place onto a full disk")
            << "full" << QStringLiteral("Файл не удаётся переписать на месте, он остался прежним: нет места на диске.");
        QTest::newRow("in place onto a running program")
            << "running" << QStringLiteral("Файл не удаётся открыть для записи: это запущенная программа.");
        QTest::newRow("a device node without its device")
            << "no device" << QStringLiteral("Устройство, которому соответствует этот файл, отсутствует.");
        QTest::newRow("a device node without its driver")
            << "no driver" << QStringLiteral("Устройство отсутствует или не поддерживает эту операцию.");
    }
    void openFailureGivesItsReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Twelve times the three messages: more than the page the old file
        // takes on the small disk.
        std::vector<Msg> frame;
        for (int i = 0; i < 12; ++i) {
            const std::vector<Msg> three = threeMessageFrame();
            frame.insert(frame.end(), three.begin(), three.end());
        }
        open(frame);
        QSettings().setValue(kKey, confDir());
        const QString folder = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/frame.txt");
        // These two rows need a folder that takes no new file, so that the export has to write
        // over the existing one.
        const bool inPlace = kind == QLatin1String("full") || kind == QLatin1String("running");
        bool mounted = false;
        // Declared out here because the program has to run through the export and is stopped after
        // it.
        QProcess program;
        if (kind == QLatin1String("full")) {
            // Without a mount namespace of its own the test would mount where other processes can
            // see it.
            if (!kOwnMounts)
                QSKIP("no mount namespace of this program's own here (root only)");
            // 16k is four pages of 4096 bytes, and the old file takes a page of its own.
            QVERIFY(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16k") == 0);
            mounted = true;
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
            old.close();
            // The rest of the disk taken.
            QFile filler(folder + QStringLiteral("/filler"));
            // Unbuffered, so each write goes to the disk at once and its result tells whether
            // there was room.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // Ends at the first write that is not taken in full, when the disk has no page left.
            while (filler.write(QByteArray(4096, 'f')) == 4096) {}
        } else if (kind == QLatin1String("running")) {
            // A copy of a real program, since Linux refuses to open the file of a running program
            // for writing. Waiting for the start matters: before it the file is like any other.
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), target));
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            program.start(target, {QStringLiteral("600")});
            if (!program.waitForStarted(60000))
                QSKIP("the test's folder runs no program (mounted noexec)");
        } else {
            if (::geteuid() != 0)
                QSKIP("a device node is made by root only (CAP_MKNOD)");
            struct statvfs fs;
            // On a file system mounted nodev the open would fail for another reason than the one
            // this row expects.
            if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0 || (fs.f_flag & ST_NODEV) != 0)
                QSKIP("the test's folder opens no device node (mounted nodev)");
            // The memory devices' driver knows no minor 200; the
            // miscellaneous devices' finds no driver for a free minor.
            const int minor = kind == QLatin1String("no device") ? 200 : freeMiscMinor();
            if (minor < 0)
                QSKIP("no free minor number of the miscellaneous devices here");
            // Major 1 is the memory devices and major 10 the miscellaneous ones; the two rows
            // reach the two different messages through them.
            const dev_t device = kind == QLatin1String("no device") ? makedev(1, unsigned(minor))
                                                                    : makedev(10, unsigned(minor));
            QVERIFY(::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0600, device) == 0);
        }
        // Taken after the node or file is ready and before the folder is closed to writing.
        const QByteArray before = readBytes(target);
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        if (inPlace) {
            // Without write permission on the folder no temporary file can be made in it. Done
            // while the test still has its rights.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            // Root ignores permission bits, so for root the folder would still take new files. The
            // object lives only in this block, and the chmod, the kill and the unmount come after
            // it.
            zor::test::WithoutFileRights rights;
            QVERIFY(rights.ok());
            // AT_EACCESS asks for the effective user, the one the export's own calls are checked
            // against. If the folder were still writable, the row would test the wrong path.
            QVERIFY(::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0);
            window->exportFrame();
        } else {
            window->exportFrame();
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        // Read before the unmount, which takes the small disk's files out of sight.
        const QByteArray after = readBytes(target);
        const QStringList left = filesIn(folder);
        // The program is stopped and the disk unmounted before the first comparison, because a
        // failed QCOMPARE returns at once and would leave both behind.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(60000);
        }
        // MNT_DETACH takes the mount off the folder even if something still uses it, so the
        // temporary folder can be removed.
        if (mounted)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);

        QCOMPARE(answerer->records().size(), 2);
        const zor::test::ModalRecord &box = answerer->records().at(1);
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка открытия файла ") + target + QLatin1Char('\n') + reason);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(storedPath(), confDir());
        // A refused export must not have shortened or partly overwritten what was there.
        QCOMPARE(after, before);
        QCOMPARE(left, kind == QLatin1String("full")
                           ? QStringList({QStringLiteral("filler"), QStringLiteral("frame.txt")})
                           : QStringList{QStringLiteral("frame.txt")});
    }

    // A second export onto the same name replaces the file whole.
    void aSecondExportReplacesTheFile()
    {
        open(threeMessageFrame());
        const QString target = path(QStringLiteral("again.txt"));
        exportTo(target);
        QCOMPARE(readBytes(target), expectedFile(QStringLiteral("three-w0-details.txt")));
        // Another look gives other bytes, so anything left of the first export would show in the
        // comparison.
        setLook(2, false);
        exportTo(target);
        QCOMPARE(readBytes(target), expectedFile(QStringLiteral("three-w2-nodetails.txt")));
        QCOMPARE(filesIn(dir->path()), QStringList({QStringLiteral("again.txt"), QStringLiteral("conf")}));
    }

    // A write that fails on a regular file (here the file-size limit, which
    // holds for root too) keeps the previous export whole and leaves no
    // temporary file behind.
    void aFailedWriteKeepsThePreviousExport()
    {
        open(threeMessageFrame());
        const QString target = path(QStringLiteral("kept.txt"));
        exportTo(target);
        const QByteArray before = expectedFile(QStringLiteral("three-w0-details.txt"));
        QCOMPARE(readBytes(target), before);
        // The first export stored its own folder; this puts a different one there, so that the
        // failed export can be seen not to touch it.
        QSettings().setValue(kKey, confDir());

        setLook(2, true);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered, which lets the process raise it again later. The export
        // is longer than 200 bytes and fails on the way.
        small.rlim_cur = 200;
        // The signal's default action ends the process. Ignored, it lets the write return an error
        // that the window can report. It has to be set before the limit takes effect.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        window->exportFrame();
        // Restored straight after the export and before any comparison, so that a failed check
        // cannot leave the limit on the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        // The first export's dialog, the second one's dialog and the box, which is therefore
        // record 2.
        QCOMPARE(answerer->records().size(), 3);
        // Said as true of the file system's limit as of the process's.
        QCOMPARE(answerer->records().at(2).text,
                 QStringLiteral("Ошибка записи в файл ") + target
                     + QStringLiteral("\nФайл не удаётся сохранить: превышен допустимый размер файла."));
        QCOMPARE(readBytes(target), before);
        QCOMPARE(storedPath(), confDir());
        // A temporary file left beside the target would appear in this list.
        QCOMPARE(filesIn(dir->path()), QStringList({QStringLiteral("conf"), QStringLiteral("kept.txt")}));
    }

    // Decodes with a tool that shares no code with the export, so a mistake in the encoding cannot
    // cancel itself out. The page is checked by its characteristic pieces, the text as a whole.
    void iconvReadsBothKinds()
    {
        open(threeMessageFrame());
        setLook(2, true);
        exportTo(path(QStringLiteral("frame.html")));
        exportTo(path(QStringLiteral("frame.txt")));
        QString html;
        QString text;
        QVERIFY(iconvDecode(path(QStringLiteral("frame.html")), html));
        QVERIFY(iconvDecode(path(QStringLiteral("frame.txt")), text));
        QVERIFY(html.startsWith(QStringLiteral(
            "<html>\n<head><meta http-equiv=Content-Type content=text/html;charset=windows-1251 ></head>\n"
            "<body>\n<pre style=\"font-weight: bold;\">0000 А ")));
        QVERIFY(html.contains(QStringLiteral("       КУ \"Синхронизация (с СД)\"\n")));
        QVERIFY(html.contains(QStringLiteral("     <span style=\"color: #ff0000\">* ОШИБКИ КОДИРОВАНИЯ</span>\n")));
        // Three messages have two lines between them and none after the last.
        QCOMPARE(html.count(QStringLiteral("<hr>")), 2);
        QVERIFY(html.endsWith(QStringLiteral("</pre>\n</body>\n</html>\n")));
        // The text ends its lines with CR LF, the page with LF alone. The brackets split the
        // command into address, transmit bit, subaddress and count: 0822 is 01-0-01-02, 1442 is
        // 02-1-02-02. In 0BB80021 the upper half is 3000 ticks, the 750.00 us of the interval line
        // at four ticks each.
        const QString wantText = QStringLiteral("0000 А 0822 (01-0-01-02)\r\n"
                                                "       КШОУ\r\n"
                                                "     * ИНТЕРВАЛ 750.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА\r\n"
                                                "       1111 2222\r\n"
                                                "     * ОШИБКИ КОДИРОВАНИЯ\r\n"
                                                "       КС 0 0BB80021 00030822\r\n"
                                                "       СД 1 00000021 00022222\r\n"
                                                "\r\n"
                                                "0001 А 0822 (01-0-01-02)\r\n"
                                                "       1442 (02-1-02-02)\r\n"
                                                "       ОУОУ\r\n"
                                                "     * ИНТЕРВАЛ 750.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА\r\n"
                                                "\r\n"
                                                "0002 А 0811 (01-0-00-17)\r\n"
                                                "       КУ \"Синхронизация (с СД)\"\r\n"
                                                "     * ИНТЕРВАЛ 750.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА\r\n"
                                                "       1234\r\n");
        QCOMPARE(text, wantText);
    }

    // The export takes the frame as edited, not as loaded: a message removed
    // after the window opened is gone from the file.
    void exportsTheFrameAsEdited()
    {
        open(threeMessageFrame());
        // The model has to announce the removal before the list changes and close it afterwards,
        // or the view would work with rows that are gone.
        window->frameModel()->beginRemove(2);
        // The list holds plain pointers, so the message is deleted by hand before its entry is
        // dropped.
        delete bc().messages.back();
        bc().messages.pop_back();
        window->frameModel()->endRemove();
        bc().set_modified(true);
        exportTo(path(QStringLiteral("two.txt")));
        const QByteArray three = expectedFile(QStringLiteral("three-w0-details.txt"));
        // Finds the end of message 1: its last line break, the blank line, then the heading of
        // message 2. The cut falls before that first line break.
        const int third = three.indexOf("\r\n\r\n0002");
        // A result of -1 would mean the heading was not found, and the expectation below would not
        // be the first two messages.
        QVERIFY(third > 0);
        // The line break cut off above is put back, since the file ends with one and has no blank
        // line after its last message.
        QCOMPARE(readBytes(path(QStringLiteral("two.txt"))), three.left(third) + "\r\n");
    }
};

// Runs every private slot as a test inside an application object. The .moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestFrameExport)
#include "test_frame_export.moc"
