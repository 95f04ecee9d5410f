// The bus monitor window end to end in the main window on the simulated
// module: the demonstration configuration (an endless 100 ms frame of
// several formats on both buses, two terminals) started with the group
// start.  While it records, the window's viewer shows the newest message
// after every appended(), slider at the bottom, or has a follow waiting that
// will, page and slider still where the last follow left them; search and
// filter are off; the trace export is refused; after the stop search and
// filter are on again and the current message is the recording's last one,
// as the message text formatter writes it.  Exported after the stop, the
// recording opens in a listed trace window, which exports it again from its
// tree row.
//
// The test class carries the viewer's test name: the viewer lets its own
// tests read its page.
#include "mt_window_rig.h"

#include "config.h"
#include "deviceactionblock.h"
#include "filteredtrace.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "mainwindow_rig.h"
#include "modal_answerer.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "textbuilder.h"
#include "tracedecoder.h"
#include "tracefile.h"
#include "tracemessagereader.h"
#include "tracetextformatter.h"
#include "tracewin.h"
#include "tracewindow.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"

#include <QTextDocument>
#include <QDir>
#include <QtTest>

using namespace mtwindowtest;
using zor::gui::DeviceTreeModel;

namespace {

// The text of message n as the formatter writes it, in plain mode.
QString formatterText(const TraceFile &file, quint64 n)
{
    const TraceDecoderSettings settings = decoderSettingsOf(&file);
    TraceMessageReader reader(&file, &settings);
    ReadMessage message;
    if (reader.read(n, message) != TraceMessageReader::Status::Read)
        return QStringLiteral("(message unreadable)");
    TraceTextFormatter formatter;
    formatter.setLayout(0);
    formatter.setBaseTime(file.header().start_time);
    zor::core::TextBuilder builder;
    formatter.buildMessageText(builder, n, message.decoded, message.words, message.previousOrNull());
    return builder.text();
}

// Lines without their trailing blanks, so a typeset page and a plain text
// compare.
QStringList linesOf(const QString &text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')) || line.endsWith(QChar(0x2029)))
            line.chop(1);
        lines << line;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestTracewin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("VELNORA")); }
    void init()
    {
        QVERIFY(rig.open());
        QVERIFY(rig.load(QStringLiteral(MT_DEMO_CONFIG)));
        rig.build();
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanup()
    {
        if (rig.mtControl() != nullptr && rig.mtControl()->is_running())
            zor::gui::deviceActionBlock->acStopAll->trigger();
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        rig.close();
    }

    void groupStartRecordsLive()
    {
        MtWindow *window = rig.mtWindow();
        Tracewin &viewer = *window->viewer();
        window->subWindow()->show();
        TraceFile *file = rig.mtControl()->traceFile();

        // Connected before the start, which makes the viewer bind the new
        // recording again: this runs before the viewer's own handler and
        // notes the newest message the viewer is about to see.
        quint64 newest = 0;
        connect(file, &TraceFile::appended, this, [&] { newest = file->messageCount(); });

        zor::gui::deviceActionBlock->acStartCommon->trigger();
        QVERIFY(rig.mtControl()->is_running());
        QCOMPARE(answerer->records().size(), 0);
        QCOMPARE(currentConfig()->bc.equip()->control()->is_running(), true);
        QCOMPARE(currentConfig()->rt[0]->equip()->control()->is_running(), true);
        QCOMPARE(currentConfig()->rt[1]->equip()->control()->is_running(), true);

        // Connected after the viewer: it has handled each appended() before
        // this runs.  The acquisition thread may have appended more since;
        // the current message is at least the newest one noted before (or a
        // follow is waiting, which will show a newer one).  The slider stands
        // where the page is: at its end for the count the viewer went by, or,
        // while a follow waits, where the last follow left it, at that
        // follow's newest message (at the top when the first burst brought a
        // single message: page and slider both show message 0 of 1 until the
        // follow is due).
        int checks = 0;
        QString failure;
        connect(file, &TraceFile::appended, this, [&] {
            ++checks;
            const quint64 count = viewer.shownView().count();
            if (newest < 2 || !failure.isEmpty())
                return;
            const TracePage &page = viewer.pager().page();
            const QSlider &slider = *viewer.form()->slider;
            const bool waiting = viewer.follow().waiting();
            const int sliderWanted = waiting
                                         ? tracewinrules::sliderValue(page.currentPosition, page.currentPosition + 1,
                                                                      slider.maximum() - slider.minimum())
                                         : slider.maximum();
            const bool behind = page.currentPosition + 1 < newest && !waiting;
            if (!page.hasCurrent() || behind || page.currentPosition >= count)
                failure = QStringLiteral("check %1: current %2 of %3 (newest before %4)")
                              .arg(checks)
                              .arg(page.currentPosition)
                              .arg(count)
                              .arg(newest);
            else if (slider.sliderPosition() != sliderWanted)
                failure = QStringLiteral("check %1: slider at %2, not %3, current %4 of %5%6")
                              .arg(checks)
                              .arg(slider.sliderPosition())
                              .arg(sliderWanted)
                              .arg(page.currentPosition)
                              .arg(count)
                              .arg(waiting ? QStringLiteral(", a follow waiting") : QString());
            else if (viewer.form()->search->isEnabled() || viewer.form()->filter->isEnabled())
                failure = QStringLiteral("check %1: search or filter on").arg(checks);
        });
        // Ten passes of the frame, four messages each, and at least three
        // appended() handled: a starved main thread takes many bursts in one.
        QTRY_VERIFY_WITH_TIMEOUT(file->messageCount() >= 40 && checks >= 3, 60000);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The export is refused while the monitor runs: no dialog, no file.
        const QStringList before = QDir(rig.dir->path()).entryList(QDir::Files);
        answerer->answerNext(QMessageBox::Ok);
        rig.form().acSaveTrace->trigger();
        QCOMPARE(answerer->records().size(), 1);
        const zor::test::ModalRecord box = answerer->records().at(0);
        QCOMPARE(box.title, QStringLiteral("Запрет"));
        QCOMPARE(box.text, QStringLiteral("Невозможно выполнить операцию при работающем устройстве"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(window));
        QCOMPARE(QDir(rig.dir->path()).entryList(QDir::Files), before);
        QVERIFY(rig.mtControl()->is_running());

        zor::gui::deviceActionBlock->acStopAll->trigger();
        QVERIFY(!rig.mtControl()->is_running());
        QCOMPARE(file->state(), TraceFile::State::Reading);
        QVERIFY(viewer.form()->search->isEnabled());
        QVERIFY(viewer.form()->filter->isEnabled());

        const quint64 count = file->messageCount();
        QVERIFY(count >= 40);
        QTRY_COMPARE(viewer.pager().page().currentPosition, count - 1);
        QVERIFY(viewer.pager().page().hasCurrent());
        QCOMPARE(viewer.form()->slider->sliderPosition(), viewer.form()->slider->maximum());
        const QString shown =
            viewer.pager().page().messages[viewer.pager().page().currentIndex]->document->toPlainText();
        const QString expected = formatterText(*file, count - 1);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(linesOf(shown), linesOf(expected));
    }

    // After the stop the recording is exported with the main window's
    // command; the file opens in a listed trace window, which exports it
    // again through its tree row.  Every copy holds the whole recording.
    void savedAfterStopOpensInATraceWindow()
    {
        MtControl *control = rig.mtControl();
        zor::gui::deviceActionBlock->acStartCommon->trigger();
        QVERIFY(control->is_running());
        QTRY_VERIFY_WITH_TIMEOUT(control->traceFile()->messageCount() >= 12, 60000);
        zor::gui::deviceActionBlock->acStopAll->trigger();
        QVERIFY(!control->is_running());
        TraceFile *recording = control->traceFile();
        const quint64 count = recording->messageCount();
        const QString last = formatterText(*recording, count - 1);

        const QString saved = rig.path(QStringLiteral("saved run.zort"));
        answerer->answerNextWith(mainwindow_test::chooseFile(saved));
        rig.form().acSaveTrace->trigger();
        QCOMPARE(answerer->records().size(), 1);
        QCOMPARE(answerer->records().at(0).className, QStringLiteral("QFileDialog"));
        QVERIFY(QFile::exists(saved));
        // The monitor's viewer still reads its recording, all of it.
        QCOMPARE(recording->state(), TraceFile::State::Reading);
        QCOMPARE(recording->messageCount(), count);

        DeviceTreeModel *model = rig.window->deviceModel();
        const QModelIndex folder = model->index(1, 0);
        answerer->answerNextWith(mainwindow_test::chooseFile(saved));
        rig.form().acShowTrace->trigger();
        QCOMPARE(answerer->records().size(), 2);
        QCOMPARE(model->rowCount(folder), 2);
        TraceWindow *window = model->traceOf(model->index(0, 0, folder));
        QVERIFY(window != nullptr);
        QVERIFY(window->isOpen());
        QCOMPARE(window->fileName(), saved);
        QCOMPARE(window->windowTitle(), QStringLiteral("Трасса ") + saved);
        {
            TraceFile copy;
            QVERIFY(copy.open(saved));
            QCOMPARE(copy.messageCount(), count);
            QCOMPARE(formatterText(copy, count - 1), last);
        }

        // The saved trace's own export, from its row.
        const QString again = rig.path(QStringLiteral("saved again.zort"));
        rig.window->deviceView()->setCurrentIndex(
            mainwindow_test::proxyIndexOf(*rig.window, model->index(0, 0, folder)));
        QVERIFY(rig.form().acSaveTrace_file->isEnabled());
        answerer->answerNextWith(mainwindow_test::chooseFile(again));
        rig.form().acSaveTrace_file->trigger();
        QCOMPARE(answerer->records().size(), 3);
        TraceFile copy;
        QVERIFY(copy.open(again));
        QCOMPARE(copy.messageCount(), count);
        QCOMPARE(formatterText(copy, count - 1), last);
        QCOMPARE(formatterText(copy, 0), formatterText(*recording, 0));
        // The window goes on showing its file.
        QCOMPARE(window->viewer()->shownView().count(), count);
    }

private:
    MainRig rig;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
};

QTEST_MAIN(TestTracewin)
#include "test_mtwindow_live.moc"
