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

#include <sys/resource.h>

using namespace bctest;
using zor::device::BcConfig;
using zor::test::ModalAnswerer;

namespace {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

const QString kKey = QStringLiteral("exportframepath");

BcConfig &bc()
{
    return currentConfig()->bc;
}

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
    if (!iconv.waitForFinished(60000) || iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0)
        return false;
    text = QString::fromUtf8(iconv.readAllStandardOutput());
    return true;
}

} // namespace

class TestFrameExport : public QObject
{
    Q_OBJECT

private:
    // The window over the frame, the configuration file in the test's
    // folder.
    void open(const std::vector<Msg> &frame)
    {
        resetConfig();
        setFrame(frame);
        currentSession()->confFile()->save_as(confDir().toLocal8Bit().toStdString() + "/frame.zorcfg");
        bc().set_modified(false);
        installBcRole();
        bc().equip()->create();
        window = static_cast<BcWindow *>(bc().equip()->window());
        QVERIFY(window != nullptr);
        window->show();
    }
    void setLook(int widthMode, bool details)
    {
        window->frameModel()->setWidthMode(msglayout::WidthMode(widthMode));
        QCheckBox *box = window->form()->cbDetails;
        if (box->isChecked() != details)
            box->click();
        QCOMPARE(box->isChecked(), details);
    }
    // Runs the export with the name typed into the dialog.
    void exportTo(const QString &typed, SeenDialog *seen = nullptr)
    {
        answerer->answerNextWith(typeFileName(typed, seen));
        window->exportFrame();
    }
    QString confDir() const { return QDir(dir->path()).filePath(QStringLiteral("conf")); }
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ModalAnswerer> answerer;
    BcWindow *window = nullptr;

private slots:
    void initTestCase()
    {
        // As start-up sets it: the settings store the export uses.
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
    }
    void init()
    {
        QSettings().clear();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(QDir().mkpath(confDir()));
        answerer = std::make_unique<ModalAnswerer>();
    }
    void cleanup()
    {
        QCOMPARE(answerer->unexpected(), 0);
        QCOMPARE(answerer->pending(), 0);
        answerer.reset();
        if (window != nullptr) {
            bc().equip()->destroy();
            window = nullptr;
        }
        BcEquip::factories() = zor::core::RoleFactories();
        resetConfig();
        dir.reset();
    }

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
        open(messages > 0 ? threeMessageFrame() : std::vector<Msg>());
        setLook(widthMode, details);
        exportTo(path(name));
        QCOMPARE(answerer->records().size(), 1);
        const QByteArray want = expectedFile(expected);
        QVERIFY(want != "(missing)");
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
        QTest::newRow("a.HTML") << "a.HTML"
                                << "a.HTML.html"
                                << "three-w0-details.html";
        QTest::newRow("a") << "a"
                           << "a.html"
                           << "three-w0-details.html";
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
        const QString page = QStringLiteral("Веб-страница (*.html *.htm)");
        const QString text = QStringLiteral("Обычный текст (*.txt)");
        QTest::newRow("text chosen, a") << text << "a"
                                        << "a.txt"
                                        << "three-w0-details.txt";
        QTest::newRow("text chosen, a.HTML") << text << "a.HTML"
                                             << "a.HTML.txt"
                                             << "three-w0-details.txt";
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
            QFile file(keep);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        zor::test::queueReplaceAnswers(*answerer, typedWithEnding ? keep : QDir(out).filePath(QStringLiteral("keep")),
                                       QMessageBox::StandardButton(answer), filter);
        window->exportFrame();
        QCOMPARE(zor::test::boxTexts(*answerer),
                 QStringList{zor::test::qtReplaceQuestion(QStringLiteral("keep") + ending)});
        QCOMPARE(filesIn(out), QStringList{QStringLiteral("keep") + ending});
        QCOMPARE(readBytes(keep),
                 answer == QMessageBox::No ? before : expectedFile(QStringLiteral("three-w0-details") + ending));
    }

    void dialogStartsInTheConfigurationFolderThenWhereTheLastExportWent()
    {
        open(threeMessageFrame());
        SeenDialog first;
        const QString real = path(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, path(QStringLiteral("link"))));
        exportTo(path(QStringLiteral("link/a.txt")), &first);
        QVERIFY(first.seen);
        QCOMPARE(first.caption, QStringLiteral("Сохранить кадр как"));
        QCOMPARE(first.directory, QFileInfo(confDir()).canonicalFilePath());
        QCOMPARE(first.filters,
                 QStringList({QStringLiteral("Веб-страница (*.html *.htm)"), QStringLiteral("Обычный текст (*.txt)")}));
        QCOMPARE(first.selectedFilter, QStringLiteral("Веб-страница (*.html *.htm)"));
        QVERIFY(QFileInfo(QDir(real).filePath(QStringLiteral("a.txt"))).isFile());

        // The folder reached through the link is stored as its real path.
        const QString canonicalReal = QFileInfo(real).canonicalFilePath();
        QCOMPARE(storedPath(), canonicalReal);
        QVERIFY(!canonicalReal.contains(QLatin1String("link")));
        SeenDialog second;
        exportTo(path(QStringLiteral("second.html")), &second);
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
        QCOMPARE(answerer->records().size(), 1);
        QCOMPARE(QSettings().contains(kKey), stored);
        if (stored)
            QCOMPARE(storedPath(), confDir());
        QCOMPARE(filesIn(confDir()), QStringList{QStringLiteral("frame.zorcfg")});
        QCOMPARE(filesIn(dir->path()), QStringList{QStringLiteral("conf")});
    }

    void openFailureShowsItsBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("an existing folder") << "d.txt";
        QTest::newRow("in a missing folder") << "missing/a.txt";
    }
    void openFailureShowsItsBox()
    {
        QFETCH(QString, name);
        open(threeMessageFrame());
        QVERIFY(QDir().mkpath(path(QStringLiteral("d.txt"))));
        QSettings().setValue(kKey, confDir());
        const QString target = path(name);
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        window->exportFrame();

        QCOMPARE(answerer->records().size(), 2);
        const zor::test::ModalRecord &box = answerer->records().at(1);
        QCOMPARE(box.className, QStringLiteral("QMessageBox"));
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка открытия файла ") + target);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(window));
        QCOMPARE(storedPath(), confDir());
        QVERIFY(QFileInfo(path(QStringLiteral("d.txt"))).isDir());
        QCOMPARE(filesIn(path(QStringLiteral("d.txt"))), QStringList());
        QCOMPARE(filesIn(dir->path()), QStringList({QStringLiteral("conf"), QStringLiteral("d.txt")}));
    }

    // A named pipe would hold the window in open() until a reader came; a
    // socket cannot be written as a file: refused at once with the open
    // failure's box, the node left as it was and nothing else written.
    void pipeOrSocketIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a named pipe, as text") << "p.txt";
        QTest::newRow("a named pipe, as a web page") << "p.html";
        QTest::newRow("a socket") << "s.txt";
    }
    void pipeOrSocketIsRefused()
    {
        QFETCH(QString, name);
        open(threeMessageFrame());
        QSettings().setValue(kKey, confDir());
        const QString target = path(name);
        std::unique_ptr<zor::test::SocketNode> socket;
        if (name.startsWith(QLatin1Char('p')))
            QVERIFY(zor::test::makeFifo(target));
        else
            QVERIFY((socket = std::make_unique<zor::test::SocketNode>(target))->ok());
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        zor::test::FifoWatchdog watchdog({target});
        window->exportFrame();
        watchdog.stop();
        QVERIFY(!watchdog.fired());

        QCOMPARE(answerer->records().size(), 2);
        const zor::test::ModalRecord &box = answerer->records().at(1);
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка открытия файла ") + target);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(window));
        QCOMPARE(storedPath(), confDir());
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
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QFAIL("/dev/full is missing");
        open(threeMessageFrame());
        setLook(2, true);
        const QString folder = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(name);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
        QSettings().setValue(kKey, confDir());
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        window->exportFrame();

        QCOMPARE(answerer->records().size(), 2);
        const zor::test::ModalRecord &box = answerer->records().at(1);
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка записи в файл ") + target);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        QCOMPARE(box.parent.data(), static_cast<QWidget *>(window));
        QCOMPARE(storedPath(), confDir());
        // The device node is written to, never replaced.
        QCOMPARE(QFileInfo(target).symLinkTarget(), QStringLiteral("/dev/full"));
        QCOMPARE(filesIn(folder), QStringList{name});

        // The same export beside it goes through.
        exportTo(QDir(folder).filePath(plain));
        QCOMPARE(answerer->records().size(), 3);
        QCOMPARE(readBytes(QDir(folder).filePath(plain)),
                 expectedFile(QStringLiteral("three-w2-details.") + QFileInfo(plain).suffix()));
        QCOMPARE(storedPath(), QFileInfo(folder).canonicalFilePath());
    }

    // A second export onto the same name replaces the file whole.
    void aSecondExportReplacesTheFile()
    {
        open(threeMessageFrame());
        const QString target = path(QStringLiteral("again.txt"));
        exportTo(target);
        QCOMPARE(readBytes(target), expectedFile(QStringLiteral("three-w0-details.txt")));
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
        QSettings().setValue(kKey, confDir());

        setLook(2, true);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 200;
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        answerer->answerNextWith(typeFileName(target));
        answerer->answerNext(QMessageBox::Ok);
        window->exportFrame();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(answerer->records().size(), 3);
        QCOMPARE(answerer->records().at(2).text, QStringLiteral("Ошибка записи в файл ") + target);
        QCOMPARE(readBytes(target), before);
        QCOMPARE(storedPath(), confDir());
        QCOMPARE(filesIn(dir->path()), QStringList({QStringLiteral("conf"), QStringLiteral("kept.txt")}));
    }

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
        QCOMPARE(html.count(QStringLiteral("<hr>")), 2);
        QVERIFY(html.endsWith(QStringLiteral("</pre>\n</body>\n</html>\n")));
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
        window->frameModel()->beginRemove(2);
        delete bc().messages.back();
        bc().messages.pop_back();
        window->frameModel()->endRemove();
        bc().set_modified(true);
        exportTo(path(QStringLiteral("two.txt")));
        const QByteArray three = expectedFile(QStringLiteral("three-w0-details.txt"));
        const int third = three.indexOf("\r\n\r\n0002");
        QVERIFY(third > 0);
        QCOMPARE(readBytes(path(QStringLiteral("two.txt"))), three.left(third) + "\r\n");
    }
};

QTEST_MAIN(TestFrameExport)
#include "test_frame_export.moc"
