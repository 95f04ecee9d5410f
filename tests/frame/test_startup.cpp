// Program start-up, each scenario in a child process that runs the
// program's body (the device session is one per process): the device
// selection, opening the module, finding, creating and loading the
// configuration file, the display name, the exit codes and the boxes.
#include "child_records.h"
#include "fifo_watchdog.h"
#include "look_alike_documents.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray fixture(const char *name)
{
    return readFile(QString::fromLocal8Bit(qgetenv("ZOR_TEST_SOURCE_DIR")) + QStringLiteral("/tests/model/fixtures/")
                    + QString::fromLatin1(name));
}

// What one run of the child printed.
struct Run
{
    int exitCode = -1;
    QList<QStringList> modals; // class, title, text, parent, icon, buttons
    QStringList windows;       // titles of the main windows shown
    QString display, file, rts, handles;
    qint64 peakKb = -1;  // the child's peak resident memory
    qint64 read = -1;    // the bytes it read
    qint64 ms = -1;      // how long the run took
    bool hung = false;   // killed, not ended
    QString cancel;      // the selection dialog's Cancel button
    QStringList qtTexts; // Qt's own words once the main window showed
    QStringList journal;
};

// One start of the program: a home folder of its own, a world, settings.
class Start
{
public:
    explicit Start(const QString &homeName = QStringLiteral("home"))
    {
        home = QDir(dir.path()).filePath(homeName);
        QDir().mkpath(home + QStringLiteral("/.config"));
    }

    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QString documents() const { return home + QStringLiteral("/Documents"); }
    QString settingsFile() const { return home + QStringLiteral("/.config/VELNORA/frame_startup_child.conf"); }

    void setTopology(const QByteArray &text)
    {
        topology = path(QStringLiteral("topology.txt"));
        QVERIFY(writeFile(topology, text));
    }
    void setSetting(const QString &key, const QString &value)
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    // A workbench that goes on running (its main window open) while the
    // test starts others, with a journal of its own.
    std::unique_ptr<zor::test::RunningChild> startStaying(const QStringList &arguments)
    {
        const QProcessEnvironment env = zor::test::childEnvironment(home, path(QStringLiteral("staying_journal.txt")),
                                                                    topology);
        return std::make_unique<zor::test::RunningChild>(QStringLiteral(STARTUP_CHILD),
                                                         arguments + QStringList{QStringLiteral("--stay")}, env);
    }

    // patienceMs: how long the run may take before it is killed as hung.
    Run run(const QStringList &arguments, int patienceMs = 120000)
    {
        Run r;
        const QString journal = path(QStringLiteral("journal.txt"));
        const QProcessEnvironment env = zor::test::childEnvironment(home, journal, topology);
        QElapsedTimer timer;
        timer.start();
        const zor::test::ChildRecords child = zor::test::runChild(QStringLiteral(STARTUP_CHILD), arguments, env,
                                                                  patienceMs);
        r.ms = timer.elapsed();
        r.hung = !child.finished && r.ms >= patienceMs;
        if (!child.finished)
            return r;
        r.exitCode = child.exitCode;
        for (QStringList fields : child.records) {
            const QString key = fields.takeFirst();
            const QString value = fields.value(0);
            if (key == QLatin1String("modal"))
                r.modals << fields;
            else if (key == QLatin1String("window"))
                r.windows << value;
            else if (key == QLatin1String("display"))
                r.display = value;
            else if (key == QLatin1String("file"))
                r.file = value;
            else if (key == QLatin1String("rts"))
                r.rts = value;
            else if (key == QLatin1String("handles"))
                r.handles = value;
            else if (key == QLatin1String("peak"))
                r.peakKb = value.toLongLong();
            else if (key == QLatin1String("read"))
                r.read = value.toLongLong();
            else if (key == QLatin1String("cancel"))
                r.cancel = value;
            else if (key == QLatin1String("qttexts"))
                r.qtTexts = fields;
        }
        r.journal = QString::fromUtf8(readFile(journal)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return r;
    }

    QTemporaryDir dir;
    QString home;
    QString topology;
};

const QStringList kOk{QStringLiteral("--row"), QStringLiteral("0")};

bool journalHas(const Run &r, const char *function)
{
    const QString call = QLatin1Char(' ') + QLatin1String(function) + QLatin1Char(' ');
    for (const QString &line : r.journal)
        if (line.contains(call))
            return true;
    return false;
}

// The module was still open when the body returned and the session closed
// it at exit: the carrier's close is the last call.
bool closedAtExit(const Run &r)
{
    return r.handles.toInt() > 0 && !r.journal.isEmpty() && r.journal.last().contains(QLatin1String(" karbase_close "))
           && r.journal.last().endsWith(QLatin1String("-> 0x00000000"));
}

QString configFileKey(int crate, int slot)
{
    return QStringLiteral("devices/VXI#%1#%2/configfile").arg(crate).arg(slot);
}

// The module's stored configuration file, a.zorcfg with one equipment of each
// kind; empty when it could not be written.
QString storedConfig(Start &start)
{
    const QString file = start.path(QStringLiteral("a.zorcfg"));
    if (!writeFile(file, fixture("one_of_each.zorcfg")))
        return QString();
    start.setSetting(configFileKey(0, 5), file);
    return file;
}

// What tells that a file was written or replaced: its inode and its
// modification time to the nanosecond; empty where nothing stands.
QString stampOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QStringLiteral("%1 %2.%3")
        .arg(st.st_ino)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'));
}

QString lockOf(const QString &file)
{
    return QFileInfo(file).canonicalFilePath() + QStringLiteral(".lock");
}

// The one lock file beside file, whatever its name; empty when there is
// none or more than one.
QString onlyLockBeside(const QString &file)
{
    const QDir folder(QFileInfo(file).canonicalPath());
    const QStringList locks = folder.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    return locks.size() == 1 ? folder.filePath(locks.first()) : QString();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private:
    // The run went to the main window with this file loaded.
    void checkStarted(const Run &r, const QString &file, const QString &display)
    {
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.modals.size(), 1);
        QCOMPARE(r.modals.at(0).at(0), QStringLiteral("SelectDeviceDlg"));
        QCOMPARE(r.file, file);
        QCOMPARE(r.display, display);
        // The title bar adds the display name to the window's own title.
        QCOMPARE(r.windows, QStringList{QStringLiteral("ЗОР-ТК")});
        QVERIFY(closedAtExit(r));
    }

    // The run ended with one "Отказ" box after the dialog.
    void checkRefused(const Run &r, const QString &text)
    {
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.modals.size(), 2);
        QCOMPARE(r.modals.at(0).at(0), QStringLiteral("SelectDeviceDlg"));
        const QStringList box = r.modals.at(1);
        QCOMPARE(box.at(0), QStringLiteral("QMessageBox"));
        QCOMPARE(box.at(1), utf8("Отказ"));
        QCOMPARE(box.at(2), text);
        QCOMPARE(box.at(3), QStringLiteral("none"));
        QCOMPARE(box.at(4), QStringLiteral("3")); // QMessageBox::Critical
        QCOMPARE(box.at(5), QStringLiteral("1"));
        QVERIFY(r.windows.isEmpty());
    }

private slots:
    void cancelEndsWithOne()
    {
        Start start;
        const Run r = start.run({QStringLiteral("--cancel")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.modals.size(), 1);
        QCOMPARE(r.modals.at(0).at(0), QStringLiteral("SelectDeviceDlg"));
        QCOMPARE(r.modals.at(0).at(1), utf8("Выбор устройства"));
        QVERIFY(r.windows.isEmpty());
        QVERIFY(journalHas(r, "viFindRsrc"));
        QVERIFY(!journalHas(r, "karbase_init"));
        QCOMPARE(r.handles, QStringLiteral("0"));
        QVERIFY(!QFileInfo::exists(start.documents() + QStringLiteral("/TARNEL")));
    }

    // Qt's own words are Russian whatever the system's language (the test
    // pins an English locale): the dialog's Cancel, a question box's
    // buttons and the save dialog.
    void qtsOwnTextsAreRussian()
    {
        Start start;
        const Run r = start.run(kOk);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.cancel, utf8("Отмена"));
        QCOMPARE(r.qtTexts,
                 (QStringList{utf8("&Да"), utf8("&Нет"), utf8("Перейти к:"), utf8("&Имя файла:"), utf8("&Сохранить")}));
    }

    void moduleThatDoesNotOpen()
    {
        Start start;
        start.setTopology("instrument VXI0::5::INSTR crate=0 slot=5 la=5 manufacturer=0x0FF6 model=0x0177 "
                          "mezzanines=1---\n");
        const Run r = start.run(kOk);
        checkRefused(r, utf8("Ошибка идентификации: тип модуля не соответствует (BFFC0011)"));
        QVERIFY(journalHas(r, "karbase_init"));
        QCOMPARE(r.handles, QStringLiteral("0"));
        QVERIFY(!QFileInfo::exists(start.documents() + QStringLiteral("/TARNEL")));
    }

    void freshHomeCreatesTheDefaultFile()
    {
        Start start;
        const Run r = start.run(kOk);
        const QString file = start.documents() + QStringLiteral("/TARNEL/VXI-0-5-default.zorcfg");
        checkStarted(r, file, QStringLiteral("VXI#0#5 - ") + file);
        QCOMPARE(readFile(file), fixture("default.zorcfg"));
        QCOMPARE(r.rts, QStringLiteral("0"));
        // Start-up only reads the setting.
        QVERIFY(!readFile(start.settingsFile()).contains("configfile"));
    }

    // A configuration is known by its root's tag or, under another one, by
    // the configuration's own elements in it.
    void storedExistingFileIsLoadedUnchanged_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::newRow("the configuration's tag") << QByteArray("ZOR_CONFIG");
        QTest::newRow("another tag") << QByteArray("CONFIG");
    }

    void storedExistingFileIsLoadedUnchanged()
    {
        QFETCH(QByteArray, root);
        Start start;
        const QString file = start.path(QStringLiteral("a.zorcfg"));
        QByteArray content = fixture("one_of_each.zorcfg");
        QVERIFY(content.startsWith("<ZOR_CONFIG>") && content.trimmed().endsWith("</ZOR_CONFIG>"));
        const QByteArray asWritten = content;
        content.replace("ZOR_CONFIG>", root + '>');
        QVERIFY(writeFile(file, content));
        start.setSetting(configFileKey(0, 5), file);
        const Run r = start.run(kOk);
        checkStarted(r, file, QStringLiteral("VXI#0#5 - ") + file);
        QCOMPARE(r.rts, QStringLiteral("1"));
        // Saved again on closing: as loaded, but for the transmitter A
        // amplitude code, which the transmitters' window holds to 511, and
        // the terminal's minimum pause, which its window takes from the
        // common settings (the same 16 ticks); under the configuration's
        // own tag.
        QByteArray saved = asWritten;
        saved.replace("<reg_txa_vpp>0310</reg_txa_vpp>", "<reg_txa_vpp>01FF</reg_txa_vpp>");
        saved.replace("<min_pqnr_common>FALSE</min_pqnr_common>", "<min_pqnr_common>TRUE</min_pqnr_common>");
        QVERIFY(saved != asWritten);
        QCOMPARE(readFile(file), saved);
        QVERIFY(!QFileInfo::exists(start.documents() + QStringLiteral("/TARNEL/VXI-0-5-default.zorcfg")));
    }

    void storedMissingFileIsWrittenThere()
    {
        Start start;
        const QString file = start.path(QStringLiteral("gone.zorcfg"));
        start.setSetting(configFileKey(0, 5), file);
        const Run r = start.run(kOk);
        checkStarted(r, file, QStringLiteral("VXI#0#5 - ") + file);
        QCOMPARE(readFile(file), fixture("default.zorcfg"));
    }

    void badFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("heading");
        // Whether the reason's first line names the file, so that the
        // heading need not.
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("reason"); // a part of the reason's text
        // The last line, saying what is wrong with the file ("%1": the
        // file's folder); empty where the reader's own text says it.
        QTest::addColumn<QString>("because");
        const QString create = utf8("Не удалось создать файл конфигурации");
        const QString load = utf8("Не удалось загрузить файл конфигурации");
        QTest::newRow("folder missing") << "missing" << QByteArray() << create << true
                                        << utf8("Не могу записать данные в файл") << utf8("Нет папки %1.");
        // A name 3 bytes longer than the file system takes (255 bytes): the
        // new file written beside it cannot take it.
        QTest::newRow("name too long") << "long" << QByteArray() << create << true
                                       << utf8("Новому файлу не удаётся дать это имя: ")
                                       << utf8("Имя файла длиннее допустимого на 3 байта: в нём 258 байт, а файловая "
                                               "система папки %1 принимает не больше 255 байт.");
        // The reader's own place and reason after the sentence an operator
        // reads.
        QTest::newRow("not XML") << "file" << QByteArray("this is no configuration\n") << load << true
                                 << utf8(" повреждён или не является файлом конфигурации.\nСтрока 1, столбец 1: ")
                                 << QString();
        // A copy stopped half-way: the sentence allows for a damaged
        // configuration.
        QTest::newRow("a configuration cut short")
            << "file" << fixture("default.zorcfg").left(fixture("default.zorcfg").size() / 2) << load << true
            << utf8("a.zorcfg повреждён или не является файлом конфигурации.\nСтрока ") << QString();
        // XML of another kind, which a load by the fields' names would take
        // for an empty configuration and the next save write over.
        const QString notConfiguration = utf8("Файл %1/a.zorcfg не является файлом конфигурации.");
        QTest::newRow("another kind of XML")
            << "file" << utf8("<?xml version=\"1.0\"?><notes><item>чай</item></notes>").toUtf8() << load << true
            << utf8("не является") << notConfiguration;
        QTest::newRow("an empty element")
            << "file" << QByteArray("<data/>") << load << true << utf8("не является") << notConfiguration;
        // Other programs' documents whose tags are a configuration's words:
        // loaded, they would be written over with the defaults as the main
        // window shows.
        for (const auto &document : zor::test::lookAlikeDocuments())
            QTest::newRow(document.first)
                << "file" << document.second << load << true << utf8("не является") << notConfiguration;
        QTest::newRow("refused by the checks")
            << "file"
            << QByteArray("<ZOR_CONFIG><rt><sequence><ptr><RtConfig><RT_Number>32</RT_Number></RtConfig></ptr>"
                          "</sequence></rt></ZOR_CONFIG>")
            << load << false << QStringLiteral("RT_Number") << QString();
        QTest::newRow("a directory") << "directory" << QByteArray() << load << true << utf8("Не могу открыть файл")
                                     << utf8("Это папка, а не файл.");
        // Opening it would wait for a writer: the program would hang at start.
        QTest::newRow("a named pipe") << "pipe" << QByteArray() << load << true << utf8("Не могу открыть файл")
                                      << utf8("Это именованный канал, а не файл.");
        // The program runs without root's right to read any file.
        QTest::newRow("no right to read it") << "unreadable" << QByteArray() << load << true
                                             << utf8("Не могу открыть файл") << utf8("Нет прав на чтение файла.");
    }

    void badFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, heading);
        QFETCH(bool, named);
        QFETCH(QString, reason);
        QFETCH(QString, because);
        Start start;
        QString file;
        QStringList arguments = kOk;
        if (kind == QLatin1String("missing")) {
            file = start.path(QStringLiteral("no such folder/a.zorcfg"));
        } else if (kind == QLatin1String("long")) {
            if (::pathconf(QFile::encodeName(start.path(QString())).constData(), _PC_NAME_MAX) != 255)
                QSKIP("the test's folder takes names of another length than 255 bytes");
            file = start.path(QString(251, QLatin1Char('n')) + QStringLiteral(".zorcfg"));
        } else if (kind == QLatin1String("directory")) {
            file = start.path(QStringLiteral("a.zorcfg"));
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("pipe")) {
            file = start.path(QStringLiteral("a.zorcfg"));
            QVERIFY(zor::test::makeFifo(file));
        } else if (kind == QLatin1String("unreadable")) {
            file = start.path(QStringLiteral("a.zorcfg"));
            content = fixture("default.zorcfg");
            QVERIFY(writeFile(file, content));
            QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
            arguments << QStringLiteral("--as-operator");
        } else {
            file = start.path(QStringLiteral("a.zorcfg"));
            QVERIFY(writeFile(file, content));
        }
        start.setSetting(configFileKey(0, 5), file);
        const QString stamp = stampOf(file);
        zor::test::FifoWatchdog watchdog({file});
        const Run r = start.run(arguments);
        watchdog.stop();
        QVERIFY(!watchdog.fired());
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.modals.size(), 2);
        const QString text = r.modals.at(1).value(2);
        // The file named once where the reason's first line names it.
        const QString head = heading + (named ? QStringLiteral(".\n") : QLatin1Char(' ') + file + QLatin1Char('\n'));
        QVERIFY2(text.startsWith(head), qPrintable(text));
        QVERIFY2(text.size() > head.size(), qPrintable(text));
        QCOMPARE(text.section(QLatin1Char('\n'), 1, 1).contains(file), named);
        QVERIFY2(text.contains(reason), qPrintable(text));
        // The new file, gone by now, is not the one named.
        QVERIFY2(!text.contains(QStringLiteral("/.zor")), qPrintable(text));
        if (!because.isEmpty()) {
            const QString line = because.contains(QLatin1String("%1")) ? because.arg(QFileInfo(file).path()) : because;
            QVERIFY2(text.endsWith(QLatin1Char('\n') + line), qPrintable(text));
        }
        if (kind == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        checkRefused(r, text);
        // The file stays as it was; nothing else is written.
        if (kind == QLatin1String("missing"))
            QVERIFY(!QFileInfo::exists(QFileInfo(file).path()));
        else if (kind == QLatin1String("directory"))
            QVERIFY(QFileInfo(file).isDir());
        else if (kind == QLatin1String("pipe"))
            QVERIFY(zor::test::isFifo(file));
        else
            QCOMPARE(readFile(file), content);
        QCOMPARE(stampOf(file), stamp);
        if (kind == QLatin1String("file"))
            QVERIFY(!QFileInfo::exists(lockOf(file)));
        QVERIFY(!QFileInfo::exists(start.documents() + QStringLiteral("/TARNEL/VXI-0-5-default.zorcfg")));
        // The default file that could not be made is not the session's, as
        // the file that could not be loaded is not.
        QCOMPARE(r.file, QString());
        // The module was open; the session closes it at exit.
        QVERIFY(closedAtExit(r));
    }

    // Two workbenches on one file would each save their own state into it:
    // the second start is refused before it writes anything, however long
    // the first has run, and the first goes on and ends as ever.
    // Names too long for ".lock" after them included: every name the file
    // system takes is held, under a lock name that fits.
    void secondStartOnTheSameFileIsRefused_data()
    {
        QTest::addColumn<int>("heldForSeconds"); // the age of the first's lock
        QTest::addColumn<int>("shortBy");        // the name's bytes below the longest; -1: "a.zorcfg"
        QTest::newRow("just started") << 0 << -1;
        QTest::newRow("running for an hour") << 3600 << -1;
        QTest::newRow("a name of NAME_MAX - 4 bytes") << 0 << 4;
        QTest::newRow("a name of NAME_MAX bytes") << 0 << 0;
    }

    void secondStartOnTheSameFileIsRefused()
    {
        QFETCH(int, heldForSeconds);
        QFETCH(int, shortBy);
        Start start;
        QString file = storedConfig(start);
        QVERIFY(!file.isEmpty());
        const long longest = ::pathconf(QFile::encodeName(file).constData(), _PC_NAME_MAX);
        if (shortBy >= 0) {
            const QString named = start.path(QString(int(longest) - shortBy - 7, QLatin1Char('l'))
                                             + QStringLiteral(".zorcfg"));
            QVERIFY(QFile::rename(file, named));
            file = named;
            start.setSetting(configFileKey(0, 5), file);
        }
        const std::unique_ptr<zor::test::RunningChild> first = start.startStaying(kOk);
        QVERIFY(first->waitForRecord(QStringLiteral("window")));
        const QString lock = shortBy >= 0 ? onlyLockBeside(file) : lockOf(file);
        QVERIFY(!lock.isEmpty());
        QVERIFY2(QFile::encodeName(QFileInfo(lock).fileName()).size() <= longest, qPrintable(lock));
        if (heldForSeconds > 0) {
            QVERIFY(QFileInfo::exists(lock));
            QFile lockFile(lock);
            QVERIFY(lockFile.open(QIODevice::ReadWrite));
            QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-heldForSeconds),
                                         QFileDevice::FileModificationTime));
        }
        const QByteArray held = readFile(file);

        const Run second = start.run(kOk);
        checkRefused(second, utf8("Не удалось загрузить файл конфигурации.\n"
                                  "Файл %1 занят другим запущенным рабочим местом "
                                  "(программа frame_startup_child, процесс %2).\n"
                                  "Блокировка %3 снимется, когда оно закроется.")
                                 .arg(file)
                                 .arg(first->processId())
                                 .arg(lock));
        QCOMPARE(readFile(file), held);
        QVERIFY(!QFileInfo::exists(start.documents() + QStringLiteral("/TARNEL/VXI-0-5-default.zorcfg")));
        QVERIFY(closedAtExit(second));

        const zor::test::ChildRecords ended = first->finish();
        QVERIFY(ended.finished);
        QCOMPARE(ended.exitCode, 0);
        QVERIFY(!QFileInfo::exists(lock));
        // Free again: the next start loads it.
        const Run third = start.run(kOk);
        checkStarted(third, file, QStringLiteral("VXI#0#5 - ") + file);
    }

    // What stands at the lock's place and is no file would hang the start
    // that opens or reads it: it is refused at once, named, and left as it
    // is, and nothing is written.
    void lockPlaceThatIsNoFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a named pipe") << "pipe" << utf8("Это именованный канал, а не файл");
        QTest::newRow("a link to a device") << "device" << utf8("Это устройство, а не файл");
        QTest::newRow("a folder") << "directory" << utf8("Это папка, а не файл");
    }

    void lockPlaceThatIsNoFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        Start start;
        const QString file = storedConfig(start);
        QVERIFY(!file.isEmpty());
        const QString lock = lockOf(file);
        if (kind == QLatin1String("pipe"))
            QVERIFY(zor::test::makeFifo(lock));
        else if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lock));
        else
            QVERIFY(QDir().mkpath(lock));
        const QByteArray held = readFile(file);

        zor::test::FifoWatchdog watchdog({lock});
        const Run r = start.run(kOk);
        watchdog.stop();
        QVERIFY(!watchdog.fired());
        checkRefused(r, utf8("Не удалось загрузить файл конфигурации.\n"
                             "Файл %1 не удаётся занять: его блокировку %2 нельзя прочитать. %3.\n"
                             "Удалите %2.")
                            .arg(file, lock, why));
        QCOMPARE(readFile(file), held);
        if (kind == QLatin1String("pipe"))
            QVERIFY(zor::test::isFifo(lock));
        else if (kind == QLatin1String("device"))
            QCOMPARE(QFile::symLinkTarget(lock), QStringLiteral("/dev/zero"));
        else
            QVERIFY(QFileInfo(lock).isDir());
        QVERIFY(!QFileInfo::exists(start.documents() + QStringLiteral("/TARNEL/VXI-0-5-default.zorcfg")));
        QVERIFY(closedAtExit(r));
    }

    // A workbench that was killed (SIGKILL) held the file by the system's
    // lock, which went with it: the next start holds the file at once,
    // takes the lock file left behind as its own and removes it at its end.
    void fileOfAKilledWorkbenchIsHeldAtOnce()
    {
        Start start;
        const QString file = storedConfig(start);
        QVERIFY(!file.isEmpty());
        const QString lock = lockOf(file);
        {
            const std::unique_ptr<zor::test::RunningChild> killed = start.startStaying(kOk);
            QVERIFY(killed->waitForRecord(QStringLiteral("window")));
            killed->kill();
        }
        QVERIFY(QFileInfo::exists(lock));
        const Run r = start.run(kOk);
        checkStarted(r, file, QStringLiteral("VXI#0#5 - ") + file);
        QVERIFY(!QFileInfo::exists(lock));
    }

    // The lock file a killed workbench left names a process number that a
    // running workbench (on another file) has now: the number says nothing
    // about who holds the file, and the start holds it.
    void killedWorkbenchsNumberNowAnothersIsNoHolder()
    {
        Start start;
        const QString other = start.path(QStringLiteral("other.zorcfg"));
        QVERIFY(writeFile(other, fixture("one_of_each.zorcfg")));
        start.setSetting(configFileKey(0, 5), other);
        const std::unique_ptr<zor::test::RunningChild> running = start.startStaying(kOk);
        QVERIFY(running->waitForRecord(QStringLiteral("window")));

        const QString file = storedConfig(start);
        QVERIFY(!file.isEmpty());
        const QString lock = lockOf(file);
        QVERIFY(writeFile(lock, QByteArray::number(running->processId()) + "\nframe_startup_child\n"
                                    + QSysInfo::machineHostName().toUtf8() + "\n"));
        const Run r = start.run(kOk);
        checkStarted(r, file, QStringLiteral("VXI#0#5 - ") + file);
        QVERIFY(!QFileInfo::exists(lock));
        const zor::test::ChildRecords ended = running->finish();
        QVERIFY(ended.finished);
        QCOMPARE(ended.exitCode, 0);
    }

    // A file of 4 GiB (sparse) at the lock's place is no lock: the start is
    // refused at once, naming it, without reading it (its memory stays near
    // its usual size) and without changing or removing it.
    void bigFileAtTheLockIsRefusedUnread()
    {
        Start start;
        const QString file = storedConfig(start);
        QVERIFY(!file.isEmpty());
        const QString lock = lockOf(file);
        {
            QFile big(lock);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(qint64(4) << 30));
        }
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(lock).constData(), &before), 0);
        const QByteArray held = readFile(file);

        const Run r = start.run(kOk);
        QVERIFY2(!r.hung, "the start did not end");
        checkRefused(r, utf8("Не удалось загрузить файл конфигурации.\n"
                             "Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл размером 4294967296 "
                             "байт, а блокировка не бывает больше 1024 байт.\n"
                             "Если этот файл не нужен, удалите %2.")
                            .arg(file, lock));
        // A start and its refusal read and keep well under this; reading
        // the file took most of a minute and gigabytes.  What was read, not
        // how long it took: a sanitizer build starts several times slower.
        qInfo("refused in %lld ms, %lld bytes read, peak memory %lld kB", r.ms, r.read, r.peakKb);
        QVERIFY2(r.read > 0 && r.read < 64 * 1024 * 1024, qPrintable(QString::number(r.read)));
        QVERIFY2(r.peakKb > 0 && r.peakKb < 256 * 1024, qPrintable(QString::number(r.peakKb)));
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(lock).constData(), &after), 0);
        QCOMPARE(qint64(after.st_size), qint64(4) << 30);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_blocks, before.st_blocks);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(readFile(file), held);
        QVERIFY(closedAtExit(r));
    }

    // A plain file and a named pipe swapped at the lock's place, as fast as
    // a child can rename them, while starts run one after another for
    // thirty seconds (longer while none has met the pipe): none waits on the
    // pipe (the watchdog, which runs out only when no start has ended for a
    // minute, would free it and fail the test), each loads the file or is
    // refused with a true text, some meet the pipe, and no start's end
    // removes it (nothing makes a pipe again, so one still there when the
    // swapper stops was never removed).
    void pipeSwappedAtTheLockNeverHangsAStart()
    {
        Start start;
        const QString file = storedConfig(start);
        QVERIFY(!file.isEmpty());
        const QString lock = lockOf(file);
        const QString spare = QFileInfo(file).canonicalPath() + QStringLiteral("/swap.spare");
        zor::test::PipeSwapper swapper(lock, spare);
        QVERIFY(swapper.ok());
        const QString prefix = utf8("Не удалось загрузить файл конфигурации.\n");
        const QString pipeText = prefix
                                 + utf8("Файл %1 не удаётся занять: его блокировку %2 нельзя прочитать. Это "
                                        "именованный канал, а не файл.\nУдалите %2.")
                                       .arg(file, lock);
        const QString churnText = prefix
                                  + utf8("Файл %1 не удаётся занять: его блокировку %2 раз за разом создают и "
                                         "удаляют другие программы. Повторите попытку.")
                                        .arg(file, lock);
        zor::test::FifoWatchdog watchdog({lock, spare}, std::chrono::minutes(1));
        const zor::test::SwapRounds rounds(std::chrono::seconds(30), std::chrono::minutes(2));
        int started = 0;
        int refusedAsPipe = 0;
        int refusedAsChurn = 0;
        for (int attempt = 0; rounds.more(refusedAsPipe > 0) && !watchdog.fired(); ++attempt) {
            const Run r = start.run(kOk);
            QVERIFY2(!r.hung, qPrintable(QStringLiteral("start %1 did not end").arg(attempt)));
            if (r.exitCode == 0) {
                checkStarted(r, file, QStringLiteral("VXI#0#5 - ") + file);
                ++started;
            } else {
                QCOMPARE(r.modals.size(), 2);
                const QString text = r.modals.at(1).value(2);
                QVERIFY2(text == pipeText || text == churnText, qPrintable(text));
                checkRefused(r, text);
                ++(text == pipeText ? refusedAsPipe : refusedAsChurn);
            }
            watchdog.progressed();
        }
        watchdog.stop();
        swapper.stop();
        QVERIFY(!watchdog.fired());
        const int pipes = int(zor::test::isFifo(lock)) + int(zor::test::isFifo(spare));
        qInfo("%d starts loaded the file, %d were refused as a pipe, %d as changing; pipes left: %d", started,
              refusedAsPipe, refusedAsChurn, pipes);
        QVERIFY2(refusedAsPipe > 0, "no start met the pipe");
        QCOMPARE(pipes, 1);
    }

    void crateAndSlotNameTheFileAndTheSetting()
    {
        const QByteArray topology = "instrument VXI0::8::INSTR crate=2 slot=3 la=8 manufacturer=0x0FF6 model=0x0177 "
                                    "mezzanines=3---\n";
        {
            Start start;
            start.setTopology(topology);
            const Run r = start.run(kOk);
            const QString file = start.documents() + QStringLiteral("/TARNEL/VXI-2-3-default.zorcfg");
            checkStarted(r, file, QStringLiteral("VXI#2#3 - ") + file);
            QCOMPARE(readFile(file), fixture("default.zorcfg"));
        }
        {
            Start start;
            start.setTopology(topology);
            const QString other = start.path(QStringLiteral("other.zorcfg"));
            const QString mine = start.path(QStringLiteral("mine.zorcfg"));
            start.setSetting(configFileKey(0, 5), other);
            start.setSetting(configFileKey(2, 3), mine);
            const Run r = start.run(kOk);
            checkStarted(r, mine, QStringLiteral("VXI#2#3 - ") + mine);
            QVERIFY(QFileInfo::exists(mine));
            QVERIFY(!QFileInfo::exists(other));
        }
    }

    void cyrillicDocumentsPath()
    {
        Start start(utf8("Оператор"));
        QVERIFY(writeFile(start.home + QStringLiteral("/.config/user-dirs.dirs"),
                          QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/") + QByteArray("Документы") + "\"\n"));
        const Run r = start.run(kOk);
        const QString file = start.home + utf8("/Документы/TARNEL/VXI-0-5-default.zorcfg");
        checkStarted(r, file, QStringLiteral("VXI#0#5 - ") + file);
        QCOMPARE(readFile(file), fixture("default.zorcfg"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
