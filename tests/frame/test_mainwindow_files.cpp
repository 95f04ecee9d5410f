// The main window's own commands over recording controls: adding and
// removing terminals, the context menu and the command rows, the
// configuration files (new, open, save as) with every failure keeping the
// configuration, the file, the settings key, the title and a complete tree,
// and the close that cannot save.
#include "IHControl.h"
#include "SDWindow.h"
#include "child_records.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "fifo_watchdog.h"
#include "look_alike_documents.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "modal_answerer.h"
#include "proc_figures.h"
#include "save_dialog.h"
#include "Num5BitEdit.h"
#include "syshelpers.h"
#include "txcfg.h"
#include "without_file_rights.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mainwindow_test;
using zor::device::RtConfig;
using zor::gui::DeviceTreeModel;
using zor::gui::MainWindow;

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Answers the new-terminal dialog with an address.
std::function<void(QWidget *)> chooseAddress(int n, int *shown = nullptr)
{
    return [=](QWidget *w) {
        auto *edit = w->findChild<Num5BitEdit *>(QStringLiteral("numEdit"));
        if (edit == nullptr) {
            w->close();
            return;
        }
        if (shown != nullptr)
            *shown = edit->value();
        edit->setValue(n);
        static_cast<QDialog *>(w)->accept();
    };
}

std::function<void(QWidget *)> pressEscape()
{
    return [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); };
}

// The terminal numbers of the session's configuration, in list order.
QList<int> terminals()
{
    QList<int> out;
    for (RtConfig *rt : currentConfig()->rt)
        out << rt->RT_Number;
    return out;
}

// The terminal numbers stored in a configuration file.
QList<int> terminalsInFile(const QString &path)
{
    zor::device::Config config;
    qvo::io::ConfFile file(&config);
    file.load(path.toStdString());
    QList<int> out;
    for (RtConfig *rt : config.rt)
        out << rt->RT_Number;
    return out;
}

QString sessionFile()
{
    return fromLocal8BitString(DeviceSession::instance().confFile()->file_name());
}

QString storedKey()
{
    return QSettings().value(QString::fromStdString(DeviceSession::instance().configFileKey())).toString();
}

// The rows under the terminals' folder as the tree shows them.
QStringList shownTerminalRows(MainWindow &window)
{
    QStringList out;
    const QModelIndex folder = rtFolder(window);
    for (int i = 0; i < window.proxyModel()->rowCount(folder); ++i)
        out << window.proxyModel()->index(i, 0, folder).data().toString();
    return out;
}

// One of the file commands by its name: "new", "open" or "saveAs".
void runFileCommand(MainWindow &window, const QString &command)
{
    if (command == QLatin1String("new"))
        window.new_();
    else if (command == QLatin1String("open"))
        window.open();
    else
        window.saveAs();
}

// The lock that holds a file for the workbench that has it.
QString lockOf(const QString &file)
{
    return QFileInfo(file).canonicalFilePath() + QStringLiteral(".lock");
}

// What the file system says of a file: enough to see it unchanged without
// reading it.
QList<qint64> fileMarks(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {qint64(st.st_ino), qint64(st.st_size), qint64(st.st_blocks), qint64(st.st_mtim.tv_sec),
            qint64(st.st_mtim.tv_nsec)};
}

// While it lives, this thread (and the programs it starts) sees the file
// system in a mount namespace of its own, where a test mounts what it needs;
// why() says why that could not be made here.
class OwnMounts
{
public:
    OwnMounts()
    {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("a mount of this thread's own is made by root only");
            return;
        }
        original_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (original_ < 0 || ::unshare(CLONE_NEWNS) != 0) {
            why_ = QStringLiteral("no mount namespace of its own here: ")
                   + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        inNamespace_ = true;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            why_ = QStringLiteral("no private mounts here: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ~OwnMounts()
    {
        for (auto it = mounted_.crbegin(); it != mounted_.crend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
        if (inNamespace_)
            ::setns(original_, CLONE_NEWNS);
        if (original_ >= 0)
            ::close(original_);
    }
    const QString &why() const { return why_; }
    // folder seen at at too (at: a folder there already), as another mount
    // of the same folder; false, with why(), where it cannot be.
    bool bind(const QString &folder, const QString &at)
    {
        if (!why_.isEmpty())
            return false;
        const QByteArray target = QFile::encodeName(at);
        if (::mount(QFile::encodeName(folder).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = QStringLiteral("no bind mount here: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        mounted_ << target;
        return true;
    }
    // folder read-only, or writable again.
    bool setReadOnly(const QString &folder, bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
        if (::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, flags, nullptr) == 0)
            return true;
        if (why_.isEmpty())
            why_ = QStringLiteral("no read-only remount here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

private:
    QString why_;
    int original_ = -1;
    bool inNamespace_ = false;
    QList<QByteArray> mounted_;
};

// A folder that this thread alone (in a mount namespace of its own, which
// the programs it starts inherit) sees read-only until writable() makes it
// writable again; why() says why it could not be made here.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : folder_(folder)
    {
        if (mounts_.bind(folder_, folder_))
            mounts_.setReadOnly(folder_, true);
    }
    const QString &why() const { return mounts_.why(); }
    bool writable() { return mounts_.setReadOnly(folder_, false); }

private:
    OwnMounts mounts_;
    QString folder_;
};

// The environment of another workbench (the start-up child) whose stored
// configuration file is file.
QProcessEnvironment otherWorkbench(const QString &dir, const QString &file)
{
    const QString home = QDir(dir).filePath(QStringLiteral("other home"));
    QDir().mkpath(home + QStringLiteral("/.config"));
    QSettings(home + QStringLiteral("/.config/VELNORA/frame_startup_child.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("devices/VXI#0#5/configfile"), file);
    return zor::test::childEnvironment(home, QDir(dir).filePath(QStringLiteral("journal.txt")), QString());
}

// What a workbench that holds file says to another.
QString heldBy(const QString &file, const QString &program, qint64 pid, const QString &lock)
{
    return QString::fromUtf8("Файл %1 занят другим запущенным рабочим местом (программа %2, процесс %3).\n"
                             "Блокировка %4 снимется, когда оно закроется.")
        .arg(file, program, QString::number(pid), lock);
}

// The texts of the "Отказ" boxes a workbench showed.
QStringList refusalsOf(const zor::test::ChildRecords &run)
{
    QStringList out;
    for (const QStringList &record : run.records)
        if (record.value(0) == QLatin1String("modal") && record.value(2) == QString::fromUtf8("Отказ"))
            out << record.value(3);
    return out;
}

// The message boxes a workbench showed, "title:text" each.
QStringList messageBoxesOf(const zor::test::ChildRecords &run)
{
    QStringList out;
    for (const QStringList &record : run.records)
        if (record.value(0) == QLatin1String("modal") && record.value(1) == QLatin1String("QMessageBox"))
            out << record.value(2) + QLatin1Char(':') + record.value(3);
    return out;
}

// Another program's save of a configuration with the terminals 1 to n into
// file: no workbench, no lock.
void saveAsAnotherProgram(const QString &file, int n)
{
    zor::device::Config config;
    for (int i = 1; i <= n; ++i) {
        auto *rt = new RtConfig;
        rt->RT_Number = std::uint16_t(i);
        config.rt.push_back(rt);
    }
    qvo::io::ConfFile(&config).save_as(toLocal8BitString(file));
}

// The question before a save replaces a file changed since it was loaded:
// sentence says who changed it, whose names them for what "Да" loses.
QString replaceQuestion(const QString &sentence, const char *whose = "другой программы")
{
    return sentence
           + QStringLiteral("\n\nЗаменить его?\n«Да» — записать в файл конфигурацию этого рабочего места; изменения "
                            "%1 будут потеряны.\n«Нет» — оставить файл как есть; конфигурация не будет сохранена "
                            "(её можно сохранить под другим именем командой «Сохранить как ...»).")
                 .arg(utf8(whose));
}

QString changedByAnotherProgram(const QString &file)
{
    return QStringLiteral("Файл %1 изменила другая программа после того, как это рабочее место его загрузило или "
                          "сохранило.")
        .arg(file);
}

// What "Нет" leaves the operator to know, where a box still follows it.
QString notSaved(const QString &file)
{
    return QStringLiteral("Конфигурация не сохранена: файл %1 оставлен как есть.\nСохранить её под другим именем "
                          "можно командой «Сохранить как ...».")
        .arg(file);
}

QList<int> oneTo(int n)
{
    QList<int> out;
    for (int i = 1; i <= n; ++i)
        out << i;
    return out;
}

QStringList menuEntries(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

// The default configuration as saved, stopped half-way: a copy cut short.
QByteArray configurationCutShort()
{
    const QByteArray whole = readFile(QString::fromLocal8Bit(qgetenv("ZOR_TEST_SOURCE_DIR"))
                                      + QStringLiteral("/tests/model/fixtures/default.zorcfg"));
    return whole.left(whole.size() / 2);
}

} // namespace

class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addRefusesANumberInUse();
    void addedTerminalStandsInOrderAndIsSaved();
    void removeAsksFirst();
    void contextMenuPerRowKind();
    void contextMenuShownAndCommandRows();
    void newOpenAndSaveAs();
    void extensionAppendedOnSaveOnly();
    void takenFileIsAskedAbout_data();
    void takenFileIsAskedAbout();
    void failuresKeepEverything_data();
    void failuresKeepEverything();
    void openTakesOnlyAConfiguration_data();
    void openTakesOnlyAConfiguration();
    void refusalSaysWhatItStopped_data();
    void refusalSaysWhatItStopped();
    void unsavableOldFile();
    void closeThatCannotSave();
    void fileOfAnotherWorkbenchIsRefused_data();
    void fileOfAnotherWorkbenchIsRefused();
    void fileWhoseLockIsAPipeIsRefused_data();
    void fileWhoseLockIsAPipeIsRefused();
    void bigFileAtTheLockIsRefusedUnread_data();
    void bigFileAtTheLockIsRefusedUnread();
    void pipeSwappedAtTheLockNeverHangsOpen();
    void fileOfAKilledWorkbenchOpensAtOnce();
    void changingFilesLetsGoOfTheOldOne();
    void unheldWorkbenchKeepsAnothersWork_data();
    void unheldWorkbenchKeepsAnothersWork();
    void saveAsUnderAnotherNameKeepsAnothersWork_data();
    void saveAsUnderAnotherNameKeepsAnothersWork();
    void heldFileIsSavedThroughAnotherMountOfItsFolder();
    void withoutKernelLocksALiveHolderStopsEverySave();
    void withoutKernelLocksALeftoverLockLeavesTheFileToEverySave_data();
    void withoutKernelLocksALeftoverLockLeavesTheFileToEverySave();
    void closedFromOutsideWhileThePeriodicSaveIsDue();
    void linkToAFileNotThereYetHasOneLock();
    void longestNamesLoadHoldAndSave_data();
    void longestNamesLoadHoldAndSave();

private:
    void build()
    {
        window.reset(); // the old window's destructor clears the pointers the new one sets
        window = std::make_unique<MainWindow>();
        new QAbstractItemModelTester(window->deviceModel(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     window.get());
        new QAbstractItemModelTester(window->proxyModel(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     window.get());
    }
    QString path(const char *name) const { return QDir(dir->path()).filePath(QString::fromUtf8(name)); }
    QString buildWithSavedFile();
    // The window built on terminals 5 and 3, saved into the session's file,
    // which the settings name: what a refused command leaves as it is.
    struct Kept
    {
        QString file;
        QByteArray bytes;
        QString display;
        QStringList rows;
    };
    Kept buildWithTwoTerminals();
    void checkKept(const Kept &kept);
    void commandIsRefused(const QString &command, const QString &chosen, const QString &text);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
};

void TestMainWindowFiles::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
}

void TestMainWindowFiles::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(openSession(dir->path()));
    QSettings().clear();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("start"));
    installRecordingRoles();
    installSettings(false);
}

void TestMainWindowFiles::cleanup()
{
    if (window) {
        // A test that failed half-way may leave a question to the close.
        zor::test::ModalAnswerer answerer;
        window->close();
        window.reset();
    }
    closeSession();
    removeRoles();
    dir.reset();
}

void TestMainWindowFiles::addRefusesANumberInUse()
{
    addTerminal(5);
    build();
    zor::test::ModalAnswerer answerer;
    int shownAgain = -1;
    answerer.answerNextWith(chooseAddress(5));
    answerer.answerNext(QMessageBox::Ok);
    answerer.answerNextWith(chooseAddress(5, &shownAgain));
    answerer.answerNext(QMessageBox::Ok);
    answerer.answerNextWith([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    window->form()->acAddDevice->trigger();

    QCOMPARE(answerer.records().size(), 5);
    QCOMPARE(answerer.records().at(0).title, utf8("Добавить ОУ"));
    const zor::test::ModalRecord &refusal = answerer.records().at(1);
    QCOMPARE(refusal.title, utf8("Неудача"));
    QCOMPARE(refusal.text, utf8("ОУ с таким номером уже есть"));
    QCOMPARE(refusal.icon, QMessageBox::Critical);
    QCOMPARE(refusal.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(refusal.defaultButton, QMessageBox::Ok);
    QCOMPARE(refusal.parent.data(), static_cast<QWidget *>(window.get()));
    QCOMPARE(shownAgain, 5);
    QCOMPARE(terminals(), QList<int>{5});
    QCOMPARE(answerer.unexpected(), 0);
}

void TestMainWindowFiles::addedTerminalStandsInOrderAndIsSaved()
{
    addTerminal(5);
    addTerminal(9);
    build();
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseAddress(7));
    window->deviceClicked(addRow(*window));
    QCOMPARE(answerer.unexpected(), 0);

    QCOMPARE(terminals(), (QList<int>{5, 9, 7}));
    QCOMPARE(terminalsInFile(sessionFile()), (QList<int>{5, 9, 7}));
    QCOMPARE(shownTerminalRows(*window),
             (QStringList{utf8("ОУ 5\nСТОП"), utf8("ОУ 7\nСТОП"), utf8("ОУ 9\nСТОП"), utf8("Добавить")}));
    RtConfig *rt7 = currentConfig()->rt.at(2);
    QVERIFY(rt7->equip()->window()->subWindow()->isVisibleTo(window->form()->mdiArea));

    // Its edits repaint its row at once (its group icon follows).
    QSignalSpy repaints(window->deviceModel(), &QAbstractItemModel::dataChanged);
    rt7->common_start = false;
    rt7->set_modified(true);
    QVERIFY(repaints.count() >= 1);

    // Its control enables the actions like every other one.
    selectRow(*window, rt7);
    QVERIFY(window->form()->acStart->isEnabled());
    static_cast<zor::core::HControl *>(rt7->equip()->control())->set_running(true);
    QVERIFY(!window->form()->acStart->isEnabled());
    QCOMPARE(shownTerminalRows(*window).at(1), utf8("ОУ 7\nРАБ"));
}

void TestMainWindowFiles::removeAsksFirst()
{
    addTerminal(5);
    addTerminal(9);
    build();
    window->save();
    const QByteArray saved = readFile(sessionFile());
    selectRow(*window, currentConfig()->rt.at(0));
    zor::test::ModalAnswerer answerer;

    answerer.answerNext(QMessageBox::No);
    window->form()->acRemoveDevice->trigger();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, utf8("Удаление ОУ"));
    QCOMPARE(answerer.records().at(0).text, utf8("Вы действительно хотите удалить ОУ 5 ?"));
    QCOMPARE(answerer.records().at(0).icon, QMessageBox::Warning);
    QCOMPARE(answerer.records().at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(answerer.records().at(0).defaultButton, QMessageBox::No);
    QCOMPARE(terminals(), (QList<int>{5, 9}));
    QCOMPARE(readFile(sessionFile()), saved);

    answerer.answerNextWith(pressEscape());
    window->form()->acRemoveDevice->trigger();
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(terminals(), (QList<int>{5, 9}));
    QCOMPARE(shownTerminalRows(*window).size(), 3);
    QCOMPARE(readFile(sessionFile()), saved);

    answerer.answerNext(QMessageBox::Yes);
    window->form()->acRemoveDevice->trigger();
    QCOMPARE(terminals(), QList<int>{9});
    QCOMPARE(terminalsInFile(sessionFile()), QList<int>{9});
    QCOMPARE(shownTerminalRows(*window), (QStringList{utf8("ОУ 9\nСТОП"), utf8("Добавить")}));
    QCOMPARE(answerer.unexpected(), 0);

    // Not on a terminal's row: nothing asked, nothing removed.
    selectRow(*window, &currentConfig()->bc);
    window->removeDevice();
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(terminals(), QList<int>{9});
}

void TestMainWindowFiles::contextMenuPerRowKind()
{
    addTerminal(5);
    build();
    zor::device::Config &config = *currentConfig();
    DeviceTreeModel *m = window->deviceModel();
    struct Case
    {
        const char *name;
        QModelIndex row;
        QStringList entries; // empty: no menu
    };
    const QStringList equipment{"acOpenWin", "-", "acLoad", "acStart", "acStop", "-", "acInspect"};
    const Case cases[] = {
        {"module", proxyIndexOf(*window, m->indexOf(&config.common)), {"acTxCfg", "acComSettings", "-", "acInspect"}},
        {"controller", proxyIndexOf(*window, m->indexOf(&config.bc)), equipment},
        {"terminals' folder", rtFolder(*window), {"acAddDevice", "-", "acInspect"}},
        {"terminal",
         proxyIndexOf(*window, m->indexOf(config.rt.at(0))),
         {"acOpenWin", "-", "acLoad", "acStart", "acStop", "-", "acRemoveDevice", "-", "acInspect"}},
        {"add row", addRow(*window), {}},
        {"monitor", proxyIndexOf(*window, m->indexOf(&config.mt)), equipment},
        {"traces' folder", traceFolder(*window), {"acShowTrace"}},
        {"open row", openRow(*window), {}},
    };
    for (const Case &c : cases) {
        window->deviceView()->setCurrentIndex(c.row);
        QMenu menu;
        const bool shown = window->fillDeviceMenu(&menu);
        QVERIFY2(shown == !c.entries.isEmpty(), c.name);
        QCOMPARE(menuEntries(menu.actions()), c.entries);
    }
}

// The menu is run at the pointer for the current row; on a command row
// the command runs instead, and a click on a command row runs it too.
void TestMainWindowFiles::contextMenuShownAndCommandRows()
{
    build();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QStringList shownEntries;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shownEntries = menuEntries(menu->actions());
            menu->close();
        }
    });
    closer.start();
    window->deviceView()->setCurrentIndex(traceFolder(*window));
    window->deviceMenuRequested(QPoint(5, 5));
    QCOMPARE(shownEntries, QStringList{"acShowTrace"});

    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    window->deviceView()->setCurrentIndex(addRow(*window));
    shownEntries.clear();
    window->deviceMenuRequested(QPoint(5, 5));
    QCOMPARE(shownEntries, QStringList{});
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, utf8("Добавить ОУ"));

    answerer.answerNextWith([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    window->deviceClicked(addRow(*window));
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(1).title, utf8("Добавить ОУ"));

    // Without a trace window, "Открыть" opens nothing.
    window->deviceClicked(openRow(*window));
    window->deviceView()->setCurrentIndex(openRow(*window));
    window->deviceMenuRequested(QPoint(5, 5));
    // A menu or dialog would have been modal: shown and closed before the
    // calls returned.
    QCOMPARE(shownEntries, QStringList{});
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.unexpected(), 0);
}

void TestMainWindowFiles::newOpenAndSaveAs()
{
    addTerminal(5);
    build();
    const QString start = sessionFile();
    zor::test::ModalAnswerer answerer;

    // New: the old file keeps the terminal, the new one has none.
    currentConfig()->rt.at(0)->set_modified(true);
    answerer.answerNextWith(chooseFile(path("fresh.zorcfg")));
    window->form()->acNew->trigger();
    QCOMPARE(sessionFile(), path("fresh.zorcfg"));
    QCOMPARE(storedKey(), path("fresh.zorcfg"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("VXI#0#5 - ") + path("fresh.zorcfg"));
    QCOMPARE(window->windowTitle(), utf8("ЗОР-ТК"));
    QCOMPARE(terminals(), QList<int>{});
    QCOMPARE(terminalsInFile(start), QList<int>{5});
    QCOMPARE(terminalsInFile(path("fresh.zorcfg")), QList<int>{});
    QCOMPARE(shownTerminalRows(*window), QStringList{utf8("Добавить")});
    QVERIFY(currentConfig()->bc.equip()->control() != nullptr);
    QVERIFY(window->deviceView()->isExpanded(rtFolder(*window)));

    // Open: the first file again.
    answerer.answerNextWith(chooseFile(start));
    window->form()->acOpen->trigger();
    QCOMPARE(sessionFile(), start);
    QCOMPARE(storedKey(), start);
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("VXI#0#5 - ") + start);
    QCOMPARE(terminals(), QList<int>{5});
    QCOMPARE(shownTerminalRows(*window), (QStringList{utf8("ОУ 5\nСТОП"), utf8("Добавить")}));
    QVERIFY(currentConfig()->rt.at(0)->equip()->control() != nullptr);

    // Save as: the same configuration under the new name; nothing rebuilt.
    zor::core::IHControl *control = currentConfig()->rt.at(0)->equip()->control();
    answerer.answerNextWith(chooseFile(path("copy.zorcfg")));
    window->form()->acSaveAs->trigger();
    QCOMPARE(sessionFile(), path("copy.zorcfg"));
    QCOMPARE(storedKey(), path("copy.zorcfg"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("VXI#0#5 - ") + path("copy.zorcfg"));
    QCOMPARE(terminalsInFile(path("copy.zorcfg")), QList<int>{5});
    QCOMPARE(currentConfig()->rt.at(0)->equip()->control(), control);
    QCOMPARE(answerer.unexpected(), 0);
}

// new_ and saveAs append ".zorcfg" to a name without it (also to one in
// capitals); open uses the existing file as chosen.
void TestMainWindowFiles::extensionAppendedOnSaveOnly()
{
    build();
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(path("a.ZORCFG")));
    window->new_();
    QCOMPARE(sessionFile(), path("a.ZORCFG.zorcfg"));
    QVERIFY(QFile::exists(path("a.ZORCFG.zorcfg")));

    answerer.answerNextWith(chooseFile(path("b")));
    window->saveAs();
    QCOMPARE(sessionFile(), path("b.zorcfg"));

    QVERIFY(QFile::copy(path("b.zorcfg"), path("c.ZORCFG")));
    answerer.answerNextWith(chooseFile(path("c.ZORCFG")));
    window->open();
    QCOMPARE(sessionFile(), path("c.ZORCFG"));
    QCOMPARE(storedKey(), path("c.ZORCFG"));
    QVERIFY(!QFile::exists(path("c.ZORCFG.zorcfg")));
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.unexpected(), 0);
}

// "New" and "save as" against a file that is there already, however its
// name was typed: "No" leaves the file and the session as they were.
void TestMainWindowFiles::takenFileIsAskedAbout_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("typedWithEnding");
    QTest::addColumn<int>("answer");
    for (const bool saveAs : {false, true}) {
        for (const zor::test::ReplaceCase &c : zor::test::replaceCases())
            QTest::addRow("%s, %s", saveAs ? "save as" : "new", c.name) << saveAs << c.typedWithEnding << int(c.answer);
    }
}

void TestMainWindowFiles::takenFileIsAskedAbout()
{
    QFETCH(bool, saveAs);
    QFETCH(bool, typedWithEnding);
    QFETCH(int, answer);
    addTerminal(5);
    build();
    const QString start = sessionFile();
    const QString precious = path("precious.zorcfg");
    const QByteArray before("not to be lost");
    {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    zor::test::ModalAnswerer answerer;
    zor::test::queueReplaceAnswers(answerer, typedWithEnding ? precious : path("precious"),
                                   QMessageBox::StandardButton(answer));
    if (saveAs)
        window->saveAs();
    else
        window->new_();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(zor::test::boxTexts(answerer),
             QStringList{zor::test::qtReplaceQuestion(QStringLiteral("precious.zorcfg"))});
    QVERIFY(!QFile::exists(path("precious")));
    if (answer == QMessageBox::No) {
        QCOMPARE(readFile(precious), before);
        QCOMPARE(sessionFile(), start);
        QCOMPARE(terminals(), QList<int>{5});
    } else {
        QCOMPARE(sessionFile(), precious);
        QCOMPARE(terminalsInFile(precious), saveAs ? QList<int>{5} : QList<int>{});
    }
}

TestMainWindowFiles::Kept TestMainWindowFiles::buildWithTwoTerminals()
{
    addTerminal(5);
    addTerminal(3);
    build();
    window->save();
    Kept kept;
    kept.file = sessionFile();
    kept.bytes = readFile(kept.file);
    QSettings().setValue(QString::fromStdString(DeviceSession::instance().configFileKey()), kept.file);
    kept.display = QGuiApplication::applicationDisplayName();
    kept.rows = shownTerminalRows(*window);
    return kept;
}

void TestMainWindowFiles::checkKept(const Kept &kept)
{
    QCOMPARE(sessionFile(), kept.file);
    QCOMPARE(readFile(kept.file), kept.bytes);
    QCOMPARE(storedKey(), kept.file);
    QCOMPARE(QGuiApplication::applicationDisplayName(), kept.display);
    QCOMPARE(window->windowTitle(), utf8("ЗОР-ТК"));
    QCOMPARE(terminals(), (QList<int>{5, 3}));
    QCOMPARE(shownTerminalRows(*window), kept.rows);
}

void TestMainWindowFiles::failuresKeepEverything_data()
{
    QTest::addColumn<QString>("command");
    // A node made at the chosen path: a named pipe would hang the window in
    // open() until another process took its other end.
    QTest::addColumn<QString>("node");
    QTest::newRow("new into a folder") << "new"
                                       << "";
    QTest::newRow("open a broken file") << "open"
                                        << "";
    QTest::newRow("save as into a folder") << "saveAs"
                                           << "";
    QTest::newRow("new onto a pipe") << "new"
                                     << "pipe";
    QTest::newRow("open a pipe") << "open"
                                 << "pipe";
    QTest::newRow("save as onto a pipe") << "saveAs"
                                         << "pipe";
    QTest::newRow("open a folder") << "open"
                                   << "folder";
    QTest::newRow("open a device") << "open"
                                   << "device";
    // The program runs without root's right to read any file.
    QTest::newRow("open an unreadable file") << "open"
                                             << "unreadable";
}

void TestMainWindowFiles::failuresKeepEverything()
{
    QFETCH(QString, command);
    QFETCH(QString, node);
    const Kept kept = buildWithTwoTerminals();

    QString chosen = unwritablePath(dir->path());
    if (command == QLatin1String("open")) {
        chosen = path("broken.zorcfg");
        QFile broken(chosen);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<ZOR_CONFIG><rt");
    }
    if (!node.isEmpty()) {
        chosen = path("node.zorcfg");
        if (node == QLatin1String("pipe"))
            QVERIFY(zor::test::makeFifo(chosen));
        else if (node == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), chosen));
        else if (node == QLatin1String("unreadable"))
            QVERIFY(QFile::copy(kept.file, chosen) && QFile::setPermissions(chosen, QFileDevice::WriteOwner));
        else
            QVERIFY(QDir().mkpath(chosen));
    }
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(chosen));
    answerer.answerNext(QMessageBox::Ok);
    zor::test::FifoWatchdog watchdog({chosen});
    {
        std::unique_ptr<zor::test::WithoutFileRights> rights;
        if (node == QLatin1String("unreadable")) {
            rights = std::make_unique<zor::test::WithoutFileRights>();
            QVERIFY(rights->ok());
        }
        runFileCommand(*window, command);
    }
    watchdog.stop();
    QVERIFY(!watchdog.fired());

    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(1).title, utf8("Ошибка"));
    QCOMPARE(answerer.records().at(1).icon, QMessageBox::Critical);
    QVERIFY(!answerer.records().at(1).text.isEmpty());
    // "Открыть ..." and "Новый" keep the file they had, and say so; no
    // device was working.
    const QString stays = command != QLatin1String("saveAs") ? utf8("\n\nТекущий файл конфигурации остаётся открытым.")
                                                             : QString();
    if (node.isEmpty() && command == QLatin1String("open")) {
        // A file cut short may be a damaged configuration.
        const QString damaged = utf8("Файл %1 повреждён или не является файлом конфигурации.\nСтрока 1, столбец ");
        QVERIFY2(answerer.records().at(1).text.startsWith(damaged.arg(chosen)),
                 qPrintable(answerer.records().at(1).text));
    }
    QVERIFY2(answerer.records().at(1).text.endsWith(stays), qPrintable(answerer.records().at(1).text));
    if (!node.isEmpty()) {
        // The reason under the line: the path is there, but no file, or none
        // the operator may read (the reason the start gives).
        const QString reason = node == QLatin1String("pipe") ? utf8("Это именованный канал, а не файл.")
                               : node == QLatin1String("device") ? utf8("Это устройство, а не файл.")
                               : node == QLatin1String("unreadable") ? utf8("Нет прав на чтение файла.")
                                                                     : utf8("Это папка, а не файл.");
        QCOMPARE(answerer.records().at(1).text,
                 utf8("Не могу открыть файл ") + chosen + QLatin1Char('\n') + reason + stays);
        QCOMPARE(zor::test::isFifo(chosen), node == QLatin1String("pipe"));
        QCOMPARE(QFileInfo(chosen).isDir(), node == QLatin1String("folder"));
        if (node == QLatin1String("unreadable")) {
            QVERIFY(QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(readFile(chosen), kept.bytes);
        }
        if (node == QLatin1String("device"))
            QCOMPARE(QFile::symLinkTarget(chosen), QStringLiteral("/dev/full"));
    }
    QCOMPARE(answerer.unexpected(), 0);
    checkKept(kept);
    if (QTest::currentTestFailed())
        return;
    for (RtConfig *rt : currentConfig()->rt)
        QVERIFY(rt->equip()->control() != nullptr && rt->equip()->window() != nullptr);
    QVERIFY(currentConfig()->bc.equip()->control() != nullptr);
    QVERIFY(window->deviceView()->isExpanded(rtFolder(*window)));

    // Save goes on into the file the session had.
    currentConfig()->rt.at(0)->RT_Number = 6;
    window->save();
    QCOMPARE(terminalsInFile(kept.file), (QList<int>{6, 3}));
}

void TestMainWindowFiles::openTakesOnlyAConfiguration_data()
{
    QTest::addColumn<QByteArray>("content");
    // The terminals it holds once opened; empty: refused.
    QTest::addColumn<QList<int>>("opened");
    // Whether the reader's own refusal (place and reason) follows the
    // sentence.
    QTest::addColumn<bool>("syntax");
    QTest::newRow("another kind of XML") << utf8("<?xml version=\"1.0\"?><notes><item>чай</item></notes>").toUtf8()
                                         << QList<int>{} << false;
    QTest::newRow("an empty element") << QByteArray("<data/>") << QList<int>{} << false;
    QTest::newRow("XML cut short") << utf8("<notes><item>чай</item>").toUtf8() << QList<int>{} << true;
    // Other programs' documents in the configuration's words: opened,
    // they would be written over with the defaults as the window is rebuilt.
    for (const auto &document : zor::test::lookAlikeDocuments())
        QTest::newRow(document.first) << document.second << QList<int>{} << false;
    // A copy stopped half-way.
    QTest::newRow("a configuration cut short") << configurationCutShort() << QList<int>{} << true;
    QTest::newRow("a configuration under another tag")
        << QByteArray("<CONFIG><rt><sequence><ptr><RtConfig><RT_Number>7</RT_Number></RtConfig></ptr></sequence>"
                      "</rt></CONFIG>")
        << QList<int>{7} << false;
}

// What "Открыть ..." finds to be no configuration is refused, the file left as
// it was and the current configuration kept; a configuration under another
// root tag opens.
void TestMainWindowFiles::openTakesOnlyAConfiguration()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, opened);
    QFETCH(bool, syntax);
    const Kept kept = buildWithTwoTerminals();
    const QString chosen = path("документ.zorcfg");
    {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    const QList<qint64> marks = fileMarks(chosen);

    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(chosen));
    answerer.answerNext(QMessageBox::Ok);
    window->open();
    QCOMPARE(answerer.unexpected(), 0);
    if (!opened.isEmpty()) {
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(sessionFile(), chosen);
        QCOMPARE(terminals(), opened);
        return;
    }
    QCOMPARE(answerer.records().size(), 2);
    const zor::test::ModalRecord &box = answerer.records().at(1);
    QCOMPARE(box.title, utf8("Ошибка"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // What does not parse may be a damaged configuration; either way the
    // box says the current one stays.
    const QString stays = utf8("\n\nТекущий файл конфигурации остаётся открытым.");
    if (syntax) {
        const QString sentence = utf8("Файл %1 повреждён или не является файлом конфигурации.").arg(chosen);
        QVERIFY2(box.text.startsWith(sentence + utf8("\nСтрока ")), qPrintable(box.text));
        QVERIFY2(box.text.endsWith(stays), qPrintable(box.text));
        QVERIFY2(box.text.count(chosen) == 1, qPrintable(box.text));
    } else {
        QCOMPARE(box.text, utf8("Файл %1 не является файлом конфигурации.").arg(chosen) + stays);
    }
    checkKept(kept);
    if (QTest::currentTestFailed())
        return;
    // Saves go on into the file the session had; the refused one is
    // neither written nor replaced.
    window->save();
    window->close();
    QCOMPARE(readFile(kept.file), kept.bytes);
    QCOMPARE(readFile(chosen), content);
    QCOMPARE(fileMarks(chosen), marks);
    // Nor is it held.
    QVERIFY(!QFileInfo::exists(lockOf(chosen)));
}

void TestMainWindowFiles::refusalSaysWhatItStopped_data()
{
    QTest::addColumn<QString>("command");
    // Where it is refused: "held", the chosen file's check, before anything
    // is stopped; "unsaved", the save of the current file, after the stop;
    // "refused", the chosen file read or written, after the stop and with
    // the devices rebuilt.
    QTest::addColumn<QString>("stage");
    // Whether a terminal was working when the command came.
    QTest::addColumn<bool>("working");
    for (const char *command : {"open", "new"}) {
        for (const char *stage : {"held", "unsaved", "refused"}) {
            for (const bool working : {false, true}) {
                QTest::addRow("%s, %s, %s", command, stage, working ? "working" : "idle")
                    << QString::fromLatin1(command) << QString::fromLatin1(stage) << working;
            }
        }
    }
}

// The last words of a refused "Открыть ..." or "Новый" are true in the
// program's words: the workbench stays on its file (it does not say the
// configuration stays loaded: that is the module's word, and the devices
// may have been rebuilt with nothing loaded), and it says the working
// devices were stopped exactly when they were.
void TestMainWindowFiles::refusalSaysWhatItStopped()
{
    QFETCH(QString, command);
    QFETCH(QString, stage);
    QFETCH(bool, working);
    const bool open = command == QLatin1String("open");
    const QString start = buildWithSavedFile();
    QString chosen = open ? path("chosen.zorcfg") : path("fresh.zorcfg");
    if (open)
        QVERIFY(QFile::copy(start, chosen));
    QString lock;
    if (stage == QLatin1String("held")) {
        if (!open)
            QVERIFY(QFile::copy(start, chosen));
        lock = lockOf(chosen);
        QVERIFY(zor::test::makeFifo(lock));
    } else if (stage == QLatin1String("unsaved")) {
        QVERIFY(QFile::remove(start));
        QVERIFY(QDir().mkpath(start));
        currentConfig()->rt.at(0)->set_modified(true);
    } else if (open) {
        QFile broken(chosen);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(broken.write("<ZOR_CONFIG><rt") > 0);
    } else {
        chosen = unwritablePath(dir->path());
    }
    zor::core::IHControl *control = currentConfig()->rt.at(0)->equip()->control();
    static_cast<zor::core::HControl *>(control)->set_running(working);
    // Gone once rebuilt: a new control may take the old one's address.
    const QPointer<zor::core::IHControl> kept(control);
    recorder().log.clear();

    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(chosen));
    answerer.answerNext(QMessageBox::Ok);
    zor::test::FifoWatchdog watchdog(lock.isEmpty() ? QStringList() : QStringList{lock});
    runFileCommand(*window, command);
    watchdog.stop();
    QVERIFY(!watchdog.fired());

    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(1).title, utf8("Ошибка"));
    const bool stopped = working && stage != QLatin1String("held");
    QCOMPARE(recorder().log, stopped ? QStringList{QStringLiteral("stop rt5")} : QStringList());
    const QString last = stopped
                             ? utf8("Работавшие устройства остановлены. Текущий файл конфигурации остаётся открытым.")
                             : utf8("Текущий файл конфигурации остаётся открытым.");
    const QString text = answerer.records().at(1).text;
    QVERIFY2(text.endsWith(QStringLiteral("\n\n") + last) && text.count(QStringLiteral("\n\n")) == 1, qPrintable(text));
    QCOMPARE(sessionFile(), start);
    QCOMPARE(storedKey(), start);
    QCOMPARE(terminals(), QList<int>{5});
    zor::core::IHControl *after = currentConfig()->rt.at(0)->equip()->control();
    QVERIFY(after != nullptr);
    // Rebuilt only when the chosen file itself was refused.
    QCOMPARE(!kept.isNull() && after == control, stage != QLatin1String("refused"));
    QCOMPARE(after->is_running(), working && stage == QLatin1String("held"));
}

// The file in use cannot be written.  Save says so; new and open stop before anything is
// torn down; save as goes on, as the way out.
void TestMainWindowFiles::unsavableOldFile()
{
    addTerminal(5);
    build();
    const QString start = sessionFile();
    QVERIFY(QFile::remove(start));
    QVERIFY(QDir().mkpath(start));
    zor::core::IHControl *control = currentConfig()->rt.at(0)->equip()->control();
    zor::test::ModalAnswerer answerer;

    currentConfig()->rt.at(0)->set_modified(true);
    answerer.answerNext(QMessageBox::Ok);
    window->save();
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, utf8("Ошибка"));
    QVERIFY(answerer.records().at(0).text.contains(start));
    QVERIFY(currentConfig()->rt.at(0)->is_modified());

    answerer.answerNextWith(chooseFile(path("fresh.zorcfg")));
    answerer.answerNext(QMessageBox::Ok);
    window->new_();
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.records().at(2).title, utf8("Ошибка"));
    QCOMPARE(sessionFile(), start);
    QCOMPARE(currentConfig()->rt.at(0)->equip()->control(), control);
    QVERIFY(!QFile::exists(path("fresh.zorcfg")));

    answerer.answerNextWith(chooseFile(path("way_out")));
    answerer.answerNext(QMessageBox::Ok);
    window->saveAs();
    QCOMPARE(answerer.records().size(), 5);
    QCOMPARE(sessionFile(), path("way_out.zorcfg"));
    QCOMPARE(terminalsInFile(path("way_out.zorcfg")), QList<int>{5});
    QCOMPARE(storedKey(), path("way_out.zorcfg"));
    QCOMPARE(answerer.unexpected(), 0);
}

// Closing saves; when that fails the operator is asked: No keeps the
// window, its interface and the poll; Yes closes without saving.
void TestMainWindowFiles::closeThatCannotSave()
{
    addTerminal(5);
    build();
    window->show();
    const QString start = sessionFile();
    QVERIFY(QFile::remove(start));
    QVERIFY(QDir().mkpath(start));
    zor::test::ModalAnswerer answerer;

    answerer.answerNext(QMessageBox::No);
    QVERIFY(!window->close());
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, utf8("Ошибка"));
    QCOMPARE(answerer.records().at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(answerer.records().at(0).defaultButton, QMessageBox::No);
    QVERIFY(window->isVisible());
    QVERIFY(currentConfig()->rt.at(0)->equip()->control() != nullptr);
    QVERIFY(window->findChild<QTimer *>() != nullptr);
    bool polling = false;
    for (QTimer *t : window->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        polling = polling || (t->isActive() && t->interval() == 200);
    QVERIFY(polling);

    answerer.answerNext(QMessageBox::Yes);
    QVERIFY(window->close());
    QVERIFY(currentConfig()->rt.at(0)->equip()->control() == nullptr);
    QCOMPARE(answerer.unexpected(), 0);
    window.reset();

    // A close that saves keeps the modified marks in the file's session.
    QVERIFY(QDir(start).removeRecursively());
    build();
    currentConfig()->rt.at(0)->set_modified(true);
    QVERIFY(window->close());
    QCOMPARE(terminalsInFile(start), QList<int>{5});
    QVERIFY(currentConfig()->rt.at(0)->is_modified());
}

// A file another running workbench holds is neither read nor written:
// "Открыть", "Новый" and "Сохранить как" on it are refused before anything
// is stopped, and this workbench goes on with its own file as it was.
void TestMainWindowFiles::fileOfAnotherWorkbenchIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("open") << "open";
    QTest::newRow("new") << "new";
    QTest::newRow("save as") << "saveAs";
}

// The window with terminal 5, its file saved and remembered as the start
// file; that file.
QString TestMainWindowFiles::buildWithSavedFile()
{
    addTerminal(5);
    build();
    window->save();
    const QString start = sessionFile();
    QSettings().setValue(QString::fromStdString(DeviceSession::instance().configFileKey()), start);
    return start;
}

// Runs the file command on chosen: it is refused with the box "Ошибка"
// saying text, before anything is stopped, and chosen and this workbench's
// file, title, terminals and roles stay as they were.
void TestMainWindowFiles::commandIsRefused(const QString &command, const QString &chosen, const QString &text)
{
    const QString start = sessionFile();
    const QString display = QGuiApplication::applicationDisplayName();
    zor::core::IHControl *control = currentConfig()->rt.at(0)->equip()->control();
    // Working: the box must not say it was stopped.
    static_cast<zor::core::HControl *>(control)->set_running(true);
    const QByteArray chosenBytes = readFile(chosen);
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(chosen));
    answerer.answerNext(QMessageBox::Ok);
    recorder().log.clear();
    runFileCommand(*window, command);
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(1).title, utf8("Ошибка"));
    QCOMPARE(answerer.records().at(1).icon, QMessageBox::Critical);
    // "Открыть ..." and "Новый" say what they keep, and stopped nothing.
    QCOMPARE(answerer.records().at(1).text, command != QLatin1String("saveAs")
                                                ? text + utf8("\n\nТекущий файл конфигурации остаётся открытым.")
                                                : text);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(readFile(chosen), chosenBytes);
    QCOMPARE(sessionFile(), start);
    QCOMPARE(storedKey(), start);
    QCOMPARE(QGuiApplication::applicationDisplayName(), display);
    QCOMPARE(terminals(), QList<int>{5});
    QCOMPARE(currentConfig()->rt.at(0)->equip()->control(), control);
    QCOMPARE(recorder().log, QStringList());
    QVERIFY(control->is_running());
}

void TestMainWindowFiles::fileOfAnotherWorkbenchIsRefused()
{
    QFETCH(QString, command);
    const QString start = buildWithSavedFile();

    // The other workbench, a program of its own, started on "held.zorcfg".
    const QString held = path("held.zorcfg");
    QVERIFY(QFile::copy(start, held));
    const QString home = path("other home");
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    QSettings(home + QStringLiteral("/.config/VELNORA/frame_startup_child.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("devices/VXI#0#5/configfile"), held);
    zor::test::RunningChild other(QStringLiteral(STARTUP_CHILD),
                                  {QStringLiteral("--row"), QStringLiteral("0"), QStringLiteral("--stay")},
                                  zor::test::childEnvironment(home, path("journal.txt"), QString()));
    QVERIFY(other.waitForRecord(QStringLiteral("window")));

    commandIsRefused(
        command, held,
        utf8("Файл %1 занят другим запущенным рабочим местом (программа frame_startup_child, процесс %2).\n"
             "Блокировка %3 снимется, когда оно закроется.")
            .arg(held)
            .arg(other.processId())
            .arg(lockOf(held)));
    if (QTest::currentTestFailed())
        return;

    const zor::test::ChildRecords ended = other.finish();
    QVERIFY(ended.finished);
    QCOMPARE(ended.exitCode, 0);
    // Once the other has ended, the file opens.
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(held));
    window->open();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(sessionFile(), held);
}

// A pipe at the lock's place of the chosen file would hang the workbench
// that reads it: the commands refuse it at once with the box that names it,
// and leave it there.
void TestMainWindowFiles::fileWhoseLockIsAPipeIsRefused_data()
{
    fileOfAnotherWorkbenchIsRefused_data();
}

void TestMainWindowFiles::fileWhoseLockIsAPipeIsRefused()
{
    QFETCH(QString, command);
    const QString start = buildWithSavedFile();
    const QString chosen = path("chosen.zorcfg");
    QVERIFY(QFile::copy(start, chosen));
    const QString lock = lockOf(chosen);
    QVERIFY(zor::test::makeFifo(lock));

    zor::test::FifoWatchdog watchdog({lock});
    commandIsRefused(command, chosen,
                     utf8("Файл %1 не удаётся занять: его блокировку %2 нельзя прочитать. Это именованный канал, а не "
                          "файл.\nУдалите %2.")
                         .arg(chosen, lock));
    watchdog.stop();
    QVERIFY(!watchdog.fired());
    QVERIFY(zor::test::isFifo(lock));
}

// A file of 4 GiB (sparse) at the lock's place of the chosen file is no
// lock: the commands refuse it at once, naming it, without reading it (the
// memory stays near its size) and without changing or removing it.
void TestMainWindowFiles::bigFileAtTheLockIsRefusedUnread_data()
{
    fileOfAnotherWorkbenchIsRefused_data();
}

void TestMainWindowFiles::bigFileAtTheLockIsRefusedUnread()
{
    QFETCH(QString, command);
    const QString start = buildWithSavedFile();
    const QString chosen = path("chosen.zorcfg");
    QVERIFY(QFile::copy(start, chosen));
    const QString lock = lockOf(chosen);
    {
        QFile big(lock);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(4) << 30));
    }
    const QList<qint64> before = fileMarks(lock);
    QCOMPARE(before.value(1), qint64(4) << 30);

    QVERIFY(zor::test::resetPeakMemory());
    const qint64 resident = zor::test::statusKb("VmRSS:");
    const qint64 readBefore = zor::test::bytesRead();
    commandIsRefused(command, chosen,
                     utf8("Файл %1 не удаётся занять: на месте его блокировки %2 стоит файл размером 4294967296 байт, "
                          "а блокировка не бывает больше 1024 байт.\nЕсли этот файл не нужен, удалите %2.")
                         .arg(chosen, lock));
    const qint64 read = zor::test::bytesRead() - readBefore;
    const qint64 growth = zor::test::statusKb("VmHWM:") - resident;
    qInfo("refused, %lld bytes read, peak memory %lld kB above the %lld kB before", read, growth, resident);
    // The dialog and the box read and keep well under this; reading the
    // file took most of a minute and gigabytes.  What was read, not how long
    // it took: a loaded machine stretches any time.
    if (readBefore >= 0)
        QVERIFY2(read < 64 * 1024 * 1024, qPrintable(QString::number(read)));
    QVERIFY2(resident > 0 && growth < 256 * 1024, qPrintable(QString::number(growth)));
    QCOMPARE(fileMarks(lock), before);
}

// A plain file and a named pipe swapped at the lock's place of the chosen
// file, as fast as a child can rename them, while "Открыть ..." runs again
// and again for fifteen seconds (longer while none has met the pipe): it
// never waits on the pipe (the watchdog, which runs out only when no
// opening has ended for its patience, would free it and fail the test), and
// each time the file opens or is refused with a true text; some meet the
// pipe, and no hold's end removes it (nothing makes a pipe again, so one
// still there when the swapper stops was never removed).
// After each opening the start file is opened again, so that the next one
// holds the chosen file anew.
void TestMainWindowFiles::pipeSwappedAtTheLockNeverHangsOpen()
{
    const QString start = buildWithSavedFile();
    const QString chosen = path("chosen.zorcfg");
    QVERIFY(QFile::copy(start, chosen));
    const QString lock = lockOf(chosen);
    const QString spare = path("swap.spare");
    zor::test::PipeSwapper swapper(lock, spare);
    QVERIFY(swapper.ok());
    const QString pipeText = utf8("Файл %1 не удаётся занять: его блокировку %2 нельзя прочитать. Это именованный "
                                  "канал, а не файл.\nУдалите %2.\n\nТекущий файл конфигурации остаётся открытым.")
                                 .arg(chosen, lock);
    const QString churnText =
        utf8("Файл %1 не удаётся занять: его блокировку %2 раз за разом создают и удаляют "
             "другие программы. Повторите попытку.\n\nТекущий файл конфигурации остаётся открытым.")
            .arg(chosen, lock);
    zor::test::FifoWatchdog watchdog({lock, spare});
    int attempts = 0;
    int opened = 0;
    int refusedAsPipe = 0;
    int refusedAsChurn = 0;
    const zor::test::SwapRounds rounds(std::chrono::seconds(15), std::chrono::minutes(2));
    while (rounds.more(refusedAsPipe > 0) && !watchdog.fired()) {
        ++attempts;
        zor::test::ModalAnswerer answerer;
        answerer.answerNextWith(chooseFile(chosen));
        window->open();
        if (sessionFile() == chosen) {
            ++opened;
            QCOMPARE(answerer.records().size(), 1);
            answerer.answerNextWith(chooseFile(start));
            window->open();
            QCOMPARE(sessionFile(), start);
        } else {
            // The box, rejected as no answer was queued for it.
            QCOMPARE(answerer.records().size(), 2);
            const QString text = answerer.records().at(1).text;
            QVERIFY2(text == pipeText || text == churnText, qPrintable(text));
            ++(text == pipeText ? refusedAsPipe : refusedAsChurn);
        }
        watchdog.progressed();
    }
    watchdog.stop();
    swapper.stop();
    QVERIFY(!watchdog.fired());
    const int pipes = int(zor::test::isFifo(lock)) + int(zor::test::isFifo(spare));
    qInfo("%d openings held the file, %d were refused as a pipe, %d as changing; pipes left: %d", opened, refusedAsPipe,
          refusedAsChurn, pipes);
    QCOMPARE(opened + refusedAsPipe + refusedAsChurn, attempts);
    QVERIFY2(refusedAsPipe > 0, "no opening met the pipe");
    QCOMPARE(pipes, 1);
}

// A workbench killed (SIGKILL) held its file by the system's lock, which
// went with it: "Открыть ..." opens the file at once.  So does a file whose
// left-behind lock names the process number that another running workbench
// has now.
void TestMainWindowFiles::fileOfAKilledWorkbenchOpensAtOnce()
{
    const QString start = buildWithSavedFile();
    const QString held = path("held.zorcfg");
    QVERIFY(QFile::copy(start, held));
    const QString home = path("other home");
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    const QString settings = home + QStringLiteral("/.config/VELNORA/frame_startup_child.conf");
    QSettings(settings, QSettings::IniFormat).setValue(QStringLiteral("devices/VXI#0#5/configfile"), held);
    const QStringList arguments{QStringLiteral("--row"), QStringLiteral("0"), QStringLiteral("--stay")};
    {
        zor::test::RunningChild killed(QStringLiteral(STARTUP_CHILD), arguments,
                                       zor::test::childEnvironment(home, path("journal.txt"), QString()));
        QVERIFY(killed.waitForRecord(QStringLiteral("window")));
        killed.kill();
    }
    QVERIFY(QFileInfo::exists(lockOf(held)));
    {
        zor::test::ModalAnswerer answerer;
        answerer.answerNextWith(chooseFile(held));
        window->open();
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(sessionFile(), held);
    }

    // Another workbench runs on another file; the lock of "reused.zorcfg"
    // names its process number.
    const QString other = path("other.zorcfg");
    QVERIFY(QFile::copy(start, other));
    QSettings(settings, QSettings::IniFormat).setValue(QStringLiteral("devices/VXI#0#5/configfile"), other);
    zor::test::RunningChild running(QStringLiteral(STARTUP_CHILD), arguments,
                                    zor::test::childEnvironment(home, path("journal.txt"), QString()));
    QVERIFY(running.waitForRecord(QStringLiteral("window")));
    const QString reused = path("reused.zorcfg");
    QVERIFY(QFile::copy(start, reused));
    {
        QFile lock(lockOf(reused));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(running.processId()) + "\nframe_startup_child\n"
                   + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    {
        zor::test::ModalAnswerer answerer;
        answerer.answerNextWith(chooseFile(reused));
        window->open();
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(sessionFile(), reused);
    }
    const zor::test::ChildRecords ended = running.finish();
    QVERIFY(ended.finished);
    QCOMPARE(ended.exitCode, 0);
}

// The workbench holds the file it has, and only that one: each change of
// files lets go of the file it leaves, and a change that fails lets go of
// the file it did not get.
void TestMainWindowFiles::changingFilesLetsGoOfTheOldOne()
{
    build();
    const QString start = sessionFile();
    zor::test::ModalAnswerer answerer;

    answerer.answerNextWith(chooseFile(path("fresh.zorcfg")));
    window->new_();
    QCOMPARE(sessionFile(), path("fresh.zorcfg"));
    QVERIFY(QFileInfo::exists(lockOf(path("fresh.zorcfg"))));

    answerer.answerNextWith(chooseFile(start));
    window->open();
    QCOMPARE(sessionFile(), start);
    QVERIFY(QFileInfo::exists(lockOf(start)));
    QVERIFY(!QFileInfo::exists(lockOf(path("fresh.zorcfg"))));

    answerer.answerNextWith(chooseFile(path("copy.zorcfg")));
    window->saveAs();
    QCOMPARE(sessionFile(), path("copy.zorcfg"));
    QVERIFY(QFileInfo::exists(lockOf(path("copy.zorcfg"))));
    QVERIFY(!QFileInfo::exists(lockOf(start)));

    // A file that does not load is not kept.
    const QString broken = path("broken.zorcfg");
    {
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<ZOR_CONFIG><rt");
    }
    answerer.answerNextWith(chooseFile(broken));
    answerer.answerNext(QMessageBox::Ok);
    window->open();
    QCOMPARE(sessionFile(), path("copy.zorcfg"));
    QVERIFY(QFileInfo::exists(lockOf(path("copy.zorcfg"))));
    QVERIFY(!QFileInfo::exists(lockOf(broken)));
    QCOMPARE(answerer.unexpected(), 0);
}

// Two workbenches on one file: A (this one) loads it where its folder can
// keep no lock (A may not write there, or its file system is read-only),
// and so runs unheld; the folder is then made usable, and B (a program of
// its own) starts on the file, holds it, and adds 30 terminals.  A's save
// while B runs is refused, naming B; once B has ended (closed, or killed
// with its lock left, which then names it), A's close, "Сохранить" or
// "Сохранить как ..." onto another name of the file (A loaded it through a
// link, or saves it through another mount of its folder) takes the hold,
// finds the file changed since it loaded it and asks (no box names A itself):
// "Нет" keeps B's 30 terminals, lets go of the hold so that B starts again
// on its file, and (the close) closes without saving when told to; "Да"
// replaces them with A's configuration (none).
void TestMainWindowFiles::unheldWorkbenchKeepsAnothersWork_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("killed");
    QTest::addColumn<int>("answer");
    const int no = QMessageBox::No, yes = QMessageBox::Yes;
    QTest::newRow("a folder A could not write, close, Нет") << false << "close" << false << no;
    QTest::newRow("a folder A could not write, close, Да") << false << "close" << false << yes;
    QTest::newRow("a read-only file system, close, Нет") << true << "close" << false << no;
    QTest::newRow("B killed, its lock left, close, Нет") << false << "close" << true << no;
    QTest::newRow("a folder A could not write, Сохранить, Нет") << false << "save" << false << no;
    QTest::newRow("a read-only file system, Сохранить как, Нет") << true << "saveAs" << false << no;
    QTest::newRow("a folder A could not write, Сохранить как, Нет") << false << "saveAs" << false << no;
    QTest::newRow("a folder A could not write, Сохранить как, Да") << false << "saveAs" << false << yes;
    QTest::newRow("a folder A could not write, Сохранить как through another mount of it, Нет")
        << false << "saveAsBound" << false << no;
}

void TestMainWindowFiles::unheldWorkbenchKeepsAnothersWork()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, command);
    QFETCH(bool, killed);
    QFETCH(int, answer);
    buildWithSavedFile();
    const QString folder = path("shared");
    QVERIFY(QDir().mkpath(folder));
    // No terminals in it: B's are 1 to 30.
    const QString file = folder + QStringLiteral("/conf.zorcfg");
    saveAsAnotherProgram(file, 0);
    const QString link = path("link.zorcfg");
    QVERIFY(QFile::link(file, link));
    const bool bound = command == QLatin1String("saveAsBound");
    const bool saveAs = command == QLatin1String("saveAs") || bound;
    const QString loaded = saveAs && !bound ? link : file;
    // The same folder mounted at "bound" too.
    QString chosen = file;
    OwnMounts mounts;
    if (bound) {
        QVERIFY(QDir().mkpath(path("bound")));
        if (!mounts.bind(folder, path("bound")))
            QSKIP(qPrintable(mounts.why()));
        chosen = path("bound/conf.zorcfg");
    }

    std::unique_ptr<ReadOnlyFolder> mount;
    {
        std::unique_ptr<zor::test::WithoutFileRights> rights;
        if (readOnly) {
            mount = std::make_unique<ReadOnlyFolder>(folder);
            if (!mount->why().isEmpty())
                QSKIP(qPrintable(mount->why()));
        } else {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther));
            rights = std::make_unique<zor::test::WithoutFileRights>();
            QVERIFY(rights->ok());
        }
        zor::test::ModalAnswerer answerer;
        answerer.answerNextWith(chooseFile(loaded));
        window->open();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(sessionFile(), loaded);
    }
    // A runs unheld: no lock could be made there.
    QVERIFY(!QFileInfo::exists(lockOf(file)));
    if (readOnly)
        QVERIFY(mount->writable());
    else
        QVERIFY(
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    qint64 holder = 0;
    {
        zor::test::RunningChild other(QStringLiteral(STARTUP_CHILD),
                                      {QStringLiteral("--row"), QStringLiteral("0"), QStringLiteral("--stay"),
                                       QStringLiteral("--add"), QStringLiteral("30")},
                                      otherWorkbench(dir->path(), file));
        QVERIFY(other.waitForRecord(QStringLiteral("window")));
        holder = other.processId();
        QCOMPARE(terminalsInFile(file), oneTo(30));
        {
            zor::test::ModalAnswerer answerer;
            answerer.answerNext(QMessageBox::Ok);
            window->save();
            QCOMPARE(answerer.records().size(), 1);
            QCOMPARE(answerer.records().at(0).title, utf8("Ошибка"));
            QCOMPARE(answerer.records().at(0).text,
                     heldBy(loaded, QStringLiteral("frame_startup_child"), holder, lockOf(file)));
            QCOMPARE(answerer.unexpected(), 0);
        }
        QCOMPARE(terminalsInFile(file), oneTo(30));
        if (killed) {
            other.kill();
            QVERIFY(QFileInfo::exists(lockOf(file)));
        } else {
            const zor::test::ChildRecords ended = other.finish();
            QVERIFY(ended.finished);
            QCOMPARE(ended.exitCode, 0);
        }
    }
    QCOMPARE(terminalsInFile(file), oneTo(30));

    zor::test::ModalAnswerer answerer;
    if (saveAs)
        zor::test::queueReplaceAnswers(answerer, chosen, QMessageBox::Yes);
    answerer.answerNext(QMessageBox::StandardButton(answer));
    if (command == QLatin1String("close")) {
        if (answer == QMessageBox::No)
            answerer.answerNext(QMessageBox::Yes);
        QVERIFY(window->close());
        window.reset();
    } else if (saveAs) {
        window->saveAs();
    } else {
        window->save();
    }
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
    QList<zor::test::ModalRecord> records = answerer.records();
    if (saveAs)
        records = records.mid(2); // the file dialog and Qt's question
    for (const zor::test::ModalRecord &record : records)
        QVERIFY2(!record.text.contains(utf8("процесс %1)").arg(QCoreApplication::applicationPid())),
                 qPrintable(record.text));
    QVERIFY(records.size() >= 1);
    QCOMPARE(records.at(0).title, utf8("Файл изменён"));
    QCOMPARE(records.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(records.at(0).defaultButton, QMessageBox::No);
    const QString saved = saveAs ? file : loaded;
    if (killed)
        QCOMPARE(records.at(0).text,
                 replaceQuestion(utf8("Файл %1 изменён после того, как это рабочее место его загрузило или сохранило; "
                                      "тем временем его занимало другое рабочее место (программа "
                                      "frame_startup_child, процесс %2).")
                                     .arg(saved, QString::number(holder)),
                                 "того рабочего места"));
    else if (!saveAs)
        QCOMPARE(records.at(0).text, replaceQuestion(changedByAnotherProgram(saved)));
    else
        QVERIFY2(records.at(0).text.endsWith(replaceQuestion(QString())), qPrintable(records.at(0).text));
    if (answer == QMessageBox::Yes) {
        QCOMPARE(records.size(), 1);
        QCOMPARE(terminalsInFile(file), QList<int>{});
        if (saveAs)
            QCOMPARE(sessionFile(), file);
        return;
    }
    // "Нет": nothing written, and no box repeats the question; the close
    // still asks whether to close without saving, saying what to do.
    QCOMPARE(terminalsInFile(file), oneTo(30));
    if (command == QLatin1String("close")) {
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(1).text, notSaved(saved) + utf8("\n\nЗакрыть без сохранения?"));
        return;
    }
    QCOMPARE(records.size(), 1);
    QCOMPARE(sessionFile(), loaded);
    // The hold was taken for a save that did not happen: B starts again.
    const zor::test::ChildRecords again = zor::test::runChild(QStringLiteral(STARTUP_CHILD),
                                                              {QStringLiteral("--row"), QStringLiteral("0")},
                                                              otherWorkbench(dir->path(), file));
    QVERIFY(again.finished);
    QCOMPARE(refusalsOf(again), QStringList());
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(terminalsInFile(file), oneTo(30));
}

// A workbench holds its file, loaded through one name; another program
// (which takes no lock) saves 30 terminals into it.  "Сохранить как ..."
// onto another name of that file (the link's target, the link, a path
// through "..") is a save to that file: after Qt's question about the taken
// name, the one question "Файл изменён"; "Нет" writes nothing and shows no
// other box, and the workbench keeps its file's name; "Да" replaces it.
void TestMainWindowFiles::saveAsUnderAnotherNameKeepsAnothersWork_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("answer");
    const int no = QMessageBox::No, yes = QMessageBox::Yes;
    QTest::newRow("the link's target, Нет") << "link.zorcfg"
                                            << "real/conf.zorcfg" << no;
    QTest::newRow("a link to it, Нет") << "real/conf.zorcfg"
                                       << "link.zorcfg" << no;
    QTest::newRow("a path through .., Нет") << "link.zorcfg"
                                            << "real/../real/conf.zorcfg" << no;
    QTest::newRow("the link's target, Да") << "link.zorcfg"
                                           << "real/conf.zorcfg" << yes;
    QTest::newRow("another mount of its folder, Нет") << "real/conf.zorcfg"
                                                      << "bound/conf.zorcfg" << no;
}

void TestMainWindowFiles::saveAsUnderAnotherNameKeepsAnothersWork()
{
    QFETCH(QString, loaded);
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    build();
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("real")));
    const QString real = path("real/conf.zorcfg");
    saveAsAnotherProgram(real, 0);
    QVERIFY(QFile::link(QStringLiteral("real/conf.zorcfg"), path("link.zorcfg")));
    // "bound": the folder "real" mounted there too.
    OwnMounts mounts;
    if (chosen.startsWith(QLatin1String("bound/"))) {
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("bound")));
        if (!mounts.bind(path("real"), path("bound")))
            QSKIP(qPrintable(mounts.why()));
    }
    loaded = QDir(dir->path()).filePath(loaded);
    chosen = QDir(dir->path()).filePath(chosen);
    {
        zor::test::ModalAnswerer answerer;
        answerer.answerNextWith(chooseFile(loaded));
        window->open();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(sessionFile(), loaded);
    }
    saveAsAnotherProgram(real, 30);

    zor::test::ModalAnswerer answerer;
    zor::test::queueReplaceAnswers(answerer, chosen, QMessageBox::Yes);
    answerer.answerNext(QMessageBox::StandardButton(answer));
    window->saveAs();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.records().size(), 3);
    QCOMPARE(answerer.records().at(2).title, utf8("Файл изменён"));
    QVERIFY2(answerer.records().at(2).text.endsWith(replaceQuestion(QString())),
             qPrintable(answerer.records().at(2).text));
    if (answer == QMessageBox::No) {
        QCOMPARE(terminalsInFile(real), oneTo(30));
        QCOMPARE(sessionFile(), loaded);
        QVERIFY(QFileInfo(path("link.zorcfg")).isSymLink());
    } else {
        QCOMPARE(terminalsInFile(real), QList<int>{});
        QCOMPARE(QFileInfo(sessionFile()).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
    }
}

// A workbench that holds its file saves it through another mount of its
// folder ("Сохранить как ..." onto the same file there): Qt's question about
// the taken name and nothing else, no refusal against itself; the file stays
// held, so that another workbench started on it is refused naming this one.
void TestMainWindowFiles::heldFileIsSavedThroughAnotherMountOfItsFolder()
{
    const QString start = buildWithSavedFile();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    OwnMounts mounts;
    if (!mounts.bind(QFileInfo(start).absolutePath(), elsewhere.path()))
        QSKIP(qPrintable(mounts.why()));
    const QString bound = QDir(elsewhere.path()).filePath(QFileInfo(start).fileName());

    zor::test::ModalAnswerer answerer;
    zor::test::queueReplaceAnswers(answerer, bound, QMessageBox::Yes);
    window->saveAs();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(zor::test::boxTexts(answerer).size(), 1); // Qt's question
    QCOMPARE(sessionFile(), bound);
    QCOMPARE(terminalsInFile(start), QList<int>{5});

    const zor::test::ChildRecords other = zor::test::runChild(QStringLiteral(STARTUP_CHILD),
                                                              {QStringLiteral("--row"), QStringLiteral("0")},
                                                              otherWorkbench(dir->path(), start));
    QVERIFY(other.finished);
    QCOMPARE(other.exitCode, 1);
    QCOMPARE(refusalsOf(other), QStringList{utf8("Не удалось загрузить файл конфигурации.\n")
                                            + heldBy(start, QStringLiteral("frame_mainwindow_files"),
                                                     QCoreApplication::applicationPid(), lockOf(start))});
}

// A workbench whose file system keeps no kernel's locks for it (a program of
// its own, flock refused) starts on a file unheld; this one then holds the
// file.  While this one lives on it, neither the other's 5 s save nor its
// "Сохранить" nor its "Сохранить как ..." onto a link to the file writes
// anything: the 5 s save is quiet, the others are refused naming this
// workbench.  Once this one lets go, the 5 s save goes through.
void TestMainWindowFiles::withoutKernelLocksALiveHolderStopsEverySave()
{
    const QString file = path("shared.zorcfg");
    saveAsAnotherProgram(file, 0);
    zor::test::RunningChild other(
        QStringLiteral(STARTUP_CHILD),
        {QStringLiteral("--row"), QStringLiteral("0"), QStringLiteral("--stay"), QStringLiteral("--no-kernel-locks")},
        otherWorkbench(dir->path(), file));
    QVERIFY(other.waitForRecord(QStringLiteral("window")));
    // It runs unheld: the lock it made could not be locked.
    QVERIFY(!QFileInfo::exists(lockOf(file)));
    const QByteArray bytes = readFile(file);
    const QList<qint64> marks = fileMarks(file);

    const QString link = path("link.zorcfg");
    QVERIFY(QFile::link(QStringLiteral("shared.zorcfg"), link));
    auto hold = std::make_unique<qvo::io::FileHold>(file);
    QVERIFY(hold->held());
    for (const QByteArray &command : {QByteArray("tick"), QByteArray("save"), "saveas " + QFile::encodeName(link)}) {
        other.send(command);
        QVERIFY(other.waitForRecord(QStringLiteral("done"), QString::fromUtf8(command)));
        QCOMPARE(fileMarks(file), marks);
        QCOMPARE(readFile(file), bytes);
    }
    QVERIFY(QFileInfo(link).isSymLink());
    hold.reset();
    other.send("tick again");
    QVERIFY(other.waitForRecord(QStringLiteral("done"), QStringLiteral("tick again")));
    QVERIFY(readFile(file) != bytes);

    const zor::test::ChildRecords ended = other.finish();
    QVERIFY(ended.finished);
    QCOMPARE(ended.exitCode, 0);
    const QStringList boxes = messageBoxesOf(ended);
    const qint64 holder = QCoreApplication::applicationPid();
    QCOMPARE(
        boxes,
        (QStringList{utf8("Ошибка:") + heldBy(file, QStringLiteral("frame_mainwindow_files"), holder, lockOf(file)),
                     utf8("Ошибка:") + heldBy(link, QStringLiteral("frame_mainwindow_files"), holder, lockOf(file))}));
}

namespace {

// What a lock file names: a process on this machine that is no holder of
// the file.  Its own processes are killed and reaped at the end.
class NamedProcess
{
public:
    enum Kind { ProcessOne, Sleeping, Unreaped };

    explicit NamedProcess(Kind kind)
    {
        if (kind == ProcessOne) {
            pid_ = 1;
            return;
        }
        // Closed as the child runs `sleep` or ends.
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return;
        const pid_t child = ::fork();
        if (child == 0) {
            if (kind == Sleeping)
                ::execlp("sleep", "sleep", "3600", static_cast<char *>(nullptr));
            else if (::write(channel[1], "r", 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(1);
        }
        ::close(channel[1]);
        own_ = child;
        char said = 0;
        const ssize_t n = child > 0 ? ::read(channel[0], &said, 1) : -1;
        ::close(channel[0]);
        if (child < 0 || ::waitpid(child, nullptr, WNOHANG) != 0)
            return;
        if (kind == Sleeping && n == 0)
            pid_ = child;
        // Killed and left unreaped: a zombie, its number still taken.
        siginfo_t info{};
        if (kind == Unreaped && n == 1 && ::kill(child, SIGKILL) == 0
            && ::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) == 0)
            pid_ = child;
    }
    ~NamedProcess()
    {
        if (own_ > 0) {
            ::kill(own_, SIGKILL);
            ::waitpid(own_, nullptr, 0);
        }
    }
    NamedProcess(const NamedProcess &) = delete;
    NamedProcess &operator=(const NamedProcess &) = delete;

    // 0 where it could not be made.
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    pid_t own_ = -1;
};

} // namespace

void TestMainWindowFiles::withoutKernelLocksALeftoverLockLeavesTheFileToEverySave_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("atStart"); // else put there while it runs
    const QList<QPair<const char *, NamedProcess::Kind>> kinds = {
        {"process 1", NamedProcess::ProcessOne},
        {"a sleep child", NamedProcess::Sleeping},
        {"a killed workbench not yet reaped", NamedProcess::Unreaped},
    };
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s, at its start", name) << int(kind) << true;
        QTest::addRow("%s, while it runs", name) << int(kind) << false;
    }
}

// A workbench whose file system keeps no kernel's locks for it runs on a
// file whose lock file (there at its start, or put there since) names a
// workbench of this program under a number that is no holder's now
// (process 1, another program, a killed holder's zombie): that lock is left
// from a kill, and stays as it is.  The workbench starts, and the 5 s save
// writes; once another program changed the file, "Сохранить" and "Сохранить
// как ..." onto a link to it ask "Файл изменён" ("Нет" keeps the other's
// work), and the 5 s save asks nothing and writes nothing.
void TestMainWindowFiles::withoutKernelLocksALeftoverLockLeavesTheFileToEverySave()
{
    QFETCH(int, kind);
    QFETCH(bool, atStart);
    const QString file = path("shared.zorcfg");
    const QString link = path("link.zorcfg");
    saveAsAnotherProgram(file, 0);
    QVERIFY(QFile::link(QStringLiteral("shared.zorcfg"), link));
    const NamedProcess named{NamedProcess::Kind(kind)};
    QVERIFY(named.pid() > 0);
    const QByteArray lines = QByteArray::number(qint64(named.pid())) + "\nframe_mainwindow_files\n"
                             + QSysInfo::machineHostName().toUtf8() + "\nshared.zorcfg.lock\n";
    const auto putLock = [&] {
        QFile lock(lockOf(file));
        return lock.open(QIODevice::WriteOnly) && lock.write(lines) == lines.size();
    };
    if (atStart)
        QVERIFY(putLock());

    zor::test::RunningChild other(
        QStringLiteral(STARTUP_CHILD),
        {QStringLiteral("--row"), QStringLiteral("0"), QStringLiteral("--stay"), QStringLiteral("--no-kernel-locks")},
        otherWorkbench(dir->path(), file));
    QVERIFY(other.waitForRecord(QStringLiteral("window")));
    if (!atStart)
        QVERIFY(putLock());
    const QByteArray loaded = readFile(file);
    other.send("tick");
    QVERIFY(other.waitForRecord(QStringLiteral("done"), QStringLiteral("tick")));
    QVERIFY(readFile(file) != loaded);

    // The file as this workbench saved it, kept under another name, inode and
    // all, for its close at the end.
    const QString kept = path("kept.zorcfg");
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()), 0);
    saveAsAnotherProgram(file, 30);
    const QList<qint64> marks = fileMarks(file);
    for (const QByteArray &command :
         {QByteArray("save"), "saveas " + QFile::encodeName(link), QByteArray("tick again")}) {
        other.send(command);
        QVERIFY(other.waitForRecord(QStringLiteral("done"), QString::fromUtf8(command)));
        QCOMPARE(fileMarks(file), marks);
    }
    QCOMPARE(terminalsInFile(file), oneTo(30));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(lockOf(file)), lines);

    // Its own file back, the close saves without asking.
    QCOMPARE(::rename(QFile::encodeName(kept).constData(), QFile::encodeName(file).constData()), 0);
    const zor::test::ChildRecords ended = other.finish();
    QVERIFY(ended.finished);
    QCOMPARE(ended.exitCode, 0);
    const QStringList boxes = messageBoxesOf(ended);
    QCOMPARE(boxes, (QStringList{utf8("Файл изменён:") + replaceQuestion(changedByAnotherProgram(file)),
                                 utf8("Файл изменён:") + replaceQuestion(changedByAnotherProgram(link))}));
}

// A session's logout closes every window, not through the keyboard or the
// mouse: the main window closed so, while the settings windows are open and
// the transmitter window's 5 s save runs over a file another program
// changed.  That save asks nothing and writes nothing; the close asks, the
// operator keeps the other's work and closes without saving, and the
// settings windows go with the interface, none in the middle of its tick.
void TestMainWindowFiles::closedFromOutsideWhileThePeriodicSaveIsDue()
{
    installSettings(true);
    build();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QString start = sessionFile();
    TxCfg *transmitters = currentConfig()->common.tx_cfg();
    QVERIFY(transmitters != nullptr);
    QPointer<TxCfg> alive(transmitters);
    saveAsAnotherProgram(start, 30);
    currentConfig()->common.set_modified(true);

    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::No);  // "Файл изменён"
    answerer.answerNext(QMessageBox::Yes); // "Закрыть без сохранения?"
    QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
    transmitters->checkSave();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(!alive);
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(0).text, replaceQuestion(changedByAnotherProgram(start)));
    QCOMPARE(answerer.records().at(1).text, notSaved(start) + utf8("\n\nЗакрыть без сохранения?"));
    QCOMPARE(terminalsInFile(start), oneTo(30));
    window.reset();
}

// The configuration's name is a link to a file not there yet: A ("Новый"
// through the link) makes the file and holds it under the lock of its real
// name, so that B, started on the real name, is refused naming A, and A's
// close loses nothing of B's.
void TestMainWindowFiles::linkToAFileNotThereYetHasOneLock()
{
    build();
    const QString real = path("real.zorcfg");
    const QString link = path("link.zorcfg");
    QVERIFY(QFile::link(QStringLiteral("real.zorcfg"), link));
    {
        zor::test::ModalAnswerer answerer;
        answerer.answerNextWith(chooseFile(link));
        window->new_();
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(sessionFile(), link);
        QVERIFY(QFileInfo(real).isFile());
    }
    const zor::test::ChildRecords other = zor::test::runChild(
        QStringLiteral(STARTUP_CHILD),
        {QStringLiteral("--row"), QStringLiteral("0"), QStringLiteral("--add"), QStringLiteral("30")},
        otherWorkbench(dir->path(), real));
    QVERIFY(other.finished);
    QVERIFY(window->close());
    window.reset();
    // What B added is there, had it been let in.
    if (other.exitCode == 0)
        QCOMPARE(terminalsInFile(real), oneTo(30));
    QCOMPARE(other.exitCode, 1);
    const QStringList refusals = refusalsOf(other);
    QCOMPARE(refusals, QStringList{utf8("Не удалось загрузить файл конфигурации.\n")
                                   + heldBy(real, QStringLiteral("frame_mainwindow_files"),
                                            QCoreApplication::applicationPid(), lockOf(real))});
}

// Every name the file system takes loads, is held (another workbench is
// refused naming the lock, whose name fits), saves and saves again.
void TestMainWindowFiles::longestNamesLoadHoldAndSave_data()
{
    QTest::addColumn<int>("shortBy"); // bytes below the longest name
    QTest::newRow("NAME_MAX - 4") << 4;
    QTest::newRow("NAME_MAX") << 0;
}

void TestMainWindowFiles::longestNamesLoadHoldAndSave()
{
    QFETCH(int, shortBy);
    const QString start = buildWithSavedFile();
    const long longest = ::pathconf(QFile::encodeName(dir->path()).constData(), _PC_NAME_MAX);
    const QString file = dir->path() + QLatin1Char('/') + QString(int(longest) - shortBy - 7, QLatin1Char('l'))
                         + QStringLiteral(".zorcfg");
    QCOMPARE(QFile::encodeName(QFileInfo(file).fileName()).size(), int(longest) - shortBy);
    QVERIFY(QFile::copy(start, file));
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(file));
    window->open();
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(sessionFile(), file);
    const QStringList locks = QDir(dir->path()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    QCOMPARE(locks.size(), 1);
    QVERIFY2(QFile::encodeName(locks.first()).size() <= longest, qPrintable(locks.first()));
    const QString lock = QFileInfo(file).canonicalPath() + QLatin1Char('/') + locks.first();

    const zor::test::ChildRecords other = zor::test::runChild(QStringLiteral(STARTUP_CHILD),
                                                              {QStringLiteral("--row"), QStringLiteral("0")},
                                                              otherWorkbench(dir->path(), file));
    QVERIFY(other.finished);
    QCOMPARE(other.exitCode, 1);
    const QStringList refusals = refusalsOf(other);
    QCOMPARE(refusals, QStringList{utf8("Не удалось загрузить файл конфигурации.\n")
                                   + heldBy(file, QStringLiteral("frame_mainwindow_files"),
                                            QCoreApplication::applicationPid(), lock)});

    answerer.answerNextWith(chooseAddress(7));
    window->addDevice();
    QCOMPARE(terminalsInFile(file), (QList<int>{5, 7}));
    currentConfig()->rt.at(0)->RT_Number = 9;
    window->save();
    QCOMPARE(terminalsInFile(file), (QList<int>{9, 7}));
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(answerer.pending(), 0);
}

QTEST_MAIN(TestMainWindowFiles)
#include "test_mainwindow_files.moc"
