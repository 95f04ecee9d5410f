// The main window's save-frame action runs the bus controller window's
// frame export: the real window, the session open on the simulated module.
#include "bc_rig.h"
#include "bc_role.h"
#include "bcwindow.h"
#include "devicesession.h"
#include "frame_export_rig.h"
#include "mainwindow.h"
#include "mainwindow_rig.h"
#include "mainwindowform.h"
#include "modal_answerer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace bctest;

class TestFrameExportAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As start-up sets it: the settings store the export uses.
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
    }
    void saveFrameWritesTheExport()
    {
        QSettings().clear();
        QTemporaryDir dir;
        QVERIFY(mainwindow_test::openSession(dir.path()));
        mainwindow_test::installRecordingRoles();
        installBcRole();
        setFrame(threeMessageFrame());
        currentConfig()->bc.set_modified(false);
        auto main = std::make_unique<zor::gui::MainWindow>();
        auto *window = qobject_cast<BcWindow *>(currentConfig()->bc.equip()->window());
        QVERIFY(window != nullptr);

        const Ui_MainWindow &form = *main->form();
        QVERIFY(form.acSaveFrame->isEnabled());
        zor::test::ModalAnswerer answerer;
        SeenDialog seen;
        const QString target = QDir(dir.path()).filePath(QStringLiteral("saved.txt"));
        answerer.answerNextWith(typeFileName(target, &seen));
        form.acSaveFrame->trigger();

        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.unexpected(), 0);
        QVERIFY(seen.seen);
        QCOMPARE(answerer.records().at(0).parent.data(), static_cast<QWidget *>(window));
        // The configuration file lies in the test's folder: the first export
        // starts there.
        QCOMPARE(seen.directory, QFileInfo(dir.path()).canonicalFilePath());
        QCOMPARE(readBytes(target), expectedFile(QStringLiteral("three-w0-details.txt")));
        QCOMPARE(QSettings().value(QStringLiteral("exportframepath")).toString(),
                 QFileInfo(dir.path()).canonicalFilePath());

        main->close();
        main.reset();
        mainwindow_test::removeRoles();
        mainwindow_test::closeSession();
    }
};

QTEST_MAIN(TestFrameExportAction)
#include "test_frame_export_action.moc"
