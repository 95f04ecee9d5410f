// The common configuration window on the simulated module: fields to
// register bits, bits the module keeps, the working copy, the caption, the
// save and the register writes with their failures, and a sync output that
// follows what was applied.
#include "settings_fixture.h"

#include "MultiBaseIntEdit.h"
#include "Num5BitEdit.h"
#include "IntEdit.h"
#include "comcfg.h"
#include "domarchive.h"
#include "modal_answerer.h"
#include "pads_test_support.h"
#include "settingswindows.h"
#include "syshelpers.h"
#include "txcfg.h"

#include <platform/bus/bus_engine.h>
#include <platform/bus/module_bus.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using namespace settings_test;
using zor::device::CommonConfig;
using zor::test::ModalAnswerer;

namespace {

// failedReadSkipsItsWrite looks for the digits BFFF0000 in the box text, so changing this value
// means changing that check too.
constexpr ViStatus kFault = ViStatus(0xBFFF0000); // VI_ERROR_SYSTEM_ERROR

// Each caption and label comes as a plain and a modified form, compared character for character
// with what the window holds. The label's modified form includes its font markup and leading
// space, because QLabel::text() returns the string as it was set, not as it is drawn.
const QString kTitle = QStringLiteral("Параметры конфигурации ЗОР");
const QString kTitleModified = QStringLiteral("Параметры конфигурации ЗОР *изменены*");
const QString kLabel = QStringLiteral("Конфигурация регистра");
const QString kLabelModified = QStringLiteral("<font color='red'> Конфигурация регистра изменена</font>");

// Builds the line expected in the failure box for one register. The status text is taken from the
// session and converted from CP1251, so the tests fix only the frame around it and follow whatever
// wording the session gives.
QString failureLine(const char *reg, ViStatus status)
{
    return QStringLiteral("Регистр %1 не записан: %2")
        .arg(QLatin1String(reg), fromCp1251(DeviceSession::instance().errorText(status).c_str()));
}

} // namespace

// Each test starts from the default configuration set by init(), presets what it needs, calls
// build(), drives the widgets and then compares the journal and the live configuration with the
// expected values. The dialog works on fx.common() and joins the fixture's MDI area, so it has to
// go before the fixture closes; cleanup() drops it after every test.
class TestComCfg : public QObject
{
    Q_OBJECT

    SessionFixture fx;
    // Empty between tests. The helpers below dereference it, so build() has to come before any of
    // them.
    std::unique_ptr<ComCfgDlg> dlg;

    // Presets of registers and configuration belong before this call: the window takes its first
    // values from the configuration here. Clearing the journal last drops the writes made by
    // presetRegister, so a later accessOrder() begins with what the window itself does.
    ComCfgDlg *build()
    {
        dlg = std::make_unique<ComCfgDlg>(&DeviceSession::instance(), &fx.common(), 0);
        dlg->subWindow()->show();
        zorsim::clearJournal();
        return dlg.get();
    }
    // Finds a child by both type and object name. A missing or retyped widget ends the whole
    // program through qFatal, which names it, so callers can use the result without a null check.
    template<class T>
    T *w(const char *name)
    {
        T *widget = dlg->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QPushButton *button(QDialogButtonBox::StandardButton which)
    {
        return w<QDialogButtonBox>("buttonBox")->button(which);
    }
    void clickApply() { button(QDialogButtonBox::Apply)->click(); }
    QString caption() { return dlg->windowTitle(); }

    // Picks a number on the terminal-address editor's pad, as the operator does.
    bool pickAddress(int n)
    {
        // The handler for the pad is registered before the arrow is pressed, since that press is
        // what brings the pad up. The handler captures locals of this function by reference and so
        // must have run by the time the function returns.
        auto *edit = w<Num5BitEdit>("sync2_vrta_edt");
        bool timedOut = false;
        QStringList offered;
        pads_test::onNextNumberPad(
            [&](QWidget *pad) {
                // The texts are collected before the click, while the pad still stands with all
                // its buttons; picking a number ends its use.
                offered = pads_test::padTexts(pad);
                QTest::mouseClick(pads_test::padButton(pad, QString::number(n)), Qt::LeftButton);
            },
            &timedOut);
        QToolButton *arrow = edit->findChild<QToolButton *>();
        QTest::mousePress(arrow, Qt::LeftButton);
        // The release completes the click only when the pad was served. After a timeout it is left
        // out and the function returns false, which the callers turn into a failed test.
        if (!timedOut)
            QTest::mouseRelease(arrow, Qt::LeftButton);
        padOffered = offered;
        return !timedOut;
    }
    // Button texts of the pad seen by the latest pickAddress(), kept so that addressRange() can
    // check what was offered as well as what was picked.
    QStringList padOffered;

private slots:
    void initTestCase()
    {
        pads_test::quietPlatformWarnings();
        fx.open();
    }
    void cleanupTestCase() { fx.close(); }
    void init() { fx.start(); }
    // Runs after a failed test too, so the order matters. The dialog goes first, then objects
    // waiting in deleteLater() are really deleted, then the number pad must be gone from the
    // screen, and only after that are the faults cleared and the configuration folder removed.
    void cleanup()
    {
        dlg.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(pads_test::shownNumberPad() == nullptr);
        fx.finish();
    }

    void defaultsShown()
    {
        build();
        for (QCheckBox *cb : dlg->findChildren<QCheckBox *>())
            QVERIFY2(!cb->isChecked(), qPrintable(cb->objectName()));
        // Guards the loop above against passing on an empty or shortened list. The same 19 boxes
        // have a row each in fieldsToBits_data(), so a new check box needs a row there and a new
        // count here.
        QCOMPARE(dlg->findChildren<QCheckBox *>().size(), 19);
        // The interval fields hold 0 by default, and the editor shows 0 as 65536. The pauses below
        // are counted in quarter microseconds, so 4.0 stands for a stored 16.
        QCOMPARE(w<IntEdit>("ist1_edt")->value(), 65536);
        QCOMPARE(w<IntEdit>("ist2_edt")->value(), 65536);
        QCOMPARE(w<MultiBaseIntEdit>("bm_maskth_edt")->value(), 0);
        QCOMPARE(w<MultiBaseIntEdit>("bm_maskbh_edt")->value(), 0);
        QCOMPARE(w<Num5BitEdit>("sync2_vrta_edt")->value(), 0);
        QCOMPARE(w<QComboBox>("sync1_b_a_cb")->currentText(), QStringLiteral("А"));
        QCOMPARE(w<QComboBox>("sync1_c_d_cb")->currentText(), QStringLiteral("СД"));
        QCOMPARE(w<QDoubleSpinBox>("min_pqnr_sb")->value(), 4.0);
        QCOMPARE(w<QDoubleSpinBox>("min_pqnc_sb")->value(), 4.0);
        QCOMPARE(w<QSpinBox>("resp_tout_sb")->value(), 14);
        QCOMPARE(caption(), kTitle);
        QCOMPARE(w<QLabel>("label")->text(), kLabel);
        QVERIFY(!button(QDialogButtonBox::Apply)->isEnabled());
        QVERIFY(!button(QDialogButtonBox::Reset)->isEnabled());
        QVERIFY(button(QDialogButtonBox::Close)->isEnabled());
        QCOMPARE(button(QDialogButtonBox::Apply)->text(), QStringLiteral("Применить"));
        QCOMPARE(button(QDialogButtonBox::Reset)->text(), QStringLiteral("Сбросить"));
        QCOMPARE(button(QDialogButtonBox::Close)->text(), QStringLiteral("Закрыть"));
        QCOMPARE(w<QTabWidget>("tabWidget")->currentIndex(), 0);
        QCOMPARE(w<QTabWidget>("tabWidget")->tabText(0), QStringLiteral("[ com_cfg ]"));
        QCOMPARE(w<QCheckBox>("sync_in_2_ena_cb")->text(),
                 QStringLiteral("Разрешена входная синхронизация 2  [ sync_in_2_ena ]"));
        QVERIFY(w<QLabel>("label_11")->text().contains(QStringLiteral("с номерм ОУ [ sync2_vrta ]")));
        // Building the window touches neither the module nor the configuration.
        QVERIFY(!fx.common().is_modified());
    }

    // Every field alone, applied on the default configuration with com_cfg
    // and wg_bc_pt holding 0: what the four registers receive.
    void fieldsToBits_data()
    {
        // An action is a list of steps parted by semicolons, each a kind or editor name followed
        // by its argument after a space: "tick" a box, "combo" a box and an index, "vrta" an
        // address, otherwise an editor's name and a decimal number. The four numbers are the whole
        // expected register values, so a stray bit fails the row.
        QTest::addColumn<QString>("action");
        QTest::addColumn<uint>("comCfg");
        QTest::addColumn<uint>("rtBmRules");
        QTest::addColumn<uint>("bmMask");
        QTest::addColumn<uint>("wgBcPt");
        QTest::newRow("tmta_dis") << "tick tmta_dis_cb" << 0x4u << 0u << 0u << 0u;
        QTest::newRow("tmtb_dis") << "tick tmtb_dis_cb" << 0x8u << 0u << 0u << 0u;
        QTest::newRow("rcva_dis") << "tick rcva_dis_cb" << 0x10u << 0u << 0u << 0u;
        QTest::newRow("rcvb_dis") << "tick rcvb_dis_cb" << 0x20u << 0u << 0u << 0u;
        QTest::newRow("sync_in_1_ena") << "tick sync_in_1_ena_cb" << 0x100u << 0u << 0u << 0u;
        QTest::newRow("sync_in_2_ena") << "tick sync_in_2_ena_cb" << 0x200u << 0u << 0u << 0u;
        QTest::newRow("sync_out_1_ena") << "tick sync_out_1_ena_cb" << 0x400u << 0u << 0u << 0u;
        QTest::newRow("sync_out_2_ena") << "tick sync_out_2_ena_cb" << 0x800u << 0u << 0u << 0u;
        QTest::newRow("rt_brcst_dis") << "tick rt_brcst_dis_cb" << 0x1000u << 0u << 0u << 0u;
        QTest::newRow("sync_in_1_intgen") << "tick sync_in_1_intgen_cb" << 0x2000u << 0u << 0u << 0u;
        QTest::newRow("err_inj_dis") << "tick err_inj_dis_cb" << 0x4000u << 0u << 0u << 0u;
        QTest::newRow("sync_in_2_intgen") << "tick sync_in_2_intgen_cb" << 0x20000000u << 0u << 0u << 0u;
        // These two settings have no bit in any of the four registers. Their rows expect zeros
        // everywhere, which checks that ticking them does not disturb a neighbouring bit.
        QTest::newRow("bc_brcst_dis") << "tick bc_brcst_dis_cb" << 0u << 0u << 0u << 0u;
        QTest::newRow("bm_brcst_dis") << "tick bm_brcst_dis_cb" << 0u << 0u << 0u << 0u;
        QTest::newRow("mc_dis") << "tick mc_dis_cb" << 0u << 0x1u << 0u << 0u;
        QTest::newRow("btmt_dis") << "tick btmt_dis_cb" << 0u << 0x2u << 0u << 0u;
        QTest::newRow("brtf_dis") << "tick brtf_dis_cb" << 0u << 0x4u << 0u << 0u;
        QTest::newRow("sync1_err") << "tick sync1_err_cb" << 0u << 0x200u << 0u << 0u;
        QTest::newRow("sync1_gapb") << "tick sync1_gapb_cb" << 0u << 0x400u << 0u << 0u;
        QTest::newRow("sync1_c_d_ КС/ОС") << "combo sync1_c_d_cb 1" << 0u << 0x100u << 0u << 0u;
        QTest::newRow("sync1_b_a_ Б") << "combo sync1_b_a_cb 1" << 0u << 0x1000u << 0u << 0u;
        // Starting from bus А, the third choice sets 0x800 alone. The bit of bus Б, 0x1000, is not
        // touched by it; anyBusAfterB() covers the case where that bit was already set.
        QTest::newRow("sync1_ach любой") << "combo sync1_b_a_cb 2" << 0u << 0x800u << 0u << 0u;
        // The address sits in bits 3 to 7 of rt_bm_rules: 5 shifted left by 3 is 0x28, and the
        // largest address, 31, gives 0xF8.
        QTest::newRow("sync2_vrta 5") << "vrta 5" << 0u << 0x28u << 0u << 0u;
        QTest::newRow("sync2_vrta 31") << "vrta 31" << 0u << 0xF8u << 0u << 0u;
        // ist2 takes the high half of rt_bm_rules, so 10 becomes 0x000A0000. ist1 below does the
        // same in wg_bc_pt, where 100 is 0x64 and gives 0x00640000.
        QTest::newRow("ist2 10") << "ist2_edt 10" << 0u << 0x000A0000u << 0u << 0u;
        QTest::newRow("ist2 65535") << "ist2_edt 65535" << 0u << 0xFFFF0000u << 0u << 0u;
        QTest::newRow("ist1 100") << "ist1_edt 100" << 0u << 0u << 0u << 0x00640000u;
        // The two mask halves share one register: 61680 is 0xF0F0 and goes to the high half, 4660
        // is 0x1234 and goes to the low half.
        QTest::newRow("bm_mask_th") << "bm_maskth_edt 61680" << 0u << 0u << 0xF0F00000u << 0u;
        QTest::newRow("bm_mask_bh") << "bm_maskbh_edt 4660" << 0u << 0u << 0x00001234u << 0u;
        // Adds up as 0x1 for mc_dis, 0x4 for brtf_dis, 0x100 for the second combo choice, 0x800
        // for any bus, 0x28 for address 5 and 0x000A0000 for the interval 10, which makes
        // 0x000A092D.
        QTest::newRow("worked example") << "tick mc_dis_cb;tick brtf_dis_cb;combo sync1_c_d_cb 1;"
                                           "combo sync1_b_a_cb 2;vrta 5;ist2_edt 10"
                                        << 0u << 0x000A092Du << 0u << 0u;
    }
    void fieldsToBits()
    {
        QFETCH(QString, action);
        QFETCH(uint, comCfg);
        QFETCH(uint, rtBmRules);
        QFETCH(uint, bmMask);
        QFETCH(uint, wgBcPt);
        // com_cfg and wg_bc_pt are read and merged with the fields before they are written. Zeros
        // here mean that every bit found afterwards was put there by the window.
        presetRegister(0, 0);
        presetRegister(8, 0);
        build();
        for (const QString &step : action.split(QLatin1Char(';'))) {
            const QStringList p = step.split(QLatin1Char(' '));
            if (p[0] == QLatin1String("tick")) {
                w<QCheckBox>(qPrintable(p[1]))->click();
            } else if (p[0] == QLatin1String("combo")) {
                w<QComboBox>(qPrintable(p[1]))->setCurrentIndex(p[2].toInt());
            } else if (p[0] == QLatin1String("vrta")) {
                QVERIFY(pickAddress(p[1].toInt()));
            } else if (p[1] != QString()) {
                // Looked up as a plain QObject because the name may belong to either editor class.
                // The class decides which valueEdited signal to emit, and that signal brings the
                // number to the window without typing.
                QObject *edit = dlg->findChild<QObject *>(p[0]);
                if (auto *ie = qobject_cast<IntEdit *>(edit))
                    emit ie->valueEdited(p[1].toLongLong());
                else if (auto *me = qobject_cast<MultiBaseIntEdit *>(edit))
                    emit me->valueEdited(p[1].toLongLong());
                else
                    QFAIL("unknown editor");
            }
        }
        // Nothing reaches the module before Apply.
        QCOMPARE(accessOrder(), QString());
        clickApply();
        // Register 0 is com_cfg, 8 is wg_bc_pt, 12 is rt_bm_rules and 15 is bm_mask. The last two
        // are written without a read, as the window fills them whole, and wg_bc_pt is written
        // last.
        QCOMPARE(accessOrder(), QStringLiteral("R0 R8 W0 W12 W15 W8"));
        QCOMPARE(lastWrite(0), qint64(comCfg));
        QCOMPARE(lastWrite(12), qint64(rtBmRules));
        QCOMPARE(lastWrite(15), qint64(bmMask));
        QCOMPARE(lastWrite(8), qint64(wgBcPt));
    }

    // Bits the window does not own keep what the module holds: the running
    // monitor's and controller's bits 0 and 1, bit 31, the low half of
    // wg_bc_pt.  Both reads come before the first write.
    void keptBits()
    {
        // Bits 31, 7, 1 and 0 are set here. Adding 0x4 for tmta_dis and 0x400 for sync_out_1_ena
        // must give 0x80000487. In wg_bc_pt the high half ABCD gives way to the interval 7 while
        // 1234 stays.
        presetRegister(0, 0x80000083);
        presetRegister(8, 0xABCD1234);
        fx.common().tmta_dis = true; // bit 2 stays set
        build();
        w<QCheckBox>("sync_out_1_ena_cb")->click();
        emit w<IntEdit>("ist1_edt")->valueEdited(7);
        clickApply();
        QCOMPARE(accessOrder(), QStringLiteral("R0 R8 W0 W12 W15 W8"));
        QCOMPARE(lastWrite(0), qint64(0x80000487));
        QCOMPARE(lastWrite(8), qint64(0x00071234));

        // A field switched off clears its bit, and only its bit.
        zorsim::clearJournal();
        // The module now holds 0x80000487 from the first Apply. The second Apply reads that back
        // and drops bit 2, which leaves 0x80000483 with sync_out_1_ena still on.
        w<QCheckBox>("tmta_dis_cb")->click();
        clickApply();
        QCOMPARE(lastWrite(0), qint64(0x80000483));
    }

    void intervalsAndPauses()
    {
        // The low half holds a recognisable 0x55, so the write after Apply shows both that the
        // kept bits survived and that the interval half became 0.
        presetRegister(8, 0x00000055);
        fx.common().ist1 = 300;
        build();
        auto *ist1 = w<IntEdit>("ist1_edt");
        QCOMPARE(ist1->value(), 300);
        ist1->setFocus();
        ist1->selectAll();
        // Typed through the keyboard, unlike the other tests that emit the signal, so the editor's
        // own limits take part. 65536 does not fit the 16-bit half and is stored as 0, which is
        // why the field and the high half are expected to be 0.
        QTest::keyClicks(ist1, QStringLiteral("65536"));
        QCOMPARE(ist1->value(), 65536);
        auto *pqnr = w<QDoubleSpinBox>("min_pqnr_sb");
        pqnr->setValue(2.75);
        auto *tout = w<QSpinBox>("resp_tout_sb");
        tout->setValue(1000);
        clickApply();
        QCOMPARE(fx.common().ist1, 0);
        QCOMPARE(lastWrite(8), qint64(0x00000055));
        // 2.75 microseconds divided by the step of 0.25 is 11.
        QCOMPARE(fx.common().min_pqnr, 11);
        QCOMPARE(fx.common().resp_tout, 1000);
        // A field of 0 is shown as 65536 again; 16 quarter microseconds as 4.0.
        fx.common().min_pqnc = 16;
        // min_pqnc was assigned directly in the live configuration, which the widgets do not
        // follow by themselves. reset() copies the live values into the window again.
        dlg->reset();
        QCOMPARE(ist1->value(), 65536);
        QCOMPARE(pqnr->value(), 2.75);
        QCOMPARE(w<QDoubleSpinBox>("min_pqnc_sb")->value(), 4.0);
        QCOMPARE(pqnr->suffix(), QStringLiteral("мкс"));
        QCOMPARE(pqnr->singleStep(), 0.25);
        QCOMPARE(pqnr->maximum(), 100.0);
        QCOMPARE(tout->maximum(), 1023);
        QCOMPARE(ist1->minValue(), 1);
        QCOMPARE(ist1->maxValue(), 65536);
    }

    void anyBusAfterB()
    {
        // Choosing any bus after Б sets sync1_ach and leaves sync1_b_a_ as it was, hence 0x800
        // plus 0x1000. When the window is filled again, sync1_ach decides and the combo shows the
        // third choice although both flags are set.
        build();
        auto *bus = w<QComboBox>("sync1_b_a_cb");
        bus->setCurrentIndex(1);
        bus->setCurrentIndex(2);
        clickApply();
        QCOMPARE(lastWrite(12), qint64(0x1800));
        QVERIFY(fx.common().sync1_ach);
        QVERIFY(fx.common().sync1_b_a_);
        bus->setCurrentIndex(0);
        dlg->reset();
        QCOMPARE(bus->currentText(), QStringLiteral("любой"));
    }

    // The terminal address editor offers 0..31 only, the terminals the
    // register's five bits name.
    void addressRange()
    {
        build();
        auto *edit = w<Num5BitEdit>("sync2_vrta_edt");
        QCOMPARE(edit->minValue(), 0);
        QCOMPARE(edit->maxValue(), 31);
        // The line edit is read-only, so the pad is the operator's way to enter an address, and
        // the pad offers the cancel button followed by 0 to 31.
        QVERIFY(!edit->editable());
        QVERIFY(edit->findChild<QLineEdit *>()->isReadOnly());
        QVERIFY(pickAddress(31));
        QCOMPARE(padOffered, QStringList{QStringLiteral("Отмена")} + pads_test::numbers(0, 31));
        clickApply();
        QCOMPARE(fx.common().sync2_vrta, 31);
        QCOMPARE(lastWrite(12), qint64(0xF8));

        // An address above 31 in the configuration: the register takes its
        // low five bits, the editor shows that terminal, the field keeps
        // what it holds until the operator picks an address.
        fx.common().sync2_vrta = 40;
        // 40 is 101000 in binary and its low five bits are 01000, so the editor shows 8 and the
        // register gets 8 shifted by 3, which is 0x40. Showing the value must not write 8 back
        // into the field.
        dlg->reset();
        QCOMPARE(edit->value(), 8);
        zorsim::clearJournal();
        dlg->pushToDevice();
        QCOMPARE(fx.common().sync2_vrta, 40);
        QCOMPARE(lastWrite(12), qint64(0x40));
        QVERIFY(pickAddress(3));
        clickApply();
        QCOMPARE(fx.common().sync2_vrta, 3);
        QCOMPARE(lastWrite(12), qint64(0x18));
    }

    // A file holding terminal address 40 for the sync output: loaded and
    // pushed to the module as after opening a file, the register gets 8 and
    // the file keeps its bytes, 40 included.
    void fileAddressAbove31KeepsItsBytes()
    {
        fx.common().sync2_vrta = 40;
        // A second non-default value in the same register, so the expected 0x00070040 shows the
        // interval from the file next to the reduced address.
        fx.common().ist2 = 7;
        DeviceSession &session = DeviceSession::instance();
        session.confFile()->save_as(fx.filePath().toStdString());
        QFile file(fx.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Taken before the load and the push. The comparison at the end is on bytes, so it also
        // notices a save that rewrote 40 as 8.
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(before.contains("<sync2_vrta>40</sync2_vrta>"));

        // Wipes the 40 from memory, so that finding it after load() proves it came from the file.
        fx.common().reset();
        session.confFile()->load(fx.filePath().toStdString());
        QCOMPARE(fx.common().sync2_vrta, 40);
        build();
        dlg->pushToDevice();
        QCOMPARE(w<Num5BitEdit>("sync2_vrta_edt")->value(), 8);
        QCOMPARE(lastWrite(12), qint64(0x00070040));
        QCOMPARE(fx.common().sync2_vrta, 40);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Edits stay in the window until Apply; Reset throws them away; hiding
    // and showing keeps them.
    void workingCopy()
    {
        // These three flags have no widget in the window, and resp_tout is 20 instead of the
        // default 14, so that a Reset to the live values can be told from a return to the
        // defaults.
        fx.common().int_ena = true;
        fx.common().wm_3w_ena = true;
        fx.common().bm_sim = true;
        fx.common().resp_tout = 20;
        build();
        w<QCheckBox>("rcva_dis_cb")->click();
        w<QComboBox>("sync1_c_d_cb")->setCurrentIndex(1);
        w<QSpinBox>("resp_tout_sb")->setValue(30);
        emit w<MultiBaseIntEdit>("bm_maskbh_edt")->valueEdited(0x55);
        QVERIFY(!fx.common().rcva_dis);
        QVERIFY(!fx.common().sync1_c_d_);
        QCOMPARE(fx.common().resp_tout, 20);
        QCOMPARE(fx.common().bm_mask_bh, 0);
        QVERIFY(!fx.common().is_modified());
        QCOMPARE(accessOrder(), QString());

        // Hidden and shown again: the same edits, still marked.
        dlg->close();
        // close() is called on the dialog, yet its sub-window must hide with it, otherwise an
        // empty frame would stay in the MDI area.
        QVERIFY(!dlg->subWindow()->isVisible());
        dlg->subWindow()->show();
        QVERIFY(w<QCheckBox>("rcva_dis_cb")->isChecked());
        QCOMPARE(w<QSpinBox>("resp_tout_sb")->value(), 30);
        QCOMPARE(caption(), kTitleModified);
        QVERIFY(button(QDialogButtonBox::Apply)->isEnabled());

        // Reset: the live values again, and Apply then writes them.
        button(QDialogButtonBox::Reset)->click();
        QVERIFY(!w<QCheckBox>("rcva_dis_cb")->isChecked());
        QCOMPARE(w<QComboBox>("sync1_c_d_cb")->currentIndex(), 0);
        QCOMPARE(w<QSpinBox>("resp_tout_sb")->value(), 20);
        QCOMPARE(w<MultiBaseIntEdit>("bm_maskbh_edt")->value(), 0);
        QCOMPARE(caption(), kTitle);
        QVERIFY(!button(QDialogButtonBox::Apply)->isEnabled());
        QVERIFY(!button(QDialogButtonBox::Reset)->isEnabled());
        QCOMPARE(accessOrder(), QString());

        // The transmitter window changes its fields meanwhile; an edit here
        // and Apply leave them and the fields without a widget alone.
        fx.common().reg_txa_vpp = 400;
        fx.common().reg_txb_rft = 3;
        w<QCheckBox>("rcvb_dis_cb")->click();
        clickApply();
        QVERIFY(fx.common().rcvb_dis);
        QCOMPARE(fx.common().resp_tout, 20);
        QCOMPARE(fx.common().reg_txa_vpp, 400);
        QCOMPARE(fx.common().reg_txb_rft, 3);
        QCOMPARE(fx.common().reg_txb_vpp, 310);
        QVERIFY(fx.common().int_ena);
        QVERIFY(fx.common().wm_3w_ena);
        QVERIFY(fx.common().bm_sim);
        // Only rcvb_dis reaches com_cfg. The 0x10 of rcva_dis was thrown away by Reset, and the
        // flags without a widget add no bits.
        QCOMPARE(lastWrite(0), qint64(0x20));
    }

    // The settings block: every field but the four transmitter fields, checked
    // through the file form of both objects so that no field is missed.
    void copySettingsCopiesEveryFieldButTheTransmitters()
    {
        CommonConfig source;
        qvo::io::DOMArchive in;
        // Every field gets a value other than its default, so a field the copy leaves out shows up
        // as a difference. The transmitter fields and the two masks are hexadecimal in the file
        // form.
        QVERIFY(in.setContent(QStringLiteral(
            "<CommonConfig><tmta_dis>TRUE</tmta_dis><tmtb_dis>TRUE</tmtb_dis><rcva_dis>TRUE</rcva_dis>"
            "<rcvb_dis>TRUE</rcvb_dis><int_ena>TRUE</int_ena><int_type>TRUE</int_type>"
            "<sync_in_1_ena>TRUE</sync_in_1_ena><sync_in_2_ena>TRUE</sync_in_2_ena>"
            "<sync_out_1_ena>TRUE</sync_out_1_ena><sync_out_2_ena>TRUE</sync_out_2_ena>"
            "<rt_brcst_dis>TRUE</rt_brcst_dis><bc_brcst_dis>TRUE</bc_brcst_dis><bm_brcst_dis>TRUE</bm_brcst_dis>"
            "<sync_in_1_intgen>TRUE</sync_in_1_intgen><err_inj_dis>TRUE</err_inj_dis>"
            "<imem_acc_ena>TRUE</imem_acc_ena><wm_pt_dacc_ena>TRUE</wm_pt_dacc_ena>"
            "<wg_pt_dacc_ena>TRUE</wg_pt_dacc_ena><wm_3w_ena>TRUE</wm_3w_ena>"
            "<sync_in_2_intgen>TRUE</sync_in_2_intgen><bm_sim>TRUE</bm_sim><reg_txa_rft>0001</reg_txa_rft>"
            "<reg_txa_vpp>0002</reg_txa_vpp><reg_txb_rft>0003</reg_txb_rft><reg_txb_vpp>0004</reg_txb_vpp>"
            "<mc_dis>TRUE</mc_dis><btmt_dis>TRUE</btmt_dis><brtf_dis>TRUE</brtf_dis><sync2_vrta>7</sync2_vrta>"
            "<sync1_c_d_>TRUE</sync1_c_d_><sync1_err>TRUE</sync1_err><sync1_gapb>TRUE</sync1_gapb>"
            "<sync1_ach>TRUE</sync1_ach><sync1_b_a_>TRUE</sync1_b_a_><ist2>11</ist2><ist1>12</ist1>"
            "<bm_mask_th>ABCD</bm_mask_th><bm_mask_bh>1234</bm_mask_bh><resp_tout>99</resp_tout>"
            "<min_pqnr>33</min_pqnr><min_pqnc>44</min_pqnc></CommonConfig>")));
        in.deserialize(&source);
        // Set on the source to show that the modified flag is not among the things copied.
        source.set_modified(true);
        CommonConfig destination;
        QCOMPARE(&copySettings(destination, source), &destination);
        QVERIFY(!destination.is_modified());

        // Turns an object into a map from tag to text by serializing it, so the comparison covers
        // each field that is written to the file without naming them one by one.
        auto fields = [](CommonConfig &c) {
            qvo::io::DOMArchive out;
            out.serialize(&c);
            QMap<QString, QString> map;
            for (QDomElement e = out.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                map.insert(e.tagName(), e.text());
            return map;
        };
        const QMap<QString, QString> s = fields(source), d = fields(destination);
        // 37 copied fields and the four transmitter fields. A field added to the file form breaks
        // this count, which is the reminder to give it a non-default value in the text above.
        QCOMPARE(d.size(), 41);
        const QStringList transmitters{"reg_txa_rft", "reg_txa_vpp", "reg_txb_rft", "reg_txb_vpp"};
        for (auto it = s.begin(); it != s.end(); ++it) {
            if (transmitters.contains(it.key()))
                QVERIFY2(d[it.key()] != it.value(), qPrintable(it.key()));
            else
                QVERIFY2(d[it.key()] == it.value(), qPrintable(it.key()));
        }
        // The destination keeps its transmitter defaults; 0136 is hexadecimal for 310.
        QCOMPARE(d["reg_txa_rft"], QStringLiteral("0018"));
        QCOMPARE(d["reg_txa_vpp"], QStringLiteral("0136"));
    }

    void applySignalOrder()
    {
        build();
        QStringList events;
        // Owns the connections below. It is declared after the list the lambdas write to, so it is
        // destroyed first and cuts them off while the list still exists.
        QObject context;
        CommonConfig &c = fx.common();
        connect(&c, &CommonConfig::modified_changed, &context,
                [&](bool m) { events << QStringLiteral("modified_changed(%1)").arg(m); });
        connect(&c, &CommonConfig::was_modified, &context, [&] { events << QStringLiteral("was_modified"); });
        connect(&c, &CommonConfig::was_saved, &context, [&] { events << QStringLiteral("was_saved"); });
        w<QCheckBox>("mc_dis_cb")->click();
        QVERIFY(events.isEmpty());
        clickApply();
        // The save clears the flag first; Apply then marks the common
        // settings changed for the role windows.
        QCOMPARE(events, (QStringList{"modified_changed(0)", "modified_changed(1)", "was_modified", "was_saved"}));
        QVERIFY(c.is_modified());
        QFile file(fx.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<mc_dis>TRUE</mc_dis>"));
    }

    void pushToDeviceSavesOnceAndWrites()
    {
        // All ones in both registers make each cleared bit visible. Removing 0x3C, 0x7F00 and
        // 0x20000000 from 0xFFFFFFFF leaves 0xDFFF80C3.
        presetRegister(0, 0xFFFFFFFF);
        presetRegister(8, 0xFFFFFFFF);
        build();
        int saves = 0;
        QObject context;
        // A successful save clears the modified flag, so each change to false counts as one save.
        // Setting the flag on the next line emits true and adds nothing.
        connect(&fx.common(), &CommonConfig::modified_changed, &context, [&](bool m) { saves += m ? 0 : 1; });
        fx.common().set_modified(true);
        dlg->pushToDevice();
        QCOMPARE(saves, 1);
        QVERIFY(!fx.common().is_modified());
        QCOMPARE(accessOrder(), QStringLiteral("R0 R8 W0 W12 W15 W8"));
        // Bits 2..5, 8..14 and 29 cleared; the rest as read.
        QCOMPARE(lastWrite(0), qint64(0xDFFF80C3));
        QCOMPARE(lastWrite(12), qint64(0));
        QCOMPARE(lastWrite(15), qint64(0));
        QCOMPARE(lastWrite(8), qint64(0x0000FFFF));
        QCOMPARE(caption(), kTitle);
        QVERIFY(!button(QDialogButtonBox::Apply)->isEnabled());
    }

    void captionMarks()
    {
        build();
        QSignalSpy titles(dlg.get(), &QWidget::windowTitleChanged);
        w<QDoubleSpinBox>("min_pqnc_sb")->setValue(5.0);
        QCOMPARE(caption(), kTitleModified);
        QCOMPARE(dlg->subWindow()->windowTitle(), kTitleModified);
        QCOMPARE(w<QLabel>("label")->text(), kLabelModified);
        QVERIFY(button(QDialogButtonBox::Apply)->isEnabled());
        QVERIFY(button(QDialogButtonBox::Reset)->isEnabled());
        w<QCheckBox>("tmta_dis_cb")->click();
        w<QCheckBox>("tmta_dis_cb")->click(); // ticked and unticked: still modified
        // Three edits, one change of title: the window marks itself at the first edit and does not
        // compare with the live values afterwards, so undoing an edit by hand leaves the mark on.
        QCOMPARE(titles.count(), 1);
        QCOMPARE(caption(), kTitleModified);
        clickApply();
        QCOMPARE(caption(), kTitle);
        QCOMPARE(w<QLabel>("label")->text(), kLabel);
        QVERIFY(!button(QDialogButtonBox::Apply)->isEnabled());
        QCOMPARE(lastWrite(0), qint64(0)); // the unchanged value
    }

    // A slot called by anything but its widgets, or with an unknown combo
    // index, changes nothing.
    void foreignSenders()
    {
        build();
        // Called directly, a slot has no sender to tell it which field is meant. Both overloads of
        // the edit and spin slots are tried, as each has to make that check itself.
        dlg->checkBoxToggled(true);
        dlg->editBoxEdited(qlonglong(5));
        dlg->editBoxEdited(5);
        dlg->comboIndexChanged(1);
        dlg->spinIndexChanged(3.0);
        dlg->spinIndexChanged(3);
        // Here the sender is a real widget but the index is past its last choice, so the index
        // check is what has to stop the change.
        emit w<QComboBox>("sync1_b_a_cb")->currentIndexChanged(5);
        emit w<QComboBox>("sync1_c_d_cb")->currentIndexChanged(2);
        QCOMPARE(caption(), kTitle);
        QVERIFY(!button(QDialogButtonBox::Apply)->isEnabled());
        // Called as a method because the Apply button is disabled and a click on it would do
        // nothing. The write of 0 and the unchanged timeout show that the working copy stayed
        // clean as well.
        dlg->apply();
        QCOMPARE(lastWrite(12), qint64(0));
        QCOMPARE(fx.common().resp_tout, 14);
    }

    void closeOnlyHides()
    {
        build();
        QList<bool> visibleAtSignal;
        // Stores two entries per signal: the value sent and whether the sub-window was still
        // visible. The expected false, true means that hiding is announced before the sub-window
        // actually disappears.
        connect(dlg.get(), &ComCfgDlg::visibilityChanged, this,
                [&](bool v) { visibleAtSignal << v << dlg->subWindow()->isVisible(); });
        QPointer<ComCfgDlg> alive(dlg.get());
        button(QDialogButtonBox::Close)->click();
        QCOMPARE(visibleAtSignal, (QList<bool>{false, true}));
        QVERIFY(!dlg->subWindow()->isVisible());
        dlg->subWindow()->show();
        dlg->subWindow()->close(); // the sub-window's own close button
        QCOMPARE(visibleAtSignal.size(), 4);
        // Carries out any deletion the closing might have queued. Without this step the QPointer
        // would still be set and the check would pass too early.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        QVERIFY(!dlg->subWindow()->isVisible());
    }

    // The session builds both windows with the installed constructors and
    // deletes them again.
    void installedInTheSession()
    {
        installSettingsWindows();
        DeviceSession &s = DeviceSession::instance();
        s.createCommonWindows(&fx.common());
        QPointer<ComCfgDlg> settings = fx.common().com_cfg_dlg();
        QPointer<TxCfg> transmitters = fx.common().tx_cfg();
        QVERIFY(settings);
        QVERIFY(transmitters);
        // Exactly two, because the dialog of the previous test has been deleted by cleanup(). The
        // order in the area is settings first, transmitters second.
        QCOMPARE(fx.area->subWindowList().size(), 2);
        QCOMPARE(fx.area->subWindowList().at(0)->widget(), settings.data());
        QCOMPARE(fx.area->subWindowList().at(1)->widget(), transmitters.data());
        s.destroyCommonWindows(&fx.common());
        // The pointers are null right after the call, with no event processing in between, so the
        // session has to delete the windows at once and not through deleteLater().
        QVERIFY(!settings);
        QVERIFY(!transmitters);
        QCOMPARE(fx.common().com_cfg_dlg(), nullptr);
        // The factories are shared by the whole program. Emptying them keeps later tests from
        // getting windows built by the session beside their own dialog.
        DeviceSession::commonWindowFactories() = CommonWindowFactories();
    }

    // After Apply with sync_2_out enabled for terminal 5, a command word for
    // terminal 5 raises a pulse there; one for terminal 6 does not.
    void syncOutputFollowsApply()
    {
        zorsim::bus::BusEngine *bus = zorsim::bus::busOf(*zorsim::module(kResource));
        QVERIFY(bus);
        build();
        w<QCheckBox>("sync_out_2_ena_cb")->click();
        QVERIFY(pickAddress(5));
        clickApply();
        QCOMPARE(lastWrite(0), qint64(0x800));
        QCOMPARE(lastWrite(12), qint64(0x28));

        bus->setLogEnabled(true);
        // The returned pulses are dropped on purpose, so that the log starts empty before the two
        // words are sent.
        bus->takeSyncLog();
        const std::uint64_t t0 = bus->now() + 400;
        zorsim::bus::RawWord word;
        word.commandSync = true;
        word.start = t0;
        // The terminal address is in the top five bits: 6 shifted left by 11 is 0x3000, subaddress
        // 1 adds 0x20 and the word count adds 1. Terminal 5 gives 0x2821 in the same way. The
        // foreign word goes first, so a wrong pulse for it would come before the expected one.
        word.value = 0x3021; // terminal 6, receive, subaddress 1, one word
        bus->putWord(word);
        word.start = t0 + 400;
        word.value = 0x2821; // terminal 5
        bus->putWord(word);
        std::vector<std::uint16_t> out2;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Runs again on each poll. takeSyncLog() hands over the pulses gathered since the
                // last call, so they are collected in out2, which lives outside the lambda.
                for (const zorsim::bus::SyncPulse &p : bus->takeSyncLog())
                    if (p.line == zorsim::bus::SyncLine::Out2)
                        out2.push_back(p.value);
                return !out2.empty();
            }(),
            60000);
        bus->setLogEnabled(false);
        QCOMPARE(out2, std::vector<std::uint16_t>{0x2821});
    }

    // A failed read of com_cfg or wg_bc_pt: that register is not written
    // (its kept bits are unknown); the others are; one box names it.
    void failedReadSkipsItsWrite_data()
    {
        // A register n has its low half at byte offset 2n and its high half at 2n + 32, so 16 is
        // the low half of register 8 and 32 the high half of register 0.
        QTest::addColumn<uint>("offset");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("reg");
        QTest::newRow("com_cfg low half") << 0u << "R0! R8 W12 W15 W8"
                                          << "com_cfg";
        // R0 has no exclamation mark although the read failed: accessOrder() takes its status from
        // the low half, which was read well. The missing W0 is what shows the failure.
        QTest::newRow("com_cfg high half") << 32u << "R0 R8 W12 W15 W8"
                                           << "com_cfg";
        QTest::newRow("wg_bc_pt") << 16u << "R0 R8! W0 W12 W15"
                                  << "wg_bc_pt";
    }
    void failedReadSkipsItsWrite()
    {
        QFETCH(uint, offset);
        QFETCH(QString, order);
        QFETCH(QString, reg);
        presetRegister(0, 0x80000083);
        presetRegister(8, 0x12345678);
        build();
        w<QCheckBox>("tmta_dis_cb")->click();
        emit w<IntEdit>("ist1_edt")->valueEdited(9);
        // Set after the presets and after build(), and limited to reads, so that nothing but the
        // reads made by Apply can meet it.
        zorsim::failOffset(offset, kFault, zorsim::Access::Read);
        ModalAnswerer answerer;
        // Prepared before the click, since the box is modal and needs someone to press its button.
        answerer.answerNext(QMessageBox::Ok);
        clickApply();
        QCOMPARE(accessOrder(), order);
        QTRY_COMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Отказ"));
        QCOMPARE(answerer.records().at(0).text, failureLine(qPrintable(reg), kFault));
        QVERIFY(answerer.records().at(0).text.contains(QStringLiteral("BFFF0000")));
        // Must precede the reads below, which go through the same offsets and would fail as well.
        zorsim::clearFaults();
        std::uint32_t comCfg = 0, wgBcPt = 0;
        QCOMPARE(karzor_reg_read(currentDriverSession(), 0, &comCfg), ViStatus(0));
        QCOMPARE(karzor_reg_read(currentDriverSession(), 8, &wgBcPt), ViStatus(0));
        // The skipped register keeps its preset exactly; the other one has its field merged in, as
        // bit 2 on top of 0x83 or as 9 above the kept 5678.
        QCOMPARE(comCfg, reg == "com_cfg" ? 0x80000083u : 0x80000087u);
        QCOMPARE(wgBcPt, reg == "wg_bc_pt" ? 0x12345678u : 0x00095678u);
        // The configuration holds the values all the same.
        QVERIFY(fx.common().tmta_dis);
        QCOMPARE(fx.common().ist1, 9);
    }

    // Writes that fail are named in one box after the store, a line each.
    void failedWritesInOneBox()
    {
        build();
        // The faults are set in the reverse of the writing order and with different statuses. The
        // expected box lists rt_bm_rules first, so the lines follow the writes and each carries
        // its own status.
        zorsim::failOffset(2 * 15 + 32, kFault, zorsim::Access::Write);  // bm_mask, high half
        zorsim::failOffset(2 * 12, VI_ERROR_TMO, zorsim::Access::Write); // rt_bm_rules, low half
        ModalAnswerer answerer;
        answerer.answerNext(QMessageBox::Ok);
        w<QCheckBox>("mc_dis_cb")->click();
        clickApply();
        // A failed write does not stop the sequence: wg_bc_pt comes after both failures and is
        // still written.
        QCOMPARE(writtenRegisters(), (std::vector<unsigned>{0, 8}));
        QTRY_COMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).text,
                 failureLine("rt_bm_rules", VI_ERROR_TMO) + "\n" + failureLine("bm_mask", kFault));
        QCOMPARE(answerer.records().at(0).icon, QMessageBox::Critical);
    }

    // A save that fails is reported with the file layer's text; the
    // registers are written all the same, and the settings stay modified.
    void failedSaveReported()
    {
        build();
        // Done after build() so that only the save made by Apply meets the missing folder. It
        // needs no mending here, as start() makes a new folder for the next test.
        fx.breakSaving();
        ModalAnswerer answerer;
        answerer.answerNext(QMessageBox::Ok);
        w<QCheckBox>("err_inj_dis_cb")->click();
        clickApply();
        QCOMPARE(writtenRegisters(), (std::vector<unsigned>{0, 12, 15, 8}));
        QCOMPARE(lastWrite(0), qint64(0x4000));
        QTRY_COMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Ошибка"));
        QVERIFY2(answerer.records().at(0).text.contains(fx.filePath()), qPrintable(answerer.records().at(0).text));
        QVERIFY(fx.common().is_modified());
        QVERIFY(fx.common().err_inj_dis);
        // The failed save must raise one box and no second one, which would count as unexpected
        // here.
        QCOMPARE(answerer.unexpected(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestComCfg)
#include "test_comcfg.moc"
