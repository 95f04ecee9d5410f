// A web-page export of a trace at a Cyrillic path opened in headless
// chromium: the text of every <pre> element, as the browser reads the page,
// is the message's plain text; a screenshot goes to renders/ to be looked at.
// Without chromium the test says so and is skipped (exit code 77).

#include "filtercontext.h"
#include "modal_answerer.h"
#include "textbuilder.h"
#include "trace_test_util.h"
#include "tracemessagereader.h"
#include "tracetextformatter.h"
#include "tracewin_walks_support.h"

#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cstdio>

using namespace tracetest;
using namespace walktest;
using zor::test::ModalAnswerer;

namespace {

// findExecutable() searches PATH and gives an empty string when nothing is found. main() turns
// that into the skip, so the test slot runs with a browser that was found.
QString chromium()
{
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// What both runs of the browser share; the caller appends the mode and the page's URL. The profile
// folder keeps the runs off the user's own profile, and --no-sandbox is needed because chromium
// refuses to start as root with its sandbox on.
QStringList browserArguments(const QString &profile)
{
    return {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--user-data-dir=") + profile};
}

// Each message's text as plain text, lines ended by "\n".
QStringList plainTexts(const TraceFile &file, int layout)
{
    const TraceDecoderSettings settings = decoderSettingsOf(&file);
    // The reader is given the addresses of the file and the settings, so both have to outlive it.
    TraceMessageReader reader(&file, &settings);
    TraceTextFormatter formatter;
    formatter.setLayout(layout);
    formatter.setBaseTime(file.header().start_time);
    QStringList texts;
    ReadMessage message;
    for (quint64 i = 0; i < file.messageCount(); ++i) {
        if (reader.read(i, message) != TraceMessageReader::Status::Read)
            return {};
        // A new builder per message keeps the texts apart. HTML and CR LF are left unset, because
        // the page's tags are stripped before the comparison and an HTML parser turns line ends
        // into "\n".
        zor::core::TextBuilder builder;
        formatter.buildMessageText(builder, i, message.decoded, message.words, message.previousOrNull());
        texts << builder.text();
    }
    return texts;
}

} // namespace

class TestTracewinBrowser : public QObject
{
    Q_OBJECT

private slots:
    void webPageInChromium()
    {
        // Declared first and so destroyed last: the trace, the page and the browser's profile all
        // lie in it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Трассы"));
        QVERIFY(QDir().mkpath(folder));
        const QString source = folder + QStringLiteral("/запись.zort");
        std::vector<TraceMessage> messages = busMessages(6, {2});
        // A message without an answer, so that the page holds red error lines.
        tracetest::WordRun lone(messages.back().start + 100000);
        lone.cs(tracetest::commandWord(7, true, 3, 2));
        messages.push_back(tracetest::messageOf(lone));
        QVERIFY(writeTrace(source, messages, true));
        TraceFile file;
        QVERIFY(file.open(source));

        Tracewin w(nullptr, nullptr);
        w.setTraceFile(&file);
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString page = folder + QStringLiteral("/страница.html");
        // Queued before exportTrace(), because the file dialog runs inside that call.
        answerer.answerNextWith([page](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            chooseFile(dialog, page);
        });
        w.exportTrace();
        QVERIFY(QFile::exists(page));

        QProcess browser;
        browser.start(chromium(), browserArguments(dir.filePath(QStringLiteral("profile")))
                                      << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(page).toString());
        QVERIFY(browser.waitForFinished(120000));
        // Chromium dumps the DOM as UTF-8 whatever the page's charset, so intact Cyrillic here
        // means that the browser decoded the page rightly.
        const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
        QVERIFY2(browser.exitCode() == 0, qPrintable(QString::fromLocal8Bit(browser.readAllStandardError())));

        QStringList shown;
        // The lazy match stops at the nearest closing tag: "<pre>a</pre><hr><pre>b</pre>" gives
        // "a" and "b", where a greedy one would give a single text. The option lets the dot cross
        // line ends.
        const QRegularExpression pre(QStringLiteral("<pre[^>]*>(.*?)</pre>"),
                                     QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        for (auto it = pre.globalMatch(dom); it.hasNext();) {
            // Tags go before the entities are decoded; otherwise a "<...>" belonging to the
            // message's own text would be removed as a tag.
            QString text = it.next().captured(1).remove(tag);
            // "&amp;" has to be decoded last: "&amp;lt;" stands for the text "&lt;", and decoding
            // the ampersand first would turn it into "<".
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&nbsp;"), QString(QChar(0xA0)))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            shown << text;
        }
        const QStringList expected = plainTexts(file, TestTracewinWalks::layout(w));
        QCOMPARE(shown.size(), int(messages.size()));
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown[i], expected[i]);
        // Texts without Cyrillic would compare equal under a wrong charset too, so one of these
        // words has to be there.
        QVERIFY(dom.contains(QStringLiteral("ОУ")) || dom.contains(QStringLiteral("КС")));

        QDir().mkpath(QStringLiteral("renders"));
        const QString shot = QDir::current().absoluteFilePath(QStringLiteral("renders/tracewin_export_chromium.png"));
        // A picture left by an earlier run would satisfy the check of existence below.
        QFile::remove(shot);
        QProcess screenshot;
        // The first browser has finished by now, so its profile can be used again; chromium locks
        // a profile to one running instance.
        screenshot.start(chromium(), browserArguments(dir.filePath(QStringLiteral("profile")))
                                         << QStringLiteral("--screenshot=") + shot
                                         << QStringLiteral("--window-size=900,1400")
                                         << QUrl::fromLocalFile(page).toString());
        QVERIFY(screenshot.waitForFinished(120000));
        QVERIFY2(QFile::exists(shot), qPrintable(QString::fromLocal8Bit(screenshot.readAllStandardError())));
    }
};

// Written out instead of QTEST_MAIN, so that the browser is looked for before any test runs.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (chromium().isEmpty()) {
        std::fprintf(stderr, "SKIP: chromium is not installed, so the web-page export is not opened in a browser "
                             "(scripts/setup.sh installs it)\n");
        return 77;
    }
    TestTracewinBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tracewin_browser.moc"
