// The standalone viewer program end to end: each scenario runs the real
// entry point in a child process (see program_child.cpp) against the
// simulated module, with a home folder of its own, and reads back what the
// child printed and the platform's journal of carrier and VISA calls.
#include "child_records.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// One line of the platform's journal: "17 write16 0x00010004 offset=10
// value=0x0001 -> 0x00000000" or "18 viClose 0x00010004 -> 0x00000000".
struct Entry
{
    qint64 sequence = -1;
    QString function; // the call, or "read16" / "write16"
    QString session;
    QString details; // what stands between the session and the status
    QString status;
};

Entry parseEntry(const QString &line)
{
    Entry e;
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() < 5 || f.at(f.size() - 2) != QLatin1String("->"))
        return e;
    e.sequence = f.at(0).toLongLong();
    e.function = f.at(1);
    e.session = f.at(2);
    e.details = f.mid(3, f.size() - 5).join(QLatin1Char(' '));
    e.status = f.last();
    return e;
}

// What one run of the program showed.
struct Run
{
    int exitCode = -1;
    int modalCount = -1;
    QList<QStringList> modals; // class, title, text, parent, icon, button count
    QList<QStringList> rows;   // the selection dialog's rows
    QStringList window;        // title, toplevel/child, first tab, polling/idle
    QString mezId;
    int timeTags = 0;
    qint64 boxMark = -1, closeMark = -1;
    QMap<QString, QString> clipped; // picture name -> texts cut off
    QString handles;
    QString cancel;      // the selection dialog's Cancel button
    QStringList qtTexts; // Qt's own words once the viewer showed
    QList<Entry> journal;
    QStringList homeFiles; // every file the run left under its home folder

    // Journal entries after the sequence number, in order.
    QList<Entry> after(qint64 sequence) const
    {
        QList<Entry> out;
        for (const Entry &e : journal)
            if (e.sequence > sequence)
                out << e;
        return out;
    }
    int count(const char *function) const
    {
        int n = 0;
        for (const Entry &e : journal)
            n += e.function == QLatin1String(function) ? 1 : 0;
        return n;
    }
    bool calledAnyStartingWith(const char *prefix) const
    {
        for (const Entry &e : journal)
            if (e.function.startsWith(QLatin1String(prefix)))
                return true;
        return false;
    }
};

// One start of the program in a fresh folder: home, journal, topology.
class Start
{
public:
    Start()
    {
        home_ = dir_.filePath(QStringLiteral("home"));
        QDir().mkpath(home_ + QStringLiteral("/.config"));
        QDir().mkpath(dir_.filePath(QStringLiteral("cache")));
        QDir().mkpath(dir_.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void setTopology(const QByteArray &text)
    {
        topology_ = dir_.filePath(QStringLiteral("topology.txt"));
        QFile file(topology_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), qint64(text.size()));
    }

    // Pictures of what the operator sees go into renders/ in the test
    // folder.
    void takePictures()
    {
        shots_ = QDir::current().absoluteFilePath(QStringLiteral("renders"));
        QVERIFY(QDir().mkpath(shots_));
    }

    // answer: "ok" selects the first row, "cancel" cancels the dialog.
    Run run(const char *answer, const QStringList &arguments = {})
    {
        Run r;
        const QString journal = dir_.filePath(QStringLiteral("journal.txt"));
        QProcessEnvironment env = zor::test::childEnvironment(home_, journal, topology_);
        // Font caches and the runtime folder are not the program's doing.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("ZOR_KD4_ANSWER"), QString::fromLatin1(answer));
        if (shots_.isEmpty())
            env.remove(QStringLiteral("ZOR_KD4_SHOTS"));
        else
            env.insert(QStringLiteral("ZOR_KD4_SHOTS"), shots_);
        const zor::test::ChildRecords child = zor::test::runChild(QStringLiteral(PROGRAM_CHILD), arguments, env);
        if (!child.finished)
            return r;
        r.exitCode = child.exitCode;
        for (QStringList fields : child.records) {
            const QString key = fields.takeFirst();
            if (key == QLatin1String("modal"))
                r.modals << fields;
            else if (key == QLatin1String("modals"))
                r.modalCount = fields.value(0).toInt();
            else if (key == QLatin1String("row"))
                r.rows << fields;
            else if (key == QLatin1String("window"))
                r.window = fields;
            else if (key == QLatin1String("mezid"))
                r.mezId = fields.value(0);
            else if (key == QLatin1String("timetag"))
                r.timeTags = fields.value(0).toInt();
            else if (key == QLatin1String("mark") && fields.value(0) == QLatin1String("box"))
                r.boxMark = fields.value(1).toLongLong();
            else if (key == QLatin1String("mark") && fields.value(0) == QLatin1String("close"))
                r.closeMark = fields.value(1).toLongLong();
            else if (key == QLatin1String("clipped"))
                r.clipped.insert(fields.value(0), fields.value(1));
            else if (key == QLatin1String("handles"))
                r.handles = fields.value(0);
            else if (key == QLatin1String("cancel"))
                r.cancel = fields.value(0);
            else if (key == QLatin1String("qttexts"))
                r.qtTexts = fields;
        }
        QFile file(journal);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    r.journal << parseEntry(QString::fromUtf8(line));
        QDirIterator files(home_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext())
            r.homeFiles << files.next();
        return r;
    }

private:
    QTemporaryDir dir_;
    QString home_;
    QString topology_;
    QString shots_;
};

const QStringList kCarrierRow{"00", "00", "05", "05", "0FF6", "0177", "Not Avail"};

// The calls a scan of the instruments makes.
const QStringList kScanCalls{"viOpenDefaultRM", "viFindRsrc", "viFindNext", "viOpen", "viGetAttribute", "viClose"};

// A modal record: class, title, text, parent, icon, button count (not
// compared when negative).
void checkModal(const QStringList &modal, const char *className, const QString &title, const QString &text,
                const char *parent, int icon, int buttons)
{
    QCOMPARE(modal.value(0), QString::fromLatin1(className));
    QCOMPARE(modal.value(1), title);
    QCOMPARE(modal.value(2), text);
    QCOMPARE(modal.value(3), QString::fromLatin1(parent));
    QCOMPARE(modal.value(4), QString::number(icon));
    if (buttons >= 0)
        QCOMPARE(modal.value(5), QString::number(buttons));
}

// Every picture named was taken, and none shows a text cut off.
void checkWhole(const Run &r, const QStringList &pictures)
{
    QCOMPARE(r.clipped.keys(), pictures);
    for (auto it = r.clipped.cbegin(); it != r.clipped.cend(); ++it)
        QVERIFY2(it.value().isEmpty(), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private:
    // Cancelled in the dialog: exit code 1, nothing opened but the scan's
    // VISA sessions, no window.
    void checkCancelled(const Run &r)
    {
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.modalCount, 1);
        checkModal(r.modals.value(0), "SelectDeviceDlg", utf8("Выбор устройства"), QString(), "none", 0, -1);
        QCOMPARE(r.rows, QList<QStringList>{kCarrierRow});
        QVERIFY(r.window.isEmpty());
        QVERIFY(!r.journal.isEmpty());
        for (const Entry &e : r.journal)
            QVERIFY2(kScanCalls.contains(e.function), qPrintable(e.function));
        QCOMPARE(r.count("viOpenDefaultRM"), 1);
        QCOMPARE(r.count("viOpen"), 1);
        QCOMPARE(r.handles, QStringLiteral("0"));
        QCOMPARE(r.homeFiles, QStringList());
    }

    // Chosen, viewed, closed: exit code 0, and the window's device closed
    // the module when the window went.
    void checkViewed(const Run &r)
    {
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.modalCount, 1);
        checkModal(r.modals.value(0), "SelectDeviceDlg", utf8("Выбор устройства"), QString(), "none", 0, -1);
        QCOMPARE(r.rows, QList<QStringList>{kCarrierRow});
        QCOMPARE(r.window, QStringList({utf8("Крейт 0 Слот 5"), "toplevel", utf8("Регистры 32 бит"), "polling"}));
        QCOMPARE(r.mezId, QStringLiteral("1553"));
        QVERIFY2(r.timeTags >= 2, "the time-tag word never changed");
        QCOMPARE(r.count("karbase_init"), 1);
        QCOMPARE(r.handles, QStringLiteral("0"));
        QCOMPARE(r.homeFiles, QStringList());

        // After the close: creg := 1 (high half, then low half), mez_cmd :=
        // 0, then the driver's VISA session goes, then the carrier session.
        QVERIFY(r.closeMark > 0);
        const QList<Entry> closing = r.after(r.closeMark);
        QVERIFY(!closing.isEmpty());
        const Entry &last = closing.last();
        QCOMPARE(last.function, QStringLiteral("karbase_close"));
        QCOMPARE(last.status, QStringLiteral("0x00000000"));
        const QString carrier = last.session;
        QString driver;
        for (const Entry &e : closing)
            if (e.function == QLatin1String("karbase_m_close"))
                driver = e.session;
        QVERIFY(!driver.isEmpty());
        QVERIFY(driver != carrier);
        QStringList writes;
        int driverClosed = -1;
        for (int i = 0; i < closing.size(); ++i) {
            const Entry &e = closing.at(i);
            QVERIFY2(e.function != QLatin1String("read16"), "the module was read after the window closed");
            if (e.function == QLatin1String("write16") && e.session == driver)
                writes << e.details;
            if (e.function == QLatin1String("viClose") && e.session == driver)
                driverClosed = i;
        }
        QCOMPARE(writes, QStringList({"offset=42 value=0x0000", "offset=10 value=0x0001", "offset=34 value=0x0000"}));
        QVERIFY(driverClosed >= 0);
        QVERIFY(driverClosed < closing.size() - 1);
    }

private slots:
    void cancelEndsWithOne()
    {
        Start start;
        checkCancelled(start.run("cancel"));
    }

    void selectViewClose()
    {
        Start start;
        start.takePictures();
        const Run r = start.run("ok");
        checkViewed(r);
        if (QTest::currentTestFailed())
            return;
        checkWhole(r, {"kd4_select_device", "kd4_viewer", "kd4_viewer_opened"});
        // Qt's own words are Russian whatever the system's language (the
        // test pins an English locale).
        QCOMPARE(r.cancel, utf8("Отмена"));
        QCOMPARE(r.qtTexts,
                 (QStringList{utf8("&Да"), utf8("&Нет"), utf8("Перейти к:"), utf8("&Имя файла:"), utf8("&Сохранить")}));
    }

    void moduleThatDoesNotOpen()
    {
        Start start;
        start.setTopology("instrument VXI0::5::INSTR crate=0 slot=5 la=5 manufacturer=0x0FF6 model=0x0177 "
                          "mezzanines=1---\n");
        start.takePictures();
        const Run r = start.run("ok");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.modalCount, 2);
        QCOMPARE(r.modals.value(0).value(0), QStringLiteral("SelectDeviceDlg"));
        QCOMPARE(r.rows, QList<QStringList>{kCarrierRow});
        checkModal(r.modals.value(1), "QMessageBox", utf8("Ошибка"),
                   utf8("Ошибка открытия устройства\nОшибка идентификации: тип модуля не соответствует"), "parent",
                   3 /* QMessageBox::Critical */, 1);
        QCOMPARE(r.window, QStringList({"VXI0::5::INSTR", "toplevel", utf8("Регистры 32 бит"), "idle"}));
        // The open was tried, and after its box nothing touched the module.
        QCOMPARE(r.count("karbase_init"), 1);
        QVERIFY(r.boxMark > 0);
        QVERIFY(r.closeMark >= r.boxMark);
        QCOMPARE(r.after(r.boxMark).size(), 0);
        QCOMPARE(r.handles, QStringLiteral("0"));
        QCOMPARE(r.homeFiles, QStringList());
        checkWhole(r, {"kd4_error_box", "kd4_select_device", "kd4_viewer_no_device", "kd4_viewer_no_device_opened"});
    }

    void noInstrument()
    {
        Start start;
        start.setTopology("# a world without instruments\n");
        const Run r = start.run("ok");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.modalCount, 2);
        checkModal(r.modals.value(0), "QMessageBox", utf8("Ошибка"), utf8("Инструменты не найдены\nРесурс не найден"),
                   "parent", 3, 1);
        QCOMPARE(r.modals.value(1).value(0), QStringLiteral("SelectDeviceDlg"));
        QVERIFY(r.rows.isEmpty());
        QVERIFY(r.window.isEmpty());
        QVERIFY(!r.calledAnyStartingWith("karbase_init"));
        QVERIFY(!r.calledAnyStartingWith("karbase_m_"));
        QCOMPARE(r.handles, QStringLiteral("0"));
        QCOMPARE(r.homeFiles, QStringList());
    }

    void argumentsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("options") << QStringList{"--cancel", "--dump", "-h", "--row", "0"};
        QTest::newRow("a resource") << QStringList{"VXI0::9::INSTR"};
        QTest::newRow("a settings file") << QStringList{"--config", "kd4.ini", "-settings"};
    }

    void argumentsChangeNothing()
    {
        QFETCH(QStringList, arguments);
        {
            Start start;
            checkCancelled(start.run("cancel", arguments));
        }
        if (QTest::currentTestFailed())
            return;
        {
            Start start;
            checkViewed(start.run("ok", arguments));
        }
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
