// The transmitter settings window on the simulated module: the setters with
// their clamps, texts and register words, the step buttons, the defaults
// button, the 5 s save that never opens a box, and the failed writes
// reported once.
#include "settings_fixture.h"

#include "HexWordEdit.h"
#include "filehold.h"
#include "modal_answerer.h"
#include "syshelpers.h"
#include "txcfg.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

using namespace settings_test;
using zor::device::CommonConfig;
using zor::test::ModalAnswerer;

namespace {

constexpr ViStatus kFault = ViStatus(0xBFFF0000);

using Field = std::uint16_t CommonConfig::*;

Field fieldNamed(const QString &name)
{
    if (name == QLatin1String("reg_txa_vpp"))
        return &CommonConfig::reg_txa_vpp;
    if (name == QLatin1String("reg_txa_rft"))
        return &CommonConfig::reg_txa_rft;
    if (name == QLatin1String("reg_txb_vpp"))
        return &CommonConfig::reg_txb_vpp;
    return &CommonConfig::reg_txb_rft;
}

using Writes = std::vector<std::pair<unsigned, std::uint32_t>>;

// What stands in the way of the 5 s save.
enum class Obstacle { Failing, Changed, Held };

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The window's boxes open without waiting (QDialog::open): each one a
// failure shows is up when the call that failed returns.
int shownMessageBoxes()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<QMessageBox *>(w) != nullptr && w->isVisible() ? 1 : 0;
    return n;
}

} // namespace

Q_DECLARE_METATYPE(Writes)

class TestTxCfg : public QObject
{
    Q_OBJECT

    SessionFixture fx;
    std::unique_ptr<TxCfg> win;

    TxCfg *build()
    {
        win = std::make_unique<TxCfg>(&DeviceSession::instance(), &fx.common());
        win->subWindow()->show();
        return win.get();
    }
    template<class T>
    T *w(const QString &name)
    {
        T *widget = win->findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    QString text(const char *label) { return w<QLabel>(QLatin1String(label))->text(); }

private slots:
    void initTestCase() { fx.open(); }
    void cleanupTestCase() { fx.close(); }
    void init() { fx.start(); }
    void cleanup()
    {
        win.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.finish();
    }

    // On the default configuration: each register written twice, A, B, A, B,
    // with 24 in the high half and 310 in the low half.
    void constructionWritesAndShows()
    {
        build();
        const Writes expected{{6, 0x00180136}, {7, 0x00180136}, {6, 0x00180136}, {7, 0x00180136}};
        QCOMPARE(registerWrites(), expected);
        QVERIFY(fx.common().is_modified());
        QCOMPARE(win->windowTitle(), QStringLiteral("Параметры передатчиков"));
        QCOMPARE(text("txa_vpp_cents"), QStringLiteral("   60 %"));
        QCOMPARE(text("txb_vpp_cents"), QStringLiteral("   60 %"));
        QCOMPARE(text("txa_rft_ns"), QStringLiteral("195 нс"));
        QCOMPARE(text("txb_rft_ns"), QStringLiteral("195 нс"));
        QCOMPARE(w<HexWordEdit>("txa_vpp_edt")->text(), QStringLiteral("0136"));
        QCOMPARE(w<HexWordEdit>("txb_rft_edt")->text(), QStringLiteral("0018"));
        QVERIFY(w<HexWordEdit>("txa_vpp_edt")->isReadOnly());
        QCOMPARE(w<QSlider>("txa_vpp_sld")->value(), 310);
        QCOMPARE(w<QSlider>("txb_rft_sld")->value(), 24);
        QCOMPARE(w<QSlider>("txa_vpp_sld")->minimum(), 14);
        QCOMPARE(w<QSlider>("txa_vpp_sld")->maximum(), 511);
        QCOMPARE(w<QSlider>("txa_rft_sld")->minimum(), 0);
        QCOMPARE(w<QSlider>("txa_rft_sld")->maximum(), 50);
        QToolButton *step = w<QToolButton>("tb20_rb");
        QCOMPARE(step->text(), QStringLiteral("-10"));
        QVERIFY(step->autoRepeat());
        QCOMPARE(step->font().pointSize(), 7);

        QTimer *timer = win->findChild<QTimer *>();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 5000);
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());
    }

    // One change through each way in: what is stored and shown, and the words
    // that reach the module.
    void setters_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Writes>("writes");

        const QString ns = QStringLiteral(" нс");
        QTest::newRow("+10 on 505") << "reg_txa_vpp=505"
                                    << "click tb10_va"
                                    << "reg_txa_vpp" << 511 << "txa_vpp_cents"
                                    << "  100 %" << Writes{{6, 0x001801FF}, {6, 0x001801FF}};
        QTest::newRow("-10 on 20") << "reg_txb_vpp=20"
                                   << "click tb20_vb"
                                   << "reg_txb_vpp" << 14 << "txb_vpp_cents"
                                   << "    2 %" << Writes{{7, 0x0018000E}, {7, 0x0018000E}};
        QTest::newRow("+10 on 45") << "reg_txa_rft=45"
                                   << "click tb10_ra"
                                   << "reg_txa_rft" << 50 << "txa_rft_ns" << QStringLiteral("СИНУС")
                                   << Writes{{6, 0x00320136}, {6, 0x00320136}};
        QTest::newRow("+1 on 310") << ""
                                   << "click tb1_va"
                                   << "reg_txa_vpp" << 311 << "txa_vpp_cents"
                                   << "   60 %" << Writes{{6, 0x00180137}, {6, 0x00180137}};
        QTest::newRow("-1 on 24") << ""
                                  << "click tb2_rb"
                                  << "reg_txb_rft" << 23 << "txb_rft_ns"
                                  << "180" + ns << Writes{{7, 0x00170136}, {7, 0x00170136}};
        // At a limit the slider stays: the setter runs once and still writes.
        QTest::newRow("-1 at 0") << "reg_txa_rft=0"
                                 << "click tb2_ra"
                                 << "reg_txa_rft" << 0 << "txa_rft_ns"
                                 << " 60" + ns << Writes{{6, 0x00000136}};
        QTest::newRow("-10 at 0") << "reg_txb_rft=0"
                                  << "click tb20_rb"
                                  << "reg_txb_rft" << 0 << "txb_rft_ns"
                                  << " 60" + ns << Writes{{7, 0x00000136}};
        QTest::newRow("+1 at 50") << "reg_txb_rft=50"
                                  << "click tb1_rb"
                                  << "reg_txb_rft" << 50 << "txb_rft_ns" << QStringLiteral("СИНУС")
                                  << Writes{{7, 0x00320136}};
        QTest::newRow("+10 at 511") << "reg_txb_vpp=511"
                                    << "click tb10_vb"
                                    << "reg_txb_vpp" << 511 << "txb_vpp_cents"
                                    << "  100 %" << Writes{{7, 0x001801FF}};
        QTest::newRow("-1 at 14") << "reg_txa_vpp=14"
                                  << "click tb2_va"
                                  << "reg_txa_vpp" << 14 << "txa_vpp_cents"
                                  << "    2 %" << Writes{{6, 0x0018000E}};
        // The slider itself: once.
        QTest::newRow("slider") << ""
                                << "slide txa_vpp_sld 200"
                                << "reg_txa_vpp" << 200 << "txa_vpp_cents"
                                << "   39 %" << Writes{{6, 0x001800C8}};
        QTest::newRow("slider key") << ""
                                    << "key txb_rft_sld"
                                    << "reg_txb_rft" << 25 << "txb_rft_ns"
                                    << "195" + ns << Writes{{7, 0x00190136}};
        // Callers: clamped, per-cent and nanosecond texts padded.
        QTest::newRow("vpp 14") << ""
                                << "call set_txa_vpp 14"
                                << "reg_txa_vpp" << 14 << "txa_vpp_cents"
                                << "    2 %" << Writes{{6, 0x0018000E}, {6, 0x0018000E}};
        QTest::newRow("vpp 255") << ""
                                 << "call set_txa_vpp 255"
                                 << "reg_txa_vpp" << 255 << "txa_vpp_cents"
                                 << "   49 %" << Writes{{6, 0x001800FF}, {6, 0x001800FF}};
        QTest::newRow("vpp 256") << ""
                                 << "call set_txb_vpp 256"
                                 << "reg_txb_vpp" << 256 << "txb_vpp_cents"
                                 << "   50 %" << Writes{{7, 0x00180100}, {7, 0x00180100}};
        QTest::newRow("vpp 310 unchanged") << ""
                                           << "call set_txb_vpp 310"
                                           << "reg_txb_vpp" << 310 << "txb_vpp_cents"
                                           << "   60 %" << Writes{{7, 0x00180136}};
        QTest::newRow("vpp -5") << ""
                                << "call set_txb_vpp -5"
                                << "reg_txb_vpp" << 14 << "txb_vpp_cents"
                                << "    2 %" << Writes{{7, 0x0018000E}, {7, 0x0018000E}};
        QTest::newRow("vpp 70000") << ""
                                   << "call set_txa_vpp 70000"
                                   << "reg_txa_vpp" << 511 << "txa_vpp_cents"
                                   << "  100 %" << Writes{{6, 0x001801FF}, {6, 0x001801FF}};
        QTest::newRow("rft 0") << ""
                               << "call set_txa_rft 0"
                               << "reg_txa_rft" << 0 << "txa_rft_ns"
                               << " 60" + ns << Writes{{6, 0x00000136}, {6, 0x00000136}};
        QTest::newRow("rft 5") << ""
                               << "call set_txa_rft 5"
                               << "reg_txa_rft" << 5 << "txa_rft_ns"
                               << " 65" + ns << Writes{{6, 0x00050136}, {6, 0x00050136}};
        QTest::newRow("rft 13") << ""
                                << "call set_txb_rft 13"
                                << "reg_txb_rft" << 13 << "txb_rft_ns"
                                << "110" + ns << Writes{{7, 0x000D0136}, {7, 0x000D0136}};
        QTest::newRow("rft 44") << ""
                                << "call set_txb_rft 44"
                                << "reg_txb_rft" << 44 << "txb_rft_ns"
                                << "350" + ns << Writes{{7, 0x002C0136}, {7, 0x002C0136}};
        QTest::newRow("rft 49") << ""
                                << "call set_txa_rft 49"
                                << "reg_txa_rft" << 49 << "txa_rft_ns"
                                << "370" + ns << Writes{{6, 0x00310136}, {6, 0x00310136}};
        QTest::newRow("rft 99") << ""
                                << "call set_txb_rft 99"
                                << "reg_txb_rft" << 50 << "txb_rft_ns" << QStringLiteral("СИНУС")
                                << Writes{{7, 0x00320136}, {7, 0x00320136}};
        // A file's values out of range, clamped when the window takes them.
        QTest::newRow("file 600") << "reg_txa_vpp=600"
                                  << "none"
                                  << "reg_txa_vpp" << 511 << "txa_vpp_cents"
                                  << "  100 %" << Writes{};
        QTest::newRow("file 5") << "reg_txb_vpp=5"
                                << "none"
                                << "reg_txb_vpp" << 14 << "txb_vpp_cents"
                                << "    2 %" << Writes{};
    }
    void setters()
    {
        QFETCH(QString, preset);
        QFETCH(QString, action);
        QFETCH(QString, field);
        QFETCH(int, stored);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(Writes, writes);
        if (!preset.isEmpty()) {
            const QStringList p = preset.split(QLatin1Char('='));
            fx.common().*fieldNamed(p[0]) = std::uint16_t(p[1].toInt());
        }
        build();
        fx.clearModified();
        zorsim::clearJournal();
        const QStringList a = action.split(QLatin1Char(' '));
        if (a[0] == QLatin1String("click")) {
            w<QToolButton>(a[1])->click();
        } else if (a[0] == QLatin1String("slide")) {
            w<QSlider>(a[1])->setValue(a[2].toInt());
        } else if (a[0] == QLatin1String("key")) {
            QTest::keyClick(w<QSlider>(a[1]), Qt::Key_Right);
        } else if (a[0] == QLatin1String("call")) {
            QVERIFY(QMetaObject::invokeMethod(win.get(), qPrintable(a[1]), Q_ARG(int, a[2].toInt())));
        }
        QCOMPARE(int(fx.common().*fieldNamed(field)), stored);
        QCOMPARE(w<QLabel>(label)->text(), shown);
        QCOMPARE(registerWrites(), writes);
        QVERIFY(fx.common().is_modified() || action == QLatin1String("none"));
        const QString slider = label.left(8) + QStringLiteral("sld");
        QCOMPARE(w<QSlider>(slider)->value(), stored);
        QCOMPARE(w<HexWordEdit>(label.left(8) + QStringLiteral("edt"))->value(), stored);
    }

    // A loaded configuration's values out of range: stored back clamped,
    // written, and the settings marked modified.
    void loadFromConfigClamps()
    {
        build();
        fx.clearModified();
        fx.common().reg_txa_vpp = 600;
        fx.common().reg_txb_vpp = 5;
        fx.common().reg_txa_rft = 70;
        fx.common().reg_txb_rft = 2;
        zorsim::clearJournal();
        win->load_from_config();
        QCOMPARE(fx.common().reg_txa_vpp, 511);
        QCOMPARE(fx.common().reg_txb_vpp, 14);
        QCOMPARE(fx.common().reg_txa_rft, 50);
        QCOMPARE(fx.common().reg_txb_rft, 2);
        QVERIFY(fx.common().is_modified());
        // Each write carries both halves as stored at that moment: A's first
        // words still carry the file's edge index until its setter clamps it.
        const Writes expected{{6, 0x004601FF}, {6, 0x004601FF}, {7, 0x0002000E}, {7, 0x0002000E},
                              {6, 0x003201FF}, {6, 0x003201FF}, {7, 0x0002000E}, {7, 0x0002000E}};
        QCOMPARE(registerWrites(), expected);
        QCOMPARE(text("txa_rft_ns"), QStringLiteral("СИНУС"));
        QCOMPARE(text("txb_rft_ns"), QStringLiteral(" 60 нс"));
    }

    void defaultsButton()
    {
        fx.common().reg_txa_vpp = 100;
        fx.common().reg_txa_rft = 3;
        fx.common().reg_txb_vpp = 500;
        fx.common().reg_txb_rft = 40;
        build();
        zorsim::clearJournal();
        w<QPushButton>("txab_default")->click();
        const Writes expected{{6, 0x00030136}, {6, 0x00030136}, {7, 0x00280136}, {7, 0x00280136},
                              {6, 0x00180136}, {6, 0x00180136}, {7, 0x00180136}, {7, 0x00180136}};
        QCOMPARE(registerWrites(), expected);
        QCOMPARE(text("txa_vpp_cents"), QStringLiteral("   60 %"));
        QCOMPARE(text("txb_vpp_cents"), QStringLiteral("   60 %"));
        QCOMPARE(text("txa_rft_ns"), QStringLiteral("195 нс"));
        QCOMPARE(text("txb_rft_ns"), QStringLiteral("195 нс"));
    }

    // Only the common settings' flag starts a save.
    void onlyTheCommonFlagSaves()
    {
        build();
        DeviceSession &s = DeviceSession::instance();
        fx.clearModified();
        s.config()->bc.set_modified(true);
        win->checkSave();
        QVERIFY(s.config()->bc.is_modified()); // nothing saved, nothing cleared

        w<QToolButton>("tb1_vb")->click();
        QVERIFY(fx.common().is_modified());
        win->checkSave();
        QVERIFY(!fx.common().is_modified());
        QVERIFY(!s.config()->bc.is_modified());
        QFile file(fx.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<reg_txb_vpp>0137</reg_txb_vpp>"));
    }

    // The timer itself: a window built on the default configuration leaves
    // it modified, and within about 5 s the file is saved.
    void timerSaves()
    {
        build();
        QVERIFY(fx.common().is_modified());
        QTRY_VERIFY_WITH_TIMEOUT(!fx.common().is_modified(), 60000);
    }

    void closeOnlyHides()
    {
        build();
        QList<bool> seen;
        connect(win.get(), &TxCfg::visibilityChanged, this,
                [&](bool v) { seen << v << win->subWindow()->isVisible(); });
        w<QPushButton>("btnClose")->click();
        QCOMPARE(seen, (QList<bool>{false, true}));
        QVERIFY(!win->subWindow()->isVisible());
        QVERIFY(win->findChild<QTimer *>()->isActive());
        win->subWindow()->show();
        QCOMPARE(w<QSlider>("txa_vpp_sld")->value(), 310);
    }

    // A failed write: one box at the first failure, quiet while the failures
    // go on, a box again once a write succeeded in between.  The values stay.
    void failedWritesReportedOnce()
    {
        build();
        zorsim::clearJournal();
        ModalAnswerer answerer;
        answerer.answerNext(QMessageBox::Ok);
        zorsim::failOffset(2 * 6 + 32, kFault, zorsim::Access::Write);
        w<QToolButton>("tb1_va")->click();
        QSlider *slider = w<QSlider>("txa_vpp_sld");
        for (int v = 320; v < 330; ++v)
            slider->setValue(v);
        QCOMPARE(shownMessageBoxes(), 1);
        QCOMPARE(fx.common().reg_txa_vpp, 329);
        QCOMPARE(text("txa_vpp_cents"), QStringLiteral("   64 %"));
        QTRY_COMPARE(answerer.pending(), 0);
        QTRY_COMPARE(shownMessageBoxes(), 0);
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Отказ"));
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Регистр tx_cntrl_a не записан: ")
                                                    + fromCp1251(DeviceSession::instance().errorText(kFault).c_str()));
        QCOMPARE(lastWrite(6), qint64(-1));

        zorsim::clearFaults();
        slider->setValue(330);
        QCOMPARE(lastWrite(6), qint64(0x0018014A));
        answerer.answerNext(QMessageBox::Ok);
        zorsim::failOffset(2 * 6 + 32, kFault, zorsim::Access::Write);
        slider->setValue(331);
        QTRY_COMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.unexpected(), 0);
    }

    // The 5 s save is nobody's request: whatever stops it (a save that
    // fails, a file another program changed since, one another workbench
    // holds), it opens no box and asks nothing, writes nothing and leaves
    // the configuration modified; once the way is clear (for a changed file:
    // the operator's own save, which asks) the configuration is saved.
    void periodicSaveIsQuiet_data()
    {
        QTest::addColumn<int>("obstacle");
        QTest::newRow("a save that fails") << int(Obstacle::Failing);
        QTest::newRow("a file another program changed") << int(Obstacle::Changed);
        QTest::newRow("a file another workbench holds") << int(Obstacle::Held);
    }
    void periodicSaveIsQuiet()
    {
        QFETCH(int, obstacle);
        DeviceSession &s = DeviceSession::instance();
        build();
        int asked = 0;
        s.replaceQuestion() = [&asked](const std::string &) { return ++asked > 0; };
        const QByteArray theirs("another program's");
        std::unique_ptr<qvo::io::FileHold> other;
        switch (Obstacle(obstacle)) {
        case Obstacle::Failing:
            fx.breakSaving();
            break;
        case Obstacle::Changed:
            writeFile(fx.filePath(), theirs);
            break;
        case Obstacle::Held:
            // Another opening of the lock, as another workbench's.
            other = std::make_unique<qvo::io::FileHold>(fx.filePath());
            QVERIFY(other->held());
            break;
        }
        const QByteArray before = readFile(fx.filePath());
        ModalAnswerer answerer;
        w<QToolButton>("tb1_rb")->click();
        win->checkSave();
        win->checkSave();
        QCOMPARE(shownMessageBoxes(), 0);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(answerer.records().size(), 0);
        QCOMPARE(asked, 0);
        QVERIFY(fx.common().is_modified());
        QCOMPARE(readFile(fx.filePath()), before);

        switch (Obstacle(obstacle)) {
        case Obstacle::Failing:
            fx.mendSaving();
            win->checkSave();
            break;
        case Obstacle::Changed:
            s.saveConfig();
            QCOMPARE(asked, 1);
            break;
        case Obstacle::Held:
            other.reset();
            win->checkSave();
            break;
        }
        s.replaceQuestion() = nullptr;
        QVERIFY(!fx.common().is_modified());
        QVERIFY(readFile(fx.filePath()).contains("<reg_txb_rft>0019</reg_txb_rft>"));
        QCOMPARE(answerer.records().size(), 0);
    }
};

QTEST_MAIN(TestTxCfg)
#include "test_txcfg.moc"
