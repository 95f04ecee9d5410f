// The boxes of a failed save and of a refusal: a long path is readable to
// its end, and the box says what failed and why.
#include "box_check.h"
#include "file_size_limit.h"
#include "devicesession.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "messagebox.h"
#include "modal_answerer.h"
#include "no_free_descriptor.h"
#include "qfileerror.h"
#include "sanitizer_runtime.h"
#include "syshelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace mainwindow_test;
using zor::gui::MainWindow;

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Mounts of this test program's own, taken before main() while it has one
// thread: a small file system mounted on a test's folder is seen by no other
// process.
const bool kOwnMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;


} // namespace

class TestSaveBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void longestNameIsShownWhole_data();
    void longestNameIsShownWhole();
    void saveWithoutADescriptorSaysWhy();
    void noRoomSaysWhy_data();
    void noRoomSaysWhy();
    void nameTooLongSaysByHowMuch();

private:
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
};

void TestSaveBoxes::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(openSession(dir->path()));
    installRecordingRoles();
    installSettings(false);
}

void TestSaveBoxes::cleanup()
{
    if (window) {
        window->close();
        window.reset();
    }
    closeSession();
    removeRoles();
    dir.reset();
}

void TestSaveBoxes::longestNameIsShownWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    const QString folder = QStringLiteral("/home/operator/configurations/bench-3/");
    const QString file = folder + QString(255 - 7, QLatin1Char('n')) + QStringLiteral(".zorcfg");
    QTest::newRow("Ошибка") << utf8("Ошибка")
                            << qvo::utils::QFileError::message(QFileDevice::WriteError, file,
                                                               utf8("Новый файл в папке %1 не удаётся создать: "
                                                                    "программа открыла слишком много файлов")
                                                                   .arg(folder))
                            << file;
    const QString lock = folder + QString(250, QLatin1Char('w')) + QStringLiteral(".lock");
    QTest::newRow("Отказ") << utf8("Отказ")
                           << utf8("Не удалось загрузить файл конфигурации.\nФайл %1 занят другим запущенным рабочим "
                                   "местом.\nБлокировка %2 снимется, когда оно закроется.")
                                  .arg(file, lock)
                           << lock;
}

// A 255-byte name in a box of either kind: every line of the text within
// the label, the label within the box, the whole path in it.
void TestSaveBoxes::longestNameIsShownWhole()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, path);
    const std::unique_ptr<QMessageBox> box(zor::gui::makeMessageBox(nullptr, QMessageBox::Critical, title, text));
    // Shown: the box sizes itself and lays out its text as it shows.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->text(), text);
    QTextEdit *view = zor::gui::messageTextView(box.get());
    QVERIFY(view != nullptr);
    QCOMPARE(view->toPlainText(), text);
    QVERIFY(view->toPlainText().contains(path));
    const QString beyond = zor::test::boxOutOfReach(box.get());
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond));
}

// The new file beside the configuration cannot be made: the box says so,
// and why.
void TestSaveBoxes::saveWithoutADescriptorSaysWhy()
{
    // The box's text is read inside the save, while the table is full, and
    // the undefined-behaviour sanitizer that the address build links checks
    // such a call's type through a pipe of its own: with no descriptor free
    // it cannot, and stops the program on a call that is sound.  The plain
    // build runs the case.
    if (zor::test::underAddressSanitizer())
        QSKIP("the address build's type check needs descriptors of its own; a full table cannot be run here");
    addTerminal(5);
    window = std::make_unique<MainWindow>();
    window->save();
    const QString start = fromLocal8BitString(DeviceSession::instance().confFile()->file_name());
    const QByteArray before = readFile(start);
    addTerminal(7);
    zor::test::ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    {
        zor::test::NoFreeDescriptor full;
        QVERIFY(full.ok());
        window->save();
    }
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().at(0).title, utf8("Ошибка"));
    QCOMPARE(answerer.records().at(0).text,
             utf8("Не могу записать данные в файл %1\n"
                  "Новый файл в папке %2 не удаётся создать: программа открыла слишком много файлов.")
                 .arg(start, QFileInfo(start).path()));
    QCOMPARE(readFile(start), before);
    QCOMPARE(answerer.unexpected(), 0);
}

// "Сохранить как" where the file finds no room in the middle of the
// writing: a small file system that fills, or the process's own limit of a
// file's size.  The box names the file once, on its first line, and says
// why under it (a link's end, another path, named there); no part of the
// new file stays.
void TestSaveBoxes::noRoomSaysWhy_data()
{
    QTest::addColumn<QString>("room");
    // "%1" the path chosen, "%2" the file a link leads to.
    QTest::addColumn<QString>("text");
    QTest::newRow("a full disk")
        << "disk" << utf8("Ошибка при работе с файлом %1\nФайл не удаётся сохранить: нет места на диске.");
    QTest::newRow("through a link onto a full disk")
        << "link" << utf8("Ошибка при работе с файлом %1\nФайл %2 не удаётся сохранить: нет места на диске.");
    QTest::newRow("the file-size limit")
        << "limit"
        << utf8("Не могу записать данные в файл %1\nФайл не удаётся сохранить: превышен допустимый размер файла.");
}

void TestSaveBoxes::noRoomSaysWhy()
{
    QFETCH(QString, room);
    QFETCH(QString, text);
    if (room != QLatin1String("limit") && !kOwnMounts)
        QSKIP("no mount namespace of this program's own here (root only)");
    for (unsigned rt = 0; rt < 31; ++rt)
        addTerminal(rt);
    window = std::make_unique<MainWindow>();
    window->save();
    const QString start = fromLocal8BitString(DeviceSession::instance().confFile()->file_name());
    const qint64 size = QFileInfo(start).size();
    QVERIFY2(size > 4 * 4096, qPrintable(QString::number(size)));
    const QString small = path(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(small));
    QString target = small + QStringLiteral("/a.zorcfg");
    const QString end = target;
    if (room != QLatin1String("limit")) {
        // Room for the lock and half of the file.
        const QByteArray options = "size=" + QByteArray::number((size / 2 / 4096 + 2) * 4096);
        QVERIFY(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, options.constData()) == 0);
    }
    if (room == QLatin1String("link")) {
        target = path(QStringLiteral("link.zorcfg"));
        QVERIFY(QFile::link(end, target));
    }
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(target));
    answerer.answerNext(QMessageBox::Ok);
    {
        std::unique_ptr<zor::test::FileSizeLimit> limit;
        if (room == QLatin1String("limit")) {
            limit = std::make_unique<zor::test::FileSizeLimit>(rlim_t(size / 2));
            QVERIFY(limit->ok());
        }
        window->saveAs();
    }
    const QStringList left = QDir(small).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                   | QDir::NoDotAndDotDot);
    window.reset();
    if (room != QLatin1String("limit"))
        ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(1).title, utf8("Ошибка"));
    QCOMPARE(answerer.records().at(1).text,
             QString(text).replace(QStringLiteral("%1"), target).replace(QStringLiteral("%2"), end));
    QCOMPARE(left, QStringList());
    QCOMPARE(answerer.unexpected(), 0);
}

// A name longer than its folder's file system takes: refused before
// anything, saying by how much.
void TestSaveBoxes::nameTooLongSaysByHowMuch()
{
    window = std::make_unique<MainWindow>();
    const long limit = ::pathconf(QFile::encodeName(dir->path()).constData(), _PC_NAME_MAX);
    QVERIFY(limit > 10);
    const QString name = QString(int(limit) + 3 - 7, QLatin1Char('n')) + QStringLiteral(".zorcfg");
    const QString target = path(name);
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith(chooseFile(target));
    answerer.answerNext(QMessageBox::Ok);
    window->saveAs();
    QCOMPARE(answerer.records().size(), 2);
    QCOMPARE(answerer.records().at(1).title, utf8("Ошибка"));
    QCOMPARE(answerer.records().at(1).text,
             utf8("Файл %1 не сохранён.\nИмя файла длиннее допустимого на 3 байта: в нём %2 байт, а файловая "
                  "система папки %3 принимает не больше %4 байт.")
                 .arg(target, QString::number(limit + 3), QFileInfo(target).absolutePath(), QString::number(limit)));
    QCOMPARE(answerer.unexpected(), 0);
}

QTEST_MAIN(TestSaveBoxes)
#include "test_saveboxes.moc"
