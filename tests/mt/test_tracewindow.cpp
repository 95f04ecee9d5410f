// Saved-trace windows opened through the main window on the simulated
// module: what each kind of file gives (box, title, icon, tree row, file
// name), the monitor's own recording refused by any name or hard link, the same path
// twice, nodes that are no file (a pipe, a socket, a folder, a device)
// refused at once, the close box, the close-trace command freeing the file, an
// unlisted window's destruction, and the main window destroyed with traces
// open (run under the address sanitizer too).
#include "mt_window_rig.h"

#include "config.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "fifo_watchdog.h"
#include "mainwindow_rig.h"
#include "modal_answerer.h"
#include "mtcontrol.h"
#include "trace_test_util.h"
#include "tracefile.h"
#include "tracewindow.h"
#include "tracewindowfactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace mtwindowtest;
using zor::gui::DeviceTreeModel;

namespace {

// What stands at the chosen path. files_data() passes the values as int, and files() casts them
// back. The Idle kinds stop the recording first, and the others leave it running while the file is
// chosen.
enum class Kind {
    Merged,
    Unmerged,
    NotATrace,
    MissingSideFile,
    RecordingIdle,
    RecordingIdleLink,
    Recording,
    RecordingLink,
    RecordingIdleHardLink,
    RecordingHardLink,
    // Nodes that would hold the window in open() or read(): refused at once.
    Pipe,
    // A sound trace whose side index alone is replaced by a pipe, so checking only the main file
    // would not be enough.
    PipeSideFile,
    Socket,
    Folder,
    Device,
};

// Writes count messages numbered from 0 and returns false at the first step that fails. With merge
// the index ends up inside the trace and no side file remains; without it the index stays beside
// the trace as ".index".
bool writeNumbered(const QString &path, int count, bool merge)
{
    TraceFile file;
    if (!file.create(path))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!tracetest::appendNumbered(file, quint64(i)))
            return false;
    }
    return file.close(merge);
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestTraceWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("VELNORA")); }
    // Runs before every test and every row of files_data(), so each starts with a main window of
    // its own. A failure here skips the test function.
    void init()
    {
        QVERIFY(rig.open());
        QVERIFY(rig.load(QStringLiteral(MT_DEMO_CONFIG)));
        rig.build();
        QVERIFY(rig.form().acShowTrace->isEnabled());
        // Made after the window is built, so it answers and records only the boxes of the test
        // itself.
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    // Runs after a failed test too, when a recording may still be going, so that is stopped before
    // the rig closes.
    void cleanup()
    {
        // One test destroys the main window itself, so there may be no control left to ask.
        if (rig.mtControl() != nullptr && rig.mtControl()->is_running())
            zor::gui::deviceActionBlock->acStopAll->trigger();
        // A box that no test had queued an answer for counts as a failure, even if the test's own
        // checks passed.
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    // Only the two sound traces open. The other rows must end in the error box, whatever the
    // reason for the refusal.
    void files_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("merged") << int(Kind::Merged) << true;
        QTest::newRow("unmerged") << int(Kind::Unmerged) << true;
        QTest::newRow("not a trace") << int(Kind::NotATrace) << false;
        QTest::newRow("side file missing") << int(Kind::MissingSideFile) << false;
        QTest::newRow("recording, idle") << int(Kind::RecordingIdle) << false;
        QTest::newRow("recording, idle, by a link") << int(Kind::RecordingIdleLink) << false;
        QTest::newRow("recording") << int(Kind::Recording) << false;
        QTest::newRow("recording, by a link") << int(Kind::RecordingLink) << false;
        QTest::newRow("recording, idle, by a hard link") << int(Kind::RecordingIdleHardLink) << false;
        QTest::newRow("recording, by a hard link") << int(Kind::RecordingHardLink) << false;
        QTest::newRow("a named pipe") << int(Kind::Pipe) << false;
        QTest::newRow("side file a named pipe") << int(Kind::PipeSideFile) << false;
        QTest::newRow("a socket") << int(Kind::Socket) << false;
        QTest::newRow("a folder") << int(Kind::Folder) << false;
        QTest::newRow("a device") << int(Kind::Device) << false;
    }
    void files()
    {
        QFETCH(int, kind);
        QFETCH(bool, opens);
        const Kind k = Kind(kind);
        MtControl *control = rig.mtControl();
        QDir().mkpath(rig.path(QStringLiteral("traces")));
        QString path = rig.path(QStringLiteral("traces/run 1.zort"));
        // Fixed before the switch, so it always names the file beside "run 1.zort", even when path
        // is later set to the recording itself.
        const QString side = path + QStringLiteral(".index");
        // Held outside the switch so that the socket node still exists when the window tries to
        // open it.
        std::unique_ptr<zor::test::SocketNode> socket;
        switch (k) {
        case Kind::Pipe:
            QVERIFY(zor::test::makeFifo(path));
            break;
        case Kind::PipeSideFile:
            QVERIFY(writeNumbered(path, 5, false));
            QVERIFY(QFile::remove(side));
            QVERIFY(zor::test::makeFifo(side));
            break;
        case Kind::Socket:
            socket = std::make_unique<zor::test::SocketNode>(path);
            QVERIFY(socket->ok());
            break;
        case Kind::Folder:
            QVERIFY(QDir().mkpath(path));
            break;
        // A symbolic link to a device that can be read without end, so a reader waiting for the
        // end of the file would never return.
        case Kind::Device:
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
            break;
        case Kind::Merged:
            QVERIFY(writeNumbered(path, 5, true));
            QVERIFY(!QFile::exists(path + QStringLiteral(".index")));
            break;
        case Kind::Unmerged:
            QVERIFY(writeNumbered(path, 5, false));
            QVERIFY(QFile::exists(path + QStringLiteral(".index")));
            break;
        case Kind::NotATrace:
            QVERIFY(tracetest::writeFile(path, QByteArray("<ZOR_CONFIG>\n</ZOR_CONFIG>\n")));
            break;
        case Kind::MissingSideFile:
            QVERIFY(writeNumbered(path, 5, false));
            QVERIFY(QFile::remove(path + QStringLiteral(".index")));
            break;
        case Kind::RecordingIdle:
        case Kind::RecordingIdleLink:
        case Kind::Recording:
        case Kind::RecordingLink:
        case Kind::RecordingIdleHardLink:
        case Kind::RecordingHardLink:
            zor::gui::deviceActionBlock->acStartCommon->trigger();
            QVERIFY(control->is_running());
            // The recording needs real content before it is offered to the window, so this waits
            // for 8 messages, for up to a minute.
            QTRY_VERIFY_WITH_TIMEOUT(control->traceFile()->messageCount() >= 8, 60000);
            if (k == Kind::RecordingIdle || k == Kind::RecordingIdleLink || k == Kind::RecordingIdleHardLink) {
                zor::gui::deviceActionBlock->acStopAll->trigger();
                // After the stop the monitor still has the file open, now for reading, so the idle
                // recording is refused as well.
                QCOMPARE(control->traceFile()->state(), TraceFile::State::Reading);
            }
            if (k == Kind::RecordingIdleLink || k == Kind::RecordingLink) {
                // The side index linked too, so the file itself would open.
                QVERIFY(QFile::link(control->recordingPath(), path));
                QVERIFY(
                    QFile::link(control->recordingPath() + QStringLiteral(".index"), path + QStringLiteral(".index")));
            } else if (k == Kind::RecordingIdleHardLink || k == Kind::RecordingHardLink) {
                // Other names of the recording's and its index's inodes.
                for (const QString &ending : {QString(), QStringLiteral(".index")})
                    QCOMPARE(::link(QFile::encodeName(control->recordingPath() + ending).constData(),
                                    QFile::encodeName(path + ending).constData()),
                             0);
            } else
                path = control->recordingPath();
            break;
        }
        // Taken before the attempt to open, and used later to show that a running recording went
        // on growing.
        const quint64 recorded = control->traceFile()->messageCount();

        DeviceTreeModel *model = rig.window->deviceModel();
        const QModelIndex folder = model->index(1, 0);
        // The folder has one row before any saved trace is opened. The counts below build on it.
        QCOMPARE(model->rowCount(folder), 1);
        // The dialog comes first, the box after it.
        answerer->answerNextWith(mainwindow_test::chooseFile(path));
        if (!opens)
            answerer->answerNext(QMessageBox::Ok);
        // Started before the command, because an open() that blocked on a pipe would never get to
        // a later check. It covers both the trace and its side index.
        zor::test::FifoWatchdog watchdog({path, side});
        rig.form().acShowTrace->trigger();
        watchdog.stop();
        QVERIFY(!watchdog.fired());
        // The file dialog is one record, and a refused file adds the error box as the second.
        QCOMPARE(answerer->records().size(), opens ? 1 : 2);
        QCOMPARE(answerer->unexpected(), 0);
        // The nodes must be left as they were: a pipe is still a pipe, and no other kind has
        // turned into one.
        QCOMPARE(zor::test::isFifo(path), k == Kind::Pipe);
        QCOMPARE(zor::test::isFifo(side), k == Kind::PipeSideFile);
        // The refusal must not have created anything inside the folder either.
        if (k == Kind::Folder)
            QVERIFY(QDir(path).isEmpty());
        if (k == Kind::Device)
            QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/zero"));

        const QList<QMdiSubWindow *> subs = rig.form().mdiArea->subWindowList();
        TraceWindow *window = nullptr;
        for (QMdiSubWindow *sub : subs) {
            if (auto *w = qobject_cast<TraceWindow *>(sub->widget()))
                window = w;
        }
        // A refused file still leaves a window in the area. It keeps the path but, as checked
        // below, gets neither the title with the path nor a row in the tree.
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisibleTo(rig.form().mdiArea));
        QCOMPARE(window->fileName(), path);
        if (opens) {
            QCOMPARE(window->windowTitle(), utf8("Трасса ") + path);
            QVERIFY(window->testAttribute(Qt::WA_SetWindowIcon));
            // QIcon has no comparison, so both icons are drawn at 16 by 16 and the images
            // compared.
            QCOMPARE(window->windowIcon().pixmap(16, 16).toImage(),
                     QIcon(QStringLiteral(":/icons/opentrace.png")).pixmap(16, 16).toImage());
            QCOMPARE(model->rowCount(folder), 2);
            // The new row comes before the one that was already in the folder.
            const QModelIndex row = model->index(0, 0, folder);
            QCOMPARE(model->traceOf(row), window);
            QCOMPARE(model->data(row).toString(), utf8("run 1.zort\n") + rig.path(QStringLiteral("traces")));
        } else {
            // Record 0 is the file dialog, so the box is record 1.
            const zor::test::ModalRecord box = answerer->records().at(1);
            QCOMPARE(box.title, utf8("Ошибка"));
            QCOMPARE(box.text, utf8("Не удалось открыть файл\n") + path);
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box.defaultButton, QMessageBox::Ok);
            QCOMPARE(box.parent.data(), static_cast<QWidget *>(rig.window.get()));
            QCOMPARE(window->windowTitle(), utf8("Трасса"));
            QVERIFY(!window->testAttribute(Qt::WA_SetWindowIcon));
            QCOMPARE(model->rowCount(folder), 1);
        }

        // The refused recording goes on and is reopened whole at the stop.
        if (k == Kind::Recording || k == Kind::RecordingLink || k == Kind::RecordingHardLink) {
            QVERIFY(control->is_running());
            // More than 4 further messages after the refusal show that the recording was not
            // disturbed.
            QTRY_VERIFY_WITH_TIMEOUT(control->traceFile()->messageCount() > recorded + 4, 60000);
            zor::gui::deviceActionBlock->acStopAll->trigger();
            TraceFile *file = control->traceFile();
            QCOMPARE(file->state(), TraceFile::State::Reading);
            // Its side index is still there: no other object merged it away.
            QVERIFY(QFile::exists(control->recordingPath() + QStringLiteral(".index")));
            const quint64 count = file->messageCount();
            QVERIFY(count > recorded + 4);
            // A second reader, independent of the monitor's own object, goes through the whole
            // file to show that nothing in it was damaged.
            TraceFile reread;
            QVERIFY(reread.open(control->recordingPath()));
            QCOMPARE(reread.messageCount(), count);
            std::vector<TraceIndexRecord> index(count);
            QVERIFY(reread.readIndex(index.data(), quint32(count), 0));
            for (quint64 i = 0; i < count; ++i) {
                // One element more than needed, so a message without words still has a valid
                // buffer to pass.
                std::vector<WordRecord> words(index[i].word_count + 1);
                QVERIFY(reread.readWords(words.data(), index[i].word_count, index[i].offset));
            }
        }
        // The tree does not list this window, so the test removes it itself.
        if (!opens)
            delete window; // never listed: the model stays as it is
    }

    // One path twice gives two windows and rows, each with its own file;
    // the close box hides a window and keeps its row; the close-trace
    // command removes the row and closes the file.
    void twoWindowsCloseBoxAndCloseTrace()
    {
        const QString path = rig.path(QStringLiteral("twice.zort"));
        QVERIFY(writeNumbered(path, 7, true));
        DeviceTreeModel *model = rig.window->deviceModel();
        const QModelIndex folder = model->index(1, 0);
        const zor::gui::TraceWindowFactory &factory = zor::gui::traceWindowFactory();

        // Taken after the file has been written and closed, so the later differences come from the
        // windows alone.
        const int before = openDescriptors();
        TraceWindow *first = factory.create(path);
        first->subWindow()->show();
        const int withOne = openDescriptors();
        QVERIFY2(withOne > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(withOne)));
        TraceWindow *second = factory.create(path);
        second->subWindow()->show();
        // The second window must cost as many descriptors as the first, which shows that they do
        // not share a file. If one window takes 30 to 31, two must give 32.
        QCOMPARE(openDescriptors(), withOne + (withOne - before));
        QCOMPARE(model->rowCount(folder), 3);
        QCOMPARE(model->traceOf(model->index(0, 0, folder)), first);
        QCOMPARE(model->traceOf(model->index(1, 0, folder)), second);

        // close() returns false because the sub-window refuses to be closed and is only hidden.
        // Its row and its open file stay.
        QVERIFY(!first->subWindow()->close()); // the close box
        QVERIFY(!first->subWindow()->isVisible());
        QCOMPARE(model->rowCount(folder), 3);
        QCOMPARE(openDescriptors(), withOne + (withOne - before));

        QSignalSpy destroyed(first, &QObject::destroyed);
        // The command acts on the current row of the view. The view shows a proxy model, so the
        // source index has to be mapped first.
        rig.window->deviceView()->setCurrentIndex(
            mainwindow_test::proxyIndexOf(*rig.window, model->index(0, 0, folder)));
        QVERIFY(rig.form().acCloseTrace->isEnabled());
        rig.form().acCloseTrace->trigger();
        // Checked straight after the command without running the event loop, so the window must be
        // gone when the command returns.
        QCOMPARE(destroyed.count(), 1);
        QCOMPARE(model->rowCount(folder), 2);
        // The second window's row moves up to 0 when the first one is removed.
        QCOMPARE(model->traceOf(model->index(0, 0, folder)), second);
        QCOMPARE(openDescriptors(), withOne);

        rig.window->deviceView()->setCurrentIndex(
            mainwindow_test::proxyIndexOf(*rig.window, model->index(0, 0, folder)));
        rig.form().acCloseTrace->trigger();
        QCOMPARE(model->rowCount(folder), 1);
        // Back to the starting count, so neither window left a descriptor open.
        QCOMPARE(openDescriptors(), before);
    }

    // A window whose file did not open is not listed; destroying it sends
    // the model nothing.
    void unlistedWindowLeavesTheModelAlone()
    {
        const QString path = rig.path(QStringLiteral("absent.zort"));
        DeviceTreeModel *model = rig.window->deviceModel();
        // Queued before the call, as create() shows the error box before it returns. No file
        // dialog is involved here, so the box is the only record.
        answerer->answerNext(QMessageBox::Ok);
        TraceWindow *window = zor::gui::traceWindowFactory().create(path);
        QCOMPARE(answerer->records().size(), 1);
        // The spies are attached once the window exists, so they count only what its destruction
        // sends.
        QSignalSpy removing(model, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy inserting(model, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelAboutToBeReset);
        delete window;
        QCOMPARE(removing.count(), 0);
        QCOMPARE(inserting.count(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(model->rowCount(model->index(1, 0)), 1);
    }

    // Destroyed with two traces open, the main window takes them first.
    void mainWindowDestroyedWithTracesOpen()
    {
        const QString path = rig.path(QStringLiteral("open at exit.zort"));
        QVERIFY(writeNumbered(path, 3, false));
        // The main window is already up at this point, so its own descriptors are part of this
        // number.
        const int before = openDescriptors();
        TraceWindow *first = zor::gui::traceWindowFactory().create(path);
        TraceWindow *second = zor::gui::traceWindowFactory().create(path);
        QSignalSpy firstGone(first, &QObject::destroyed);
        QSignalSpy secondGone(second, &QObject::destroyed);
        QCOMPARE(rig.window->deviceModel()->rowCount(rig.window->deviceModel()->index(1, 0)), 3);
        // The window is closed and destroyed within the test, while both traces are still open and
        // listed.
        rig.window->close();
        rig.window.reset();
        QCOMPARE(firstGone.count(), 1);
        QCOMPARE(secondGone.count(), 1);
        // The global pointer must be cleared with the window, or later users would follow it to a
        // destroyed model.
        QVERIFY(zor::gui::deviceTreeModel == nullptr);
        // Not an exact match, because the main window's own descriptors may close along with those
        // of the traces.
        QVERIFY(openDescriptors() <= before);
    }

private:
    MainRig rig;
    // Created in init() and dropped in cleanup() before the rig closes, so it lives only while a
    // test runs.
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestTraceWindow)
#include "test_tracewindow.moc"
