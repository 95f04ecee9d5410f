// The frame export's web page as a real browser reads it: Debian's chromium
// parses the page, and its text must be the text export's with the
// Cyrillic intact (so the declared charset took effect), with one rule
// fewer than messages.  Also saves a screenshot of the page for a look by
// eye.  Without chromium the test reports itself skipped.
#include "bc_role.h"
#include "bccontrol.h"
#include "bcwindow.h"
#include "devicesession.h"
#include "frame_export_rig.h"
#include "framemodel.h"
#include "modal_answerer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace bctest;

namespace {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

// CTest's SKIP_RETURN_CODE for this test.
constexpr int kSkipped = 77;

QString chromium()
{
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// Runs chromium headless on the page with extra arguments; its standard
// output, or a null array when it failed.
QByteArray runChromium(const QString &profile, const QStringList &extra, const QString &page)
{
    QProcess browser;
    QStringList args = {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                        QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + profile};
    args << extra << QUrl::fromLocalFile(page).toString();
    browser.start(chromium(), args);
    if (!browser.waitForFinished(180000) || browser.exitStatus() != QProcess::NormalExit || browser.exitCode() != 0) {
        qWarning("chromium failed: %s", browser.readAllStandardError().constData());
        browser.kill();
        return QByteArray();
    }
    return browser.readAllStandardOutput();
}

// The text of the first pre element of a serialised DOM, tags dropped and
// the entities a serialiser writes for text put back.
QString preText(const QString &dom)
{
    const int open = dom.indexOf(QLatin1String("<pre"));
    const int start = dom.indexOf(QLatin1Char('>'), open) + 1;
    const int end = dom.indexOf(QLatin1String("</pre>"), start);
    if (open < 0 || start <= 0 || end < 0)
        return QStringLiteral("(no pre element)");
    QString text = dom.mid(start, end - start);
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

class TestFrameExportBrowser : public QObject
{
    Q_OBJECT

private:
    void exportTo(const QString &name)
    {
        answerer->answerNextWith(typeFileName(name));
        window->exportFrame();
        QCOMPARE(answerer->pending(), 0);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<zor::test::ModalAnswerer> answerer;
    BcWindow *window = nullptr;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
        QSettings().clear();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        resetConfig();
        setFrame(threeMessageFrame());
        currentSession()->confFile()->save_as(
            dir->filePath(QStringLiteral("frame.zorcfg")).toLocal8Bit().toStdString());
        installBcRole();
        currentConfig()->bc.equip()->create();
        window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        QVERIFY(window != nullptr);
        window->show();
        answerer = std::make_unique<zor::test::ModalAnswerer>();
    }
    void cleanupTestCase()
    {
        QCOMPARE(answerer->unexpected(), 0);
        answerer.reset();
        currentConfig()->bc.equip()->destroy();
        BcEquip::factories() = zor::core::RoleFactories();
        resetConfig();
    }

    void pageTextIsTheTextExport_data()
    {
        QTest::addColumn<int>("widthMode");
        QTest::newRow("width 0") << 0;
        QTest::newRow("width 2") << 2;
    }
    void pageTextIsTheTextExport()
    {
        QFETCH(int, widthMode);
        window->frameModel()->setWidthMode(msglayout::WidthMode(widthMode));
        const QString page = dir->filePath(QStringLiteral("frame%1.html").arg(widthMode));
        const QString text = dir->filePath(QStringLiteral("frame%1.txt").arg(widthMode));
        exportTo(page);
        exportTo(text);

        const QByteArray dom = runChromium(dir->filePath(QStringLiteral("profile")), {QStringLiteral("--dump-dom")},
                                           page);
        QVERIFY(!dom.isEmpty());
        const QString domText = QString::fromUtf8(dom);
        QCOMPARE(domText.count(QLatin1String("<hr>")), 2);

        QString want = QTextCodec::codecForName("windows-1251")->toUnicode(readBytes(text));
        want.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QVERIFY(want.endsWith(QLatin1Char('\n')));
        want.chop(1);
        QCOMPARE(preText(domText), want);
        QVERIFY(want.contains(QStringLiteral("* ОШИБКИ КОДИРОВАНИЯ")));
        QVERIFY(want.contains(QStringLiteral("Синхронизация")));
    }

    // For a look by eye: renders/bc_frame_export_w2.png in the working folder.
    void screenshot()
    {
        window->frameModel()->setWidthMode(msglayout::WidthMode::Wide);
        const QString page = dir->filePath(QStringLiteral("look.html"));
        exportTo(page);
        QVERIFY(QDir().mkpath(QStringLiteral("renders")));
        const QString png = QDir(QStringLiteral("renders")).absoluteFilePath(QStringLiteral("bc_frame_export_w2.png"));
        QFile::remove(png);
        runChromium(dir->filePath(QStringLiteral("profile")),
                    {QStringLiteral("--screenshot=") + png, QStringLiteral("--window-size=760,560"),
                     QStringLiteral("--hide-scrollbars")},
                    page);
        QVERIFY2(QFileInfo(png).size() > 0, qPrintable(png));
    }
};

int main(int argc, char **argv)
{
    if (chromium().isEmpty()) {
        std::printf("SKIPPED: chromium is missing, so the frame export's web page cannot be checked in a "
                    "browser; scripts/setup.sh installs it.\n");
        return kSkipped;
    }
    QApplication app(argc, argv);
    TestFrameExportBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_frame_export_browser.moc"
