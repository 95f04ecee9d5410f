// The trace viewer's export, driven through its file dialog: the kind by the
// name's ending, the merged trace-file copy, the texts of the web page and
// the plain text, exports onto the trace itself, failures of the merge, the
// opens and the writes, the remembered folder and Cyrillic paths.

#include "child_report.h"
#include "sanitizer_runtime.h"
#include "devicesession.h"
#include "fifo_watchdog.h"
#include "filtercontext.h"
#include "modal_answerer.h"
#include "refused_calls.h"
#include "save_dialog.h"
#include "textbuilder.h"
#include "trace_test_util.h"
#include "tracemessagereader.h"
#include "tracetextformatter.h"
#include "tracewin_walks_support.h"
#include "tracewindow.h"
#include "without_file_rights.h"

#include <QFileDialog>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tracetest;
using namespace walktest;
using zor::test::ModalAnswerer;

namespace {

// The page's opening, byte for byte. It names windows-1251 as the charset, which is why texts()
// decodes the exported file with iconv from that encoding. Other tests use it as the mark that
// tells a web page from the other two kinds.
const QByteArray kHead = "<html>\n<head><meta http-equiv=Content-Type content=text/html;charset=windows-1251 "
                         "></head>\n<body>\n";
// The page's closing, 17 bytes long. The "tail cut" rows below depend on that length: a cut of 5
// bytes falls inside it.
const QByteArray kTail = "\n</body>\n</html>\n";

// Mounts of this test program's own, taken before main() while it has one
// thread: a small file system mounted on a test's folder is seen by no other
// process.
const bool kOwnMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;

// Root writes read-only files; for the time of a test the calling thread
// gives up that right, so that a read-only trace is read-only to it too.
class ReadOnlyForRoot
{
public:
    // Takes CAP_DAC_OVERRIDE out of the calling thread's effective set. For any other user the
    // permission bits hold as they are and there is nothing to do; a failed system call leaves
    // active_ false, which ok() reports to a root caller.
    ReadOnlyForRoot()
    {
        if (geteuid() != 0)
            return;
        // Version 3 of the interface passes its sets as two 32-bit halves, hence the arrays of
        // two; the header's zero pid means the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, old_) != 0)
            return;
        // The permitted set is left as it was. That is what allows the destructor to put the right
        // back into the effective set.
        __user_cap_data_struct reduced[2] = {old_[0], old_[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    // Restores the saved sets if the constructor changed them, so the right returns even when a
    // failing check leaves the test early.
    ~ReadOnlyForRoot()
    {
        if (active_)
            syscall(SYS_capset, &header_, old_);
    }
    // True when read-only files really refuse a write: either the user is not root or the right
    // was given up.
    bool ok() const { return geteuid() != 0 || active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct old_[2]{};
    bool active_ = false;
};

// A folder seen at a second place too, as another mount of it (in this
// program's own mount namespace), for the object's life.
class MountedAgain
{
public:
    // Binds the folder onto `at`, which has to exist already. The reason is taken from errno right
    // after the failed call, before another call can overwrite it, and is kept as text for the
    // test's message.
    MountedAgain(const QString &folder, const QString &at) : at_(QFile::encodeName(at))
    {
        if (::mount(QFile::encodeName(folder).constData(), at_.constData(), nullptr, MS_BIND, nullptr) == 0)
            ok_ = true;
        else
            failure_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    // MNT_DETACH takes the mount out of the tree at once, even if something in it is still open,
    // so the folder can be removed with the temporary one later.
    ~MountedAgain()
    {
        if (ok_)
            ::umount2(at_.constData(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    QString failure() const { return failure_; }

private:
    // The encoded path is kept, so that the unmount names the same bytes as the mount did.
    QByteArray at_;
    bool ok_ = false;
    QString failure_;
};

// The formatter's text of every message of the trace, as the page shows it
// (HTML, bold) or as plain text with CR LF.
QStringList messageTexts(const TraceFile &file, int layout, bool html)
{
    const TraceDecoderSettings settings = decoderSettingsOf(&file);
    // Both arguments are held by address here, so the settings are a local of this function
    // declared before the reader.
    TraceMessageReader reader(&file, &settings);
    TraceTextFormatter formatter;
    formatter.setLayout(layout);
    formatter.setBaseTime(file.header().start_time);
    QStringList texts;
    ReadMessage message;
    for (quint64 i = 0; i < file.messageCount(); ++i) {
        // One unreadable message empties the whole list. Callers that compare its size with the
        // number of messages see that; for an empty trace the empty list is the right answer.
        if (reader.read(i, message) != TraceMessageReader::Status::Read)
            return {};
        zor::core::TextBuilder builder;
        // The two forms differ in the markup and the line ends. The bold base format is set for
        // both, and in HTML it shows as the style of the <pre> element that texts() looks for.
        builder.setHtml(html ? 1 : 0);
        builder.setBaseFormat(zor::core::TextFormat(zor::core::TextFormat::Bold));
        builder.setCrLf(!html);
        formatter.buildMessageText(builder, i, message.decoded, message.words, message.previousOrNull());
        texts << builder.text();
    }
    return texts;
}

// Decodes an exported file with a program outside of Qt, so the encoding is checked by something
// other than the code that wrote it. A missing iconv, a timeout or bytes it rejects give a marker
// text, which then fails the comparison at the caller.
QString iconvToUtf8(const QString &path)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1251"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path});
    if (!iconv.waitForFinished(30000) || iconv.exitCode() != 0)
        return QStringLiteral("<iconv failed>");
    return QString::fromUtf8(iconv.readAllStandardOutput());
}

// What the file dialog was opened with.
struct DialogSeen
{
    // Filled in while the dialog is open, since it is gone when exportTrace() returns. All fields
    // stay empty if something other than a file dialog came up.
    QString caption;
    QString directory;
    QStringList filters;
    QString selectedFilter;
};

} // namespace

// Each test writes its own trace, opens it and gives it to a viewer of its own, then drives the
// export through exportAs() and judges the boxes and the files left. What the tests share is dir_,
// the counter n_ and the remembered folder in the "exporttracepath" setting, so a test that
// depends on that setting puts it into a known state first.
class TestTracewinExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Counts the numbered folders, and in ontoItself() the symlinks too, so that no two names
    // under dir_ collide.
    int n_ = 0;

    // Makes a new numbered folder at every call and returns a path in it; the file itself is not
    // created. Two calls for "s.zort" give ".../1/s.zort" and ".../2/s.zort", so a target does not
    // share a folder with its source. With an empty name the path ends in a slash, and
    // absolutePath() of it is the empty folder itself.
    QString fresh(const QString &name)
    {
        const QString folder = dir_.filePath(QString::number(++n_));
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name;
    }

    // Chooses `typed` in the export's file dialog, queues the answers to
    // the boxes that follow and runs the export.
    static DialogSeen exportAs(Tracewin &w, ModalAnswerer &answerer, const QString &typed,
                               const QList<QMessageBox::StandardButton> &then = {})
    {
        // The handler captures `seen` by reference, which holds because it runs inside
        // exportTrace() below, while this function is still active.
        DialogSeen seen;
        answerer.answerNextWith([&seen, typed](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            // Any other dialog is closed instead of being left open, which would block the export.
            // The empty `seen` and the boxes recorded then fail the test's own checks.
            if (!dialog) {
                modal->close();
                return;
            }
            // Read before the name is typed, so that these are the values the viewer opened the
            // dialog with.
            seen.caption = dialog->windowTitle();
            seen.directory = dialog->directory().absolutePath();
            seen.filters = dialog->nameFilters();
            seen.selectedFilter = dialog->selectedNameFilter();
            chooseFile(dialog, typed);
        });
        // Queued behind the file dialog's answer and used up in the same order, so the list has to
        // follow the order of the boxes. A box that does not come leaves its answer in the queue,
        // where tests see it through pending().
        for (auto a : then)
            answerer.answerNext(a);
        w.exportTrace();
        return seen;
    }

    // The message boxes alone, in the order they came, without the file dialog. The records cover
    // the answerer's whole life: after a second export with the same answerer the first export's
    // boxes are still at the front.
    static QList<zor::test::ModalRecord> boxes(const ModalAnswerer &answerer)
    {
        QList<zor::test::ModalRecord> list;
        for (const auto &r : answerer.records()) {
            if (r.className == QLatin1String("QMessageBox"))
                list << r;
        }
        return list;
    }

    // The text of a failed trace-file copy's box: its line naming the
    // target, and the reason under it.
    static QString copyFailure(const QString &target, const QString &reason)
    {
        // The period after the reason is added here, so callers pass the reason without one. Both
        // values go into one arg() call, which keeps a "%2" inside a path from being taken for a
        // placeholder.
        return QStringLiteral("Ошибка записи в файл\n%1\n%2.").arg(target, reason);
    }

    // Writes the messages as a trace and opens it; null if either step fails. With `merge` the
    // index is inside the trace file, without it the index lies beside it as "<path>.index". The
    // viewer gets a bare pointer to the result, so a test declares the returned owner before its
    // Tracewin and the window is destroyed first.
    static std::unique_ptr<TraceFile> openAt(const QString &path, const std::vector<TraceMessage> &messages, bool merge)
    {
        if (!writeTrace(path, messages, merge))
            return nullptr;
        auto file = std::make_unique<TraceFile>();
        if (!file->open(path))
            return nullptr;
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Forgets the folder that an earlier run of the program may have left remembered.
        QSettings().remove(QStringLiteral("exporttracepath"));
    }

    void kinds_data()
    {
        // The columns are the name typed, the name expected on disk and the kind of its contents.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("kind");
        QTest::newRow("a.htm: web page") << "a.htm"
                                         << "a.htm"
                                         << "html";
        QTest::newRow("a.html: web page") << "a.html"
                                          << "a.html"
                                          << "html";
        QTest::newRow("a.txt: text") << "a.txt"
                                     << "a.txt"
                                     << "text";
        // Endings are matched with their case: "a.TXT" is no known ending, so the trace's own is
        // added and the result is "a.TXT.zort".
        QTest::newRow("a.TXT: a trace") << "a.TXT"
                                        << "a.TXT.zort"
                                        << "trace";
        QTest::newRow("a.HTM: a trace") << "a.HTM"
                                        << "a.HTM.zort"
                                        << "trace";
        QTest::newRow("a: a trace") << "a"
                                    << "a.zort"
                                    << "trace";
        QTest::newRow("a.zort: as it is") << "a.zort"
                                          << "a.zort"
                                          << "trace";
    }
    void kinds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, kind);
        const QString source = fresh(QStringLiteral("s.zort"));
        auto file = openAt(source, busMessages(3, {1}), true);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // A folder of its own for the export, so that the listing below shows exactly what the
        // export made.
        const QString folder = QFileInfo(fresh(QString())).absolutePath();
        const DialogSeen seen = exportAs(w, answerer, folder + QLatin1Char('/') + typed);
        QCOMPARE(seen.caption, QStringLiteral("Сохранить трассу как"));
        QCOMPARE(seen.filters,
                 (QStringList{QStringLiteral("Трассу (*.zort)"), QStringLiteral("Веб-страницу (*.html *.htm)"),
                              QStringLiteral("Обычный текст (*.txt)")}));
        QCOMPARE(seen.selectedFilter, QStringLiteral("Трассу (*.zort)"));
        QCOMPARE(boxes(answerer).size(), 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        const QString path = folder + QLatin1Char('/') + written;
        const QByteArray bytes = readFile(path);
        TraceFile copy;
        // Three tests of the contents, each compared with the expected kind: a trace opens, a page
        // starts with its head, a text ends in CR LF and does not start with a tag. Since each is
        // an equality, a file that passed for two kinds would fail as well.
        QCOMPARE(copy.open(path), kind == QLatin1String("trace"));
        QCOMPARE(bytes.startsWith(kHead), kind == QLatin1String("html"));
        QCOMPARE(bytes.endsWith("\r\n") && !bytes.startsWith("<"), kind == QLatin1String("text"));
        // A successful export remembers the target's folder, in canonical form; hence
        // canonicalFilePath() and not the path as typed.
        QCOMPARE(QSettings().value(QStringLiteral("exporttracepath")).toString(),
                 QFileInfo(folder).canonicalFilePath());
    }

    // A recording with its index beside it: the copy is the merged source,
    // byte for byte, and opens without the side file.
    void sideIndexRecording()
    {
        const QString source = fresh(QStringLiteral("rec.zortrc"));
        const auto messages = busMessages(50, {3, 4});
        auto file = openAt(source, messages, false);
        QVERIFY(file);
        // The premise of the test: without a side index there would be nothing to merge.
        QVERIFY(QFile::exists(source + QStringLiteral(".index")));
        Tracewin w(nullptr, nullptr);
        w.resize(700, 500);
        w.show();
        w.setTraceFile(file.get());
        // A position away from the start, so that a viewer thrown back to the first message by the
        // merge would be noticed.
        TestTracewinWalks::show(w, 20);
        ModalAnswerer answerer;
        const QString target = fresh(QStringLiteral("copy.zort"));
        exportAs(w, answerer, target);
        QCOMPARE(boxes(answerer).size(), 0);
        // The source is read after the export. The merge has been done in the source itself by
        // then, so this compares the copy with the merged file and not with the recording as it
        // was written.
        QCOMPARE(readFile(target), readFile(source));
        QVERIFY(!QFile::exists(target + QStringLiteral(".index")));
        // The side index has gone from beside the source, its contents being in the trace now.
        QVERIFY(!QFile::exists(source + QStringLiteral(".index")));
        TraceFile copy;
        QVERIFY(copy.open(target));
        QCOMPARE(copy.messageCount(), quint64(50));
        // A non-zero offset says that the index is inside the file.
        QVERIFY(copy.header().index_offset != 0);
        // The viewer reads on.
        QCOMPARE(file->state(), TraceFile::State::Reading);
        // The file changed on disk under an open viewer. The same TraceFile has to be reading
        // again with its count and position kept, and the last message, number 49 counted from 0,
        // has to be reachable.
        QCOMPARE(file->messageCount(), quint64(50));
        QCOMPARE(TestTracewinWalks::position(w), quint64(20));
        TestTracewinWalks::show(w, 49);
        QCOMPARE(TestTracewinWalks::position(w), quint64(49));
        QVERIFY(TestTracewinWalks::prepared(w) > 0);
    }

    void texts_data()
    {
        // Both kinds, with seven messages and with none; the empty trace shows what is written
        // around the messages.
        QTest::addColumn<bool>("html");
        QTest::addColumn<int>("messages");
        QTest::newRow("web page") << true << 7;
        QTest::newRow("text") << false << 7;
        QTest::newRow("web page, empty trace") << true << 0;
        QTest::newRow("text, empty trace") << false << 0;
    }
    void texts()
    {
        QFETCH(bool, html);
        QFETCH(int, messages);
        const QString source = fresh(QStringLiteral("s.zort"));
        auto file = openAt(source, busMessages(unsigned(messages), {2, 3}), true);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString target = fresh(html ? QStringLiteral("t.html") : QStringLiteral("t.txt"));
        exportAs(w, answerer, target);
        QCOMPARE(boxes(answerer).size(), 0);

        const QByteArray bytes = readFile(target);
        // The expected texts come straight from the formatter, set to the layout the window uses;
        // the export has to add nothing but the separators, the head and the tail.
        const QStringList texts = messageTexts(*file, TestTracewinWalks::layout(w), html);
        QCOMPARE(texts.size(), messages);
        QString expected;
        if (html) {
            // One <pre> per message, and nothing outside of it, is what makes joining the texts
            // below equal to the page.
            for (const QString &t : texts)
                QVERIFY(t.startsWith(QLatin1String("<pre style=\"font-weight: bold;\">"))
                        && t.endsWith(QLatin1String("</pre>")));
            // The rule stands between messages and not after the last: seven messages have six of
            // them.
            expected = QString::fromLatin1(kHead) + texts.join(QStringLiteral("<hr>")) + QString::fromLatin1(kTail);
            QVERIFY(bytes.startsWith(kHead));
            QVERIFY(bytes.endsWith(kTail));
        } else {
            // An empty line separates the messages and a single CR LF closes the text. With no
            // messages the join is empty and the closing CR LF is all that remains.
            expected = texts.join(QStringLiteral("\r\n\r\n")) + QStringLiteral("\r\n");
            // Every line ends in CR LF.
            QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        }
        // The empty trace is compared with fixed bytes. Otherwise the expected text must hold
        // Cyrillic, or the comparison through iconv would say nothing about the encoding.
        if (messages == 0)
            QCOMPARE(bytes, html ? kHead + kTail : QByteArray("\r\n"));
        else
            QVERIFY(expected.contains(QStringLiteral("ОУ")) || expected.contains(QStringLiteral("КС")));
        QCOMPARE(iconvToUtf8(target), expected);
    }

    // A name typed without a known ending takes the ending of the filter
    // chosen, and is written as that kind.
    void filterDecidesAnUnendedName_data()
    {
        // The name typed is "export1" in every row, so the filter alone decides the ending and the
        // kind.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("kind");
        QTest::newRow("trace") << "Трассу (*.zort)"
                               << "export1.zort"
                               << "trace";
        QTest::newRow("web page") << "Веб-страницу (*.html *.htm)"
                                  << "export1.html"
                                  << "html";
        QTest::newRow("plain text") << "Обычный текст (*.txt)"
                                    << "export1.txt"
                                    << "text";
    }
    void filterDecidesAnUnendedName()
    {
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QString, kind);
        auto file = openAt(fresh(QStringLiteral("s.zort")), busMessages(3, {1}), true);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString folder = QFileInfo(fresh(QString())).absolutePath();
        // Queued directly and not through exportAs(), because the filter has to be chosen in the
        // dialog along with the name.
        answerer.answerNextWith(zor::test::typeSaveName(folder + QStringLiteral("/export1"), filter));
        w.exportTrace();
        // A dialog that was not planned for would be counted here, so this also says that a free
        // name is taken without a question.
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(boxes(answerer).size(), 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        const QString path = folder + QLatin1Char('/') + written;
        const QByteArray bytes = readFile(path);
        TraceFile copy;
        QCOMPARE(copy.open(path), kind == QLatin1String("trace"));
        QCOMPARE(bytes.startsWith(kHead), kind == QLatin1String("html"));
        QCOMPARE(bytes.endsWith("\r\n") && !bytes.startsWith("<"), kind == QLatin1String("text"));
    }

    // Every kind against a file of its name that is there already, the name
    // typed with and without its ending: "No" leaves the file's bytes.
    void takenFileIsAskedAbout_data()
    {
        // The helper makes the rows for each pair of filter and ending, with the columns that
        // takenFileIsAskedAbout() fetches: filter, ending, typedWithEnding and answer.
        zor::test::addReplaceRows({{QStringLiteral("Трассу (*.zort)"), QStringLiteral(".zort")},
                                   {QStringLiteral("Веб-страницу (*.html *.htm)"), QStringLiteral(".html")},
                                   {QStringLiteral("Обычный текст (*.txt)"), QStringLiteral(".txt")}});
    }
    void takenFileIsAskedAbout()
    {
        QFETCH(QString, filter);
        QFETCH(QString, ending);
        QFETCH(bool, typedWithEnding);
        QFETCH(int, answer);
        auto file = openAt(fresh(QStringLiteral("s.zort")), busMessages(3, {1}), true);
        QVERIFY(file);
        const QString folder = QFileInfo(fresh(QString())).absolutePath();
        const QString keep = folder + QStringLiteral("/keep") + ending;
        // Contents that pass for none of the three kinds: no page head, no CR LF at the end and no
        // trace. After a "Yes" the checks below can therefore succeed on the new contents alone.
        const QByteArray before("not to be lost");
        QVERIFY(writeFile(keep, before));
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // Queues the file dialog's name and filter and then the answer to the question, so nothing
        // else may come up before them.
        zor::test::queueReplaceAnswers(answerer, typedWithEnding ? keep : folder + QStringLiteral("/keep"),
                                       QMessageBox::StandardButton(answer), filter);
        w.exportTrace();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(answerer.pending(), 0);
        // One question, naming the file with its ending even where it was typed without. Asking
        // about the bare "keep" would have found no such file.
        QCOMPARE(zor::test::boxTexts(answerer),
                 QStringList{zor::test::qtReplaceQuestion(QStringLiteral("keep") + ending)});
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("keep") + ending});
        const QByteArray bytes = readFile(keep);
        // After "No" the old bytes are all there is to check; the tests of the kind below hold for
        // a replaced file.
        if (answer == QMessageBox::No) {
            QCOMPARE(bytes, before);
            return;
        }
        TraceFile copy;
        QCOMPARE(copy.open(keep), ending == QLatin1String(".zort"));
        QCOMPARE(bytes.startsWith(kHead), ending == QLatin1String(".html"));
        QCOMPARE(bytes.endsWith("\r\n") && !bytes.startsWith("<"), ending == QLatin1String(".txt"));
    }

    // Exports onto the bound trace or its side index are refused before
    // anything is touched.
    void ontoItself_data()
    {
        // `name` is the trace's own file name, whose ending also chooses the export's kind, and
        // `merge` says whether its index is inside it or beside it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<QString>("how"); // how the operator names it
        QTest::newRow(".zort merged") << "x.zort" << true << "same";
        QTest::newRow(".zort unmerged") << "x.zort" << false << "same";
        QTest::newRow(".zort through a symlinked folder") << "x.zort" << false << "symlinked folder";
        QTest::newRow(".zort typed without its ending") << "x.zort" << true << "no ending";
        QTest::newRow(".txt") << "x.txt" << false << "same";
        QTest::newRow(".html") << "x.html" << true << "same";
        QTest::newRow(".htm through a symlinked folder") << "x.htm" << false << "symlinked folder";
        QTest::newRow("its side index, linked as .txt") << "x.zort" << false << "index";
        // Another name of the same inode, and the same folder mounted
        // again: no path string tells them, the file system does.
        QTest::newRow(".zort through a hard link") << "x.zort" << true << "hard link";
        QTest::newRow(".txt through a hard link") << "x.txt" << false << "hard link";
        QTest::newRow(".html through a hard link") << "x.html" << true << "hard link";
        QTest::newRow("its side index, hard-linked as .txt") << "x.zort" << false << "hard-linked index";
        QTest::newRow(".zort through another mount of its folder") << "x.zort" << false << "mount";
        QTest::newRow(".txt through another mount of its folder") << "x.txt" << false << "mount";
        QTest::newRow(".html through another mount of its folder") << "x.html" << true << "mount";
    }
    void ontoItself()
    {
        QFETCH(QString, name);
        QFETCH(bool, merge);
        QFETCH(QString, how);
        // A second mount needs the namespace that was set up before main(); without it this row is
        // skipped and the links are still tested.
        if (how == QLatin1String("mount") && !kOwnMounts)
            QSKIP("no mount namespace of this program's own here (root only)");
        const QString source = fresh(name);
        const QString index = source + QStringLiteral(".index");
        auto file = openAt(source, busMessages(9, {1}), merge);
        QVERIFY(file);
        const auto hardLink = [](const QString &from, const QString &to) {
            return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        // By default the operator types the trace's own path; the branches below replace it by
        // another way to the same file or to its index.
        QString typed = source;
        // Lives to the end of the test, so the second path is valid during the export and the
        // checks after it.
        std::unique_ptr<MountedAgain> mounted;
        if (how == QLatin1String("symlinked folder")) {
            // Takes its number from the same counter as fresh(), so the link's name is free.
            const QString link = dir_.filePath(QStringLiteral("link%1").arg(++n_));
            QVERIFY(QFile::link(QFileInfo(source).absolutePath(), link));
            typed = link + QLatin1Char('/') + name;
        } else if (how == QLatin1String("no ending")) {
            // Removes the five characters of ".zort": "x.zort" is typed as "x", and the export
            // adds the ending again.
            typed.chop(5);
        } else if (how == QLatin1String("index")) {
            typed = QFileInfo(source).absolutePath() + QStringLiteral("/i.txt");
            // The ending .txt makes this a text export, although what it would overwrite is the
            // trace's side index.
            QVERIFY(QFile::link(index, typed));
        } else if (how == QLatin1String("hard link")) {
            typed = QFileInfo(source).absolutePath() + QStringLiteral("/h.") + QFileInfo(name).suffix();
            QVERIFY(hardLink(source, typed));
        } else if (how == QLatin1String("hard-linked index")) {
            typed = QFileInfo(source).absolutePath() + QStringLiteral("/i.txt");
            QVERIFY(hardLink(index, typed));
        } else if (how == QLatin1String("mount")) {
            // The mount point is a new empty folder, so the file seen under it can come from
            // nowhere but the source's folder.
            const QString at = QFileInfo(fresh(QString())).absolutePath();
            mounted = std::make_unique<MountedAgain>(QFileInfo(source).absolutePath(), at);
            QVERIFY2(mounted->ok(), qPrintable(mounted->failure()));
            typed = at + QLatin1Char('/') + name;
        }
        const QByteArray before = readFile(source);
        const QByteArray indexBefore = readFile(index);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // Typed without its ending, the trace is asked about first, as any
        // file that is there already.
        const bool unended = how == QLatin1String("no ending");
        exportAs(w, answerer, typed,
                 unended ? QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Ok}
                         : QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        // Every queued answer was used, so the refusal did come up, and the question before it
        // where one was due.
        QCOMPARE(answerer.pending(), 0);
        auto shown = boxes(answerer);
        QCOMPARE(shown.size(), unended ? 2 : 1);
        if (unended) {
            // The question names the file with the ending added. It is taken off the list so that
            // the refusal is shown[0] in all rows.
            QCOMPARE(shown[0].text, zor::test::qtReplaceQuestion(name));
            shown.removeFirst();
        }
        // Which of the two exports is at work. The untyped ending counts as a trace too, and the
        // box then names the path with the ending added.
        const bool trace = typed.endsWith(QLatin1String(".zort")) || unended;
        const QString target = unended ? typed + QStringLiteral(".zort") : typed;
        // Why, under the line: the trace open in the viewer, or its index.
        const QString why = how.contains(QLatin1String("index"))
                                ? QStringLiteral("Это индексный файл трассы, открытой в окне просмотра, поэтому он "
                                                 "не перезаписывается.")
                                : QStringLiteral(
                                    "Это трасса, открытая в окне просмотра, поэтому она не перезаписывается.");
        QCOMPARE(shown[0].title, trace ? QStringLiteral("Ошибка") : QStringLiteral("Отказ"));
        // The two exports word their refusal differently: the trace copy puts the target on a line
        // of its own, while the page and the text put it on the same line, after the words about
        // opening.
        QCOMPARE(shown[0].text,
                 (trace ? QStringLiteral("Ошибка записи в файл\n") : QStringLiteral("Ошибка открытия файла ")) + target
                     + QLatin1Char('\n') + why);
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        QCOMPARE(shown[0].parent.data(), &w);
        QCOMPARE(readFile(source), before);
        QCOMPARE(readFile(index), indexBefore);
        // The side index is still there for an unmerged trace. Had the refusal come after the
        // merge, the index would have been taken into the trace and removed, as
        // sideIndexRecording() shows.
        QCOMPARE(QFile::exists(index), !merge);
        QCOMPARE(file->state(), TraceFile::State::Reading);
        QCOMPARE(file->messageCount(), quint64(9));
    }

    // A target that would hold the window in open() (a pipe waits for a
    // reader), or that is no file where a trace is written to be read again:
    // refused at once with the usual box, before the trace is merged for the
    // copy; the node stays as it was.
    void nodeTarget_data()
    {
        // `name` chooses the kind of export by its ending, `node` what stands at the target's
        // path.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("node");
        QTest::newRow(".zort onto a pipe") << "x.zort"
                                           << "pipe";
        QTest::newRow(".txt onto a pipe") << "x.txt"
                                          << "pipe";
        QTest::newRow(".html onto a pipe") << "x.html"
                                           << "pipe";
        QTest::newRow(".zort onto a socket") << "x.zort"
                                             << "socket";
        QTest::newRow(".txt onto a socket") << "x.txt"
                                            << "socket";
        QTest::newRow(".zort onto a device") << "x.zort"
                                             << "device";
        // A device takes a text as it stands.
        QTest::newRow(".txt onto a device") << "x.txt"
                                            << "device";
    }
    void nodeTarget()
    {
        QFETCH(QString, name);
        QFETCH(QString, node);
        const QString source = fresh(QStringLiteral("rec.zortrc"));
        const QString index = source + QStringLiteral(".index");
        // Unmerged, so that a merge started too early would show in the source's bytes and in the
        // side index.
        auto file = openAt(source, busMessages(9, {1}), false);
        QVERIFY(file);
        const QByteArray before = readFile(source);
        const QByteArray indexBefore = readFile(index);
        const QString target = QFileInfo(source).absolutePath() + QLatin1Char('/') + name;
        std::unique_ptr<zor::test::SocketNode> socket;
        // The node is made at the very path the export will be given. The socket's owner is
        // declared outside of the branch because the node is needed until the last check.
        if (node == QLatin1String("pipe"))
            QVERIFY(zor::test::makeFifo(target));
        else if (node == QLatin1String("socket"))
            QVERIFY((socket = std::make_unique<zor::test::SocketNode>(target))->ok());
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), target));
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const bool trace = name.endsWith(QLatin1String(".zort"));
        // The one case that goes through: a text onto the device, for which no box is expected. A
        // trace onto the same device is refused, since it could not be read back.
        const bool written = !trace && node == QLatin1String("device");
        // Opening a pipe for writing blocks until a reader comes, which would hang the test along
        // with the window. The watchdog is set before the export and stopped after it, and a
        // watchdog that fired means the export did open the pipe.
        zor::test::FifoWatchdog watchdog({target});
        exportAs(w, answerer, target,
                 written ? QList<QMessageBox::StandardButton>{} : QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        watchdog.stop();
        QVERIFY(!watchdog.fired());
        QCOMPARE(answerer.pending(), 0);
        const auto shown = boxes(answerer);
        if (written) {
            QCOMPARE(shown.size(), 0);
        } else {
            QCOMPARE(shown.size(), 1);
            // What it is, under the line.
            const QString why = node == QLatin1String("pipe") ? QStringLiteral("Это именованный канал, а не файл.")
                                : node == QLatin1String("socket") ? QStringLiteral("Это сокет, а не файл.")
                                                                  : QStringLiteral("Это устройство, а не файл.");
            QCOMPARE(shown[0].title, trace ? QStringLiteral("Ошибка") : QStringLiteral("Отказ"));
            QCOMPARE(shown[0].text,
                     (trace ? QStringLiteral("Ошибка записи в файл\n") : QStringLiteral("Ошибка открытия файла "))
                         + target + QLatin1Char('\n') + why);
            QCOMPARE(shown[0].parent.data(), &w);
        }
        // The pipe is still a pipe, not replaced by a regular file; in the other rows the target
        // has not become one.
        QCOMPARE(zor::test::isFifo(target), node == QLatin1String("pipe"));
        // The link still leads to the device, so the text went through it and did not take its
        // place.
        if (node == QLatin1String("device"))
            QCOMPARE(QFileInfo(target).symLinkTarget(), QStringLiteral("/dev/null"));
        QCOMPARE(readFile(source), before);
        // Bytes unchanged in the index as in the trace: the refusal came before the merge.
        QCOMPARE(readFile(index), indexBefore);
        QCOMPARE(file->state(), TraceFile::State::Reading);
        QCOMPARE(file->messageCount(), quint64(9));
    }

    // The merge fails: the box, no target, and the source reopened whole,
    // still with its side index.
    void mergeFails_data()
    {
        // True for a trace without the right to write, false for a limit on the size the process
        // may give a file.
        QTest::addColumn<bool>("readOnly");
        // The system's reason, under the line that names the target.
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only trace") << true << QStringLiteral("нет прав доступа");
        QTest::newRow("RLIMIT_FSIZE") << false << QStringLiteral("превышен допустимый размер файла");
    }
    void mergeFails()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, why);
        const QString source = fresh(QStringLiteral("rec.zortrc"));
        // The index is beside the trace, so the copy cannot be made without first writing into the
        // source; that write is what fails here.
        auto file = openAt(source, busMessages(40, {1}), false);
        QVERIFY(file);
        const QByteArray before = readFile(source);
        const QByteArray indexBefore = readFile(source + QStringLiteral(".index"));
        Tracewin w(nullptr, nullptr);
        w.resize(700, 500);
        w.show();
        w.setTraceFile(file.get());
        TestTracewinWalks::show(w, 30);
        ModalAnswerer answerer;
        const QString target = fresh(QStringLiteral("copy.zort"));
        {
            // The restrictions live in this block and are lifted at its end, before the checks.
            // They cover the export alone, as the trace was already open.
            std::unique_ptr<ReadOnlyForRoot> noOverride;
            std::unique_ptr<FileSizeLimit> limit;
            if (readOnly) {
                QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
                // Needed after the permissions are changed, because root could write the file in
                // spite of them.
                noOverride = std::make_unique<ReadOnlyForRoot>();
                QVERIFY(noOverride->ok());
            } else {
                // Lets a file grow to 8 bytes past the recording's size, too little for the index
                // of 40 messages. Anything the merge managed to write has to be undone, which the
                // comparison with `before` shows.
                limit = std::make_unique<FileSizeLimit>(before.size() + 8);
            }
            exportAs(w, answerer, target, {QMessageBox::Ok});
        }
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
        const auto shown = boxes(answerer);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Ошибка"));
        // A sentence within a sentence: the box names the target first, then the source that could
        // not be prepared and the system's reason. The blame is on the source, since the target
        // was not reached yet.
        QCOMPARE(
            shown[0].text,
            copyFailure(target, QStringLiteral("Трассу %1 не удаётся подготовить к копированию: %2").arg(source, why)));
        QCOMPARE(shown[0].parent.data(), &w);
        QCOMPARE(shown[0].defaultButton, QMessageBox::Ok);
        QVERIFY(!QFile::exists(target));
        // The target has a folder of its own, so an empty listing means that no temporary file was
        // left either.
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files), QStringList());
        QCOMPARE(readFile(source), before);
        QCOMPARE(readFile(source + QStringLiteral(".index")), indexBefore);
        QCOMPARE(file->state(), TraceFile::State::Reading);
        QCOMPARE(file->messageCount(), quint64(40));
        // The last of the 40 messages, to show that the reopened source is readable to its end.
        TestTracewinWalks::show(w, 39);
        QCOMPARE(TestTracewinWalks::position(w), quint64(39));
        QVERIFY(TestTracewinWalks::prepared(w) > 0);
    }

    // The monitor's trace before its first recording, as its window hands it
    // to the viewer: there is nothing to save, and the box says so under its
    // line instead of leaving the target to blame; nothing is written.
    void noTraceYet()
    {
        // A TraceFile that was not opened at all, bound to the window as it is.
        TraceFile none;
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(&none);
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString target = fresh(QStringLiteral("t9.zort"));
        exportAs(w, answerer, target, {QMessageBox::Ok});
        QCOMPARE(answerer.pending(), 0);
        const auto shown = boxes(answerer);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(shown[0].text, copyFailure(target, QStringLiteral("Трасса ещё не записана")));
        QCOMPARE(shown[0].icon, QMessageBox::Critical);
        // Lists folders too, not just files, so anything the export had made beside the target
        // would appear.
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // The refused export left the object as it was: no attempt to reopen it changed its state.
        QCOMPARE(none.state(), TraceFile::State::Closed);
    }

    // The copy finds no room where it goes: the box gives the system's
    // reason under its line, as the configuration's save does; the trace
    // stays whole and readable, and nothing is left beside the target.
    void copyWithoutRoomSaysWhy_data()
    {
        // `room` chooses how the space is taken away, `why` is the reason the box has to give for
        // it.
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("why");
        QTest::newRow("a full disk") << "disk" << QStringLiteral("нет места на диске");
        // The process's own limit of a file's size, said as true of a stick
        // of FAT, which holds no file of 4 GiB.
        QTest::newRow("a file too large") << "limit" << QStringLiteral("превышен допустимый размер файла");
    }
    void copyWithoutRoomSaysWhy()
    {
        QFETCH(QString, room);
        QFETCH(QString, why);
        if (room == QLatin1String("disk") && !kOwnMounts)
            QSKIP("no mount namespace of this program's own here (root only)");
        const QString source = fresh(QStringLiteral("rec.zort"));
        // Merged already, so the source needs no writing and the failure can come from the copy
        // alone.
        auto file = openAt(source, busMessages(2000, {1}), true);
        QVERIFY(file);
        const QByteArray before = readFile(source);
        // Makes sure that the copy cannot fit: more than 65536 bytes against the 16 KiB of the
        // file system mounted below.
        QVERIFY2(before.size() > 64 * 1024, QByteArray::number(before.size()).constData());
        const QString folder = QFileInfo(fresh(QString())).absolutePath();
        if (room == QLatin1String("disk"))
            QVERIFY(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16k") == 0);
        const QString target = folder + QStringLiteral("/t9.zort");
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        {
            std::unique_ptr<FileSizeLimit> limit;
            // Half of the source's size, so the copy breaks off in the middle and not at its first
            // byte.
            if (room == QLatin1String("limit"))
                limit = std::make_unique<FileSizeLimit>(before.size() / 2);
            exportAs(w, answerer, target, {QMessageBox::Ok});
        }
        // Taken while the small file system is still mounted, as the unmount hides what was
        // written there. Hidden and system entries are included, because a temporary file may have
        // a name starting with a dot.
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                        | QDir::NoDotAndDotDot);
        // Unmounted before the next check: a failing QCOMPARE returns from the test at once and
        // would leave the mount behind.
        if (room == QLatin1String("disk"))
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        QCOMPARE(answerer.pending(), 0);
        const auto shown = boxes(answerer);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Ошибка"));
        // The target named once, on the box's line.
        QCOMPARE(shown[0].text, copyFailure(target, QStringLiteral("Файл не удаётся сохранить: %1").arg(why)));
        QCOMPARE(left, QStringList());
        QCOMPARE(readFile(source), before);
        QCOMPARE(file->state(), TraceFile::State::Reading);
        QCOMPARE(file->messageCount(), quint64(2000));
    }

    // The data file lost its end under the viewer: no merge, no copy.
    void dataTruncatedUnderTheViewer()
    {
        const QString source = fresh(QStringLiteral("rec.zortrc"));
        auto file = openAt(source, busMessages(40, {1}), false);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        // Read while the file is whole; the expected text of the second export is cut out of this
        // list.
        const QStringList whole = messageTexts(*file, TestTracewinWalks::layout(w), false);
        QCOMPARE(whole.size(), 40);
        // Takes the end off the last message, number 39. The open TraceFile still counts 40 from
        // its index.
        QVERIFY(QFile::resize(source, QFileInfo(source).size() - 20));
        // The cut file is the state to be kept: the refused copy must not alter it further.
        const QByteArray before = readFile(source);
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString target = fresh(QStringLiteral("copy.zort"));
        exportAs(w, answerer, target, {QMessageBox::Ok});
        auto shown = boxes(answerer);
        QCOMPARE(shown.size(), 1);
        // This box ends with the target's name and has no line with a reason, unlike those built
        // by copyFailure().
        QCOMPARE(shown[0].text, QStringLiteral("Ошибка записи в файл\n") + target);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(readFile(source), before);
        // The index was not merged into a trace whose data does not match it.
        QVERIFY(QFile::exists(source + QStringLiteral(".index")));

        // As text, the messages up to the cut one are written, then the tail.
        const QString text = fresh(QStringLiteral("t.txt"));
        exportAs(w, answerer, text, {QMessageBox::Ok});
        shown = boxes(answerer);
        // The same answerer served both exports, so the copy's box is still first and this
        // export's box is shown[1].
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].title, QStringLiteral("Отказ"));
        QCOMPARE(shown[1].text, QStringLiteral("Ошибка чтения файла ") + source);
        // mid(0, 39) is messages 0 to 38, the ones before the cut one. They are followed by the
        // usual closing CR LF, so the text written so far is complete in its form although the
        // read failed.
        QCOMPARE(iconvToUtf8(text),
                 QStringList(whole.mid(0, 39)).join(QStringLiteral("\r\n\r\n")) + QStringLiteral("\r\n"));
    }

    void targetDoesNotOpen()
    {
        const QString source = fresh(QStringLiteral("s.zort"));
        auto file = openAt(source, busMessages(3, {}), true);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        QSettings().setValue(QStringLiteral("exporttracepath"), dir_.path());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // A folder where the file should be: it cannot be opened for writing.
        const QString target = dir_.filePath(QStringLiteral("folder.txt"));
        // The folder's name ends in .txt, so the export takes it for a text and fails with that
        // kind's box.
        QVERIFY(QDir().mkpath(target));
        exportAs(w, answerer, target, {QMessageBox::Ok});
        const auto shown = boxes(answerer);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Отказ"));
        QCOMPARE(shown[0].text,
                 QStringLiteral("Ошибка открытия файла ") + target + QStringLiteral("\nЭто папка, а не файл."));
        QVERIFY(QFileInfo(target).isDir());
        // The folder of a failed open is not remembered.
        QCOMPARE(QSettings().value(QStringLiteral("exporttracepath")).toString(), dir_.path());
    }

    // A write that fails leaves the file the export was to replace byte for
    // byte, or, where there was none, nothing at all, and the box gives the
    // reason under its line: the process's file size limit in the last 100
    // bytes (the tail's own write too, which only the commit sends), a full
    // disk, and a sync that fails once every byte was written.
    void failedWriteKeepsTheFileItReplaces_data()
    {
        // `cut` is how many bytes short of the finished export the size limit is set, zero where
        // there is no limit; `old` says whether a file is there to be replaced.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("old");
        // The cuts differ by kind because the tails do. A text ends in CR LF, two bytes, and a cut
        // of 1 falls inside it; the page's tail has 17 bytes, and a cut of 5 falls inside that.
        // The cuts of 90 and 99 reach back past the tail into the last message.
        const struct
        {
            const char *row;
            const char *how;
            int textCut;
            int pageCut;
        } failures[] = {
            {"tail cut", "limit", 1, 5},
            {"last message cut", "limit", 90, 99},
            {"a full disk", "disk", 0, 0},
            {"a failing sync", "sync", 0, 0},
        };
        // Four failures, two kinds and a target with or without an old file make 16 rows.
        for (const auto &f : failures) {
            for (const bool html : {false, true}) {
                for (const bool old : {true, false}) {
                    QTest::addRow("%s, %s, %s", html ? "web page" : "text", f.row, old ? "over a file" : "a new file")
                        << (html ? QStringLiteral("t.html") : QStringLiteral("t.txt")) << QString::fromLatin1(f.how)
                        << (html ? f.pageCut : f.textCut) << old;
                }
            }
        }
    }
    void failedWriteKeepsTheFileItReplaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, how);
        QFETCH(int, cut);
        QFETCH(bool, old);
        if (how == QLatin1String("disk") && !kOwnMounts)
            QSKIP("no mount namespace of this program's own here (root only)");
        const QString source = fresh(QStringLiteral("s.zort"));
        const auto messages = busMessages(300, {1});
        QVERIFY(writeTrace(source, messages, true));
        TraceFile file;
        QVERIFY(file.open(source));
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(&file);
        // The size of the finished export, found by a first run without any failure. The limit
        // below is counted back from it.
        qint64 size = 0;
        {
            ModalAnswerer answerer;
            answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
            const QString whole = fresh(name);
            exportAs(w, answerer, whole);
            QCOMPARE(boxes(answerer).size(), 0);
            size = fileSize(whole);
            // Ensures that the export is larger than the 16384 bytes of the small file system, so
            // the "disk" rows have to fail.
            QVERIFY(size > 20000);
        }

        const QString folder = QFileInfo(fresh(QString())).absolutePath();
        // Mounted before the old file is written, which then lies on the full disk beside the
        // export's new bytes.
        if (how == QLatin1String("disk"))
            QVERIFY(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=16k") == 0);
        const QString target = folder + QLatin1Char('/') + name;
        QByteArray before;
        // 500 numbered lines make 6890 bytes, which fit on the small file system, while the export
        // does not. Without an old file the loop does not run and `before` stays empty.
        for (int i = 0; old && i < 500; ++i)
            before += "old line " + QByteArray::number(i) + "\r\n";
        if (old)
            QVERIFY(writeFile(target, before));

        // Each box's title and text.
        QStringList shown;
        if (how == QLatin1String("sync")) {
            // The viewer's export starts threads, and ThreadSanitizer stops a
            // forked child of a threaded program that starts one.
            if (zor::test::underThreadSanitizer())
                QSKIP("the thread sanitizer stops a forked child that starts threads");
            // A filter on the process's calls stays for its life: the export
            // runs in a child of its own, on a viewer of its own.
            const QByteArray report = zor::test::reportOfChild([&]() -> QByteArray {
                // From here on fsync() fails with EIO in the child, while its writes still
                // succeed. That is the case of a file written in full whose contents the system
                // cannot confirm.
                if (!zor::test::refuseCall(__NR_fsync, EIO))
                    return "skip: no seccomp filter here";
                // The child opens the trace again and has its own window, so nothing it does
                // touches the parent's objects.
                TraceFile own;
                if (!own.open(source))
                    return "failed: the trace does not open";
                Tracewin viewer(nullptr, nullptr);
                viewer.setTraceFile(&own);
                ModalAnswerer answerer;
                answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
                exportAs(viewer, answerer, target, {QMessageBox::Ok});
                if (answerer.unexpected() != 0)
                    return "failed: an unexpected dialog";
                // The result crosses the process border as text: title and text of a box joined by
                // a line end, boxes by an empty line. The prefixes "skip: " and "failed: " mark
                // the reports that are no boxes, and the parent tells them apart below.
                QStringList seen;
                for (const auto &box : boxes(answerer))
                    seen << box.title + QLatin1Char('\n') + box.text;
                return seen.join(QStringLiteral("\n\n")).toUtf8();
            });
            if (report.startsWith("skip: "))
                QSKIP(report.mid(6).constData());
            QVERIFY2(!report.startsWith("failed: "), report.constData());
            // Splitting an empty report would give a list with one empty string, so it is left out
            // and `shown` stays empty, as for no box.
            if (!report.isEmpty())
                shown = QString::fromUtf8(report).split(QStringLiteral("\n\n"));
        } else {
            ModalAnswerer answerer;
            answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
            {
                std::unique_ptr<FileSizeLimit> limit;
                // The limit covers this export alone. For a finished size of 30000 and a cut of 5
                // no file may grow past 29995 bytes.
                if (how == QLatin1String("limit"))
                    limit = std::make_unique<FileSizeLimit>(size - cut);
                exportAs(w, answerer, target, {QMessageBox::Ok});
            }
            QCOMPARE(answerer.pending(), 0);
            for (const auto &box : boxes(answerer))
                shown << box.title + QLatin1Char('\n') + box.text;
        }
        // Everything is read before the unmount and before the checks, which may return early.
        // Without an old file `after` is empty like `before`, and `there` tells whether a file has
        // appeared.
        const QByteArray after = old ? readFile(target) : QByteArray();
        const bool there = QFile::exists(target);
        const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                        | QDir::NoDotAndDotDot);
        if (how == QLatin1String("disk"))
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);

        // The reason goes on the sentence after its colon, from a small letter.
        const QString why = how == QLatin1String("limit") ? QStringLiteral("превышен допустимый размер файла")
                            : how == QLatin1String("disk") ? QStringLiteral("нет места на диске")
                                                           : QStringLiteral("ошибка ввода-вывода");
        // The whole list is compared, so exactly one box is allowed, with its title, the target
        // and the reason.
        QCOMPARE(
            shown,
            QStringList{
                QStringLiteral("Отказ\nОшибка записи в файл %1\nФайл не удаётся сохранить: %2.").arg(target, why)});
        QCOMPARE(there, old);
        QCOMPARE(after, before);
        // The old file alone or nothing at all: a temporary file of the failed export would show
        // here.
        QCOMPARE(left, old ? QStringList{name} : QStringList());
    }

    // Where the folder takes no new file, the export is written into the
    // file in place, as the other writers do.
    void folderWithoutNewFilesTakesTheExportInPlace()
    {
        const QString source = fresh(QStringLiteral("s.zort"));
        auto file = openAt(source, busMessages(20, {1}), true);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // The same export into an ordinary folder gives the bytes to compare with.
        const QString whole = fresh(QStringLiteral("t.txt"));
        exportAs(w, answerer, whole);
        const QString folder = QFileInfo(fresh(QString())).absolutePath();
        const QString target = folder + QStringLiteral("/t.txt");
        // Old contents of one repeated letter, 100000 bytes of them; any that survived the writing
        // in place would break the comparison with the other export.
        QVERIFY(writeFile(target, QByteArray(100000, 'o')));
        // Without the right to write, a folder takes no new names, so no temporary file can be
        // made there; the file already in it can still be written.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        {
            // Root passes over the folder's permissions, so that right is given up for the export.
            // The call after it makes sure that the folder does refuse; AT_EACCESS asks with the
            // effective identity, the one that file operations use.
            zor::test::WithoutFileRights rights;
            QVERIFY(rights.ok());
            QVERIFY(::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0);
            exportAs(w, answerer, target);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QCOMPARE(boxes(answerer).size(), 0);
        QCOMPARE(readFile(target), readFile(whole));
        // The file alone is there, with no leftover of an attempt to write beside it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("t.txt")});
    }

    void defaultFolderIsTheConfigurationsAndCyrillicPaths()
    {
        // A remembered folder would come before the default, so it is forgotten first.
        QSettings().remove(QStringLiteral("exporttracepath"));
        const QString configFolder = dir_.filePath(QStringLiteral("конфигурация"));
        QVERIFY(QDir().mkpath(configFolder));
        // Saving the configuration here makes this folder the configuration's, which the dialog is
        // expected to open in below. The session is a single object of the program, so the path
        // stays set after this test.
        DeviceSession::instance().confFile()->save_as(
            (configFolder + QStringLiteral("/VXI-0-5-default.zorcfg")).toLocal8Bit().toStdString());

        const QString source = dir_.filePath(QStringLiteral("трассы/запись.zort"));
        QVERIFY(QDir().mkpath(QFileInfo(source).absolutePath()));
        auto file = openAt(source, busMessages(4, {1}), true);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        // As the monitor's and the saved traces' windows hand it in.
        w.setDefaultExportFolder(configurationFolder);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString exports = dir_.filePath(QStringLiteral("выгрузка"));
        QVERIFY(QDir().mkpath(exports));
        DialogSeen seen = exportAs(w, answerer, exports + QStringLiteral("/сообщения.txt"));
        QCOMPARE(seen.directory, configFolder);
        QVERIFY(QFile::exists(exports + QStringLiteral("/сообщения.txt")));
        // The first export replaces the default by its own folder. The check is of the stored
        // setting; the next export shows the dialog using it.
        QCOMPARE(QSettings().value(QStringLiteral("exporttracepath")).toString(),
                 QFileInfo(exports).canonicalFilePath());
        // The next export starts there.
        seen = exportAs(w, answerer, exports + QStringLiteral("/копия"));
        QCOMPARE(seen.directory, QFileInfo(exports).canonicalFilePath());
        // The name was typed without an ending, so this is a trace, and as the source was merged
        // from the start the copy equals it byte for byte.
        QCOMPARE(readFile(exports + QStringLiteral("/копия.zort")), readFile(source));
        QCOMPARE(boxes(answerer).size(), 0);
    }

    void cancelledExportKeepsItsTail()
    {
        const QString source = fresh(QStringLiteral("s.zort"));
        auto file = openAt(source, busMessages(400, {1}), true);
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString target = fresh(QStringLiteral("t.html"));
        // Set up before the export, because exportTrace() does not return until the export is
        // over. The answerer ignores the progress window and leaves the cancelling to this helper.
        cancelAtFirstLook();
        // The "Yes" confirms the question that the cancelling brings up; without it the export
        // would go on.
        exportAs(w, answerer, target, {QMessageBox::Yes});
        const auto shown = boxes(answerer);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Прервать операцию, Вы уверены"));
        const QByteArray bytes = readFile(target);
        // A cancelled page is still a well-formed one: head, the messages written so far and the
        // tail.
        QVERIFY(bytes.startsWith(kHead));
        QVERIFY(bytes.endsWith(kTail));
        // Counts the messages by their opening tags. At least one was written before the cancel
        // took effect, and fewer than the 400 of the trace show that it did stop the export.
        const int written = bytes.count("<pre");
        QVERIFY2(written >= 1 && written < 400, QByteArray::number(written).constData());
        QVERIFY(!progressWindow());
    }
};

QTEST_MAIN(TestTracewinExport)
#include "test_tracewin_export.moc"
