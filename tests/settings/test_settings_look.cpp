// Both settings windows as the operator sees them, rendered into PNG files
// under renders/ in the test folder (both tabs, the red modified caption;
// the transmitters at their defaults and with an edge index of 50), with a
// check that no text is cut off.
#include "settings_fixture.h"

#include "clipped_texts.h"
#include "comcfg.h"
#include "txcfg.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabWidget>

using namespace settings_test;
using zor::test::clippedTexts;

namespace {

// Lets the layouts follow the texts just set.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool save(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("renders"));
    const QImage shot = w->grab().toImage();
    return !shot.isNull() && shot.save(QStringLiteral("renders/%1.png").arg(name));
}

} // namespace

class TestSettingsLook : public QObject
{
    Q_OBJECT

    SessionFixture fx;

private slots:
    void initTestCase()
    {
        fx.open();
        qInfo("font: %s", qPrintable(QApplication::font().toString()));
    }
    void cleanupTestCase() { fx.close(); }
    void init() { fx.start(); }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.finish();
    }

    void commonConfiguration()
    {
        ComCfgDlg dlg(&DeviceSession::instance(), &fx.common(), 0);
        QMdiSubWindow *sub = dlg.subWindow();
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(sub));
        auto *tabs = dlg.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        settle();
        QVERIFY(save(sub, QStringLiteral("comcfg_tab0")));
        QCOMPARE(clippedTexts(&dlg).join(QLatin1Char(' ')), QString());
        tabs->setCurrentIndex(1);
        settle();
        QVERIFY(save(sub, QStringLiteral("comcfg_tab1")));
        QCOMPARE(clippedTexts(&dlg).join(QLatin1Char(' ')), QString());
        tabs->setCurrentIndex(0);
        dlg.findChild<QCheckBox *>(QStringLiteral("tmta_dis_cb"))->click();
        settle();
        QVERIFY(save(sub, QStringLiteral("comcfg_modified")));
        QCOMPARE(clippedTexts(&dlg).join(QLatin1Char(' ')), QString());
        qInfo("sub-window %dx%d", sub->width(), sub->height());
    }

    void transmitters()
    {
        TxCfg win(&DeviceSession::instance(), &fx.common());
        QMdiSubWindow *sub = win.subWindow();
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(sub));
        settle();
        QVERIFY(save(sub, QStringLiteral("txcfg_defaults")));
        QCOMPARE(clippedTexts(&win).join(QLatin1Char(' ')), QString());
        win.set_txa_rft(50);
        win.set_txb_vpp(511);
        win.set_txb_rft(0);
        settle();
        QVERIFY(save(sub, QStringLiteral("txcfg_index50")));
        QCOMPARE(clippedTexts(&win).join(QLatin1Char(' ')), QString());
        qInfo("sub-window %dx%d", sub->width(), sub->height());
    }
};

QTEST_MAIN(TestSettingsLook)
#include "test_settings_look.moc"
