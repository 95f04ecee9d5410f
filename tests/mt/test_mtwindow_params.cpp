// The bus monitor window's three timing parameters in the main window on the
// simulated module: what the boxes and editors show, what the configuration
// holds and when it is marked modified, for typed values, clicked boxes and
// changes of the common settings; the group-start box; and the values as
// the next recording's info block carries them.
#include "mt_window_rig.h"

#include "config.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "mtcontrol.h"
#include "mtwindow.h"
#include "panelforms.h"
#include "tracefile.h"
#include "tracerecords.h"
#include "ui_mtwindow.h"

#include <QtTest>

using namespace mtwindowtest;
using zor::device::CommonConfig;
using zor::device::MtConfig;

namespace {

// What is done to the window or the common settings after it was built.
enum class Step {
    Nothing,
    TypeCw,           // types the text into the command-word pause
    CheckCw,          // clicks the command-word pause's box on
    CheckThenClearCw, // clicks it on, then off again
    CommonPqnr,       // the common min_pqnr becomes the value, marked modified
    CommonPqnc,       // the common min_pqnc becomes the value, marked modified
    CommonMcDis,      // mc_dis toggled, marked modified
    CommonBrcstDis,   // bm_brcst_dis toggled, marked modified
    PqnrThenMcDis,    // min_pqnr changed (box clear), then mc_dis toggled
};

struct Case
{
    const char *name;
    // Before the window is built.
    bool cwCommon;
    quint32 ownCw;
    bool swCommon;
    quint32 ownSw;
    quint16 pqnc;
    quint16 pqnr;
    // What is done.
    Step step;
    const char *typed;
    quint16 value;
    // What follows: the boxes, the editors' state and value, the fields,
    // the modified flag.
    bool cwChecked;
    bool cwEnabled;
    double cwShown;
    quint32 cwField;
    bool swChecked;
    bool swEnabled;
    double swShown;
    quint32 swField;
    bool modified;
};

// Expected values worked out by hand: µs = ticks / 4; a typed value in µs
// is stored as ticks truncated (10.3 µs = 41.2 ticks → 41).
const Case kCases[] = {
    {"built, own values", false, 20, false, 24, 16, 16, Step::Nothing, "", 0, //
     false, true, 5.0, 20, false, true, 6.0, 24, false},
    {"built, common values", true, 20, true, 24, 60, 44, Step::Nothing, "", 0, //
     true, false, 15.0, 60, true, false, 11.0, 44, false},
    {"10.3 typed", false, 20, true, 16, 16, 16, Step::TypeCw, "10.3", 0, //
     false, true, 10.3, 41, true, false, 4.0, 16, true},
    {"box checked", false, 20, true, 16, 60, 16, Step::CheckCw, "", 0, //
     true, false, 15.0, 60, true, false, 4.0, 16, true},
    {"box checked and cleared", false, 20, true, 16, 60, 16, Step::CheckThenClearCw, "", 0, //
     false, true, 15.0, 60, true, false, 4.0, 16, true},
    {"min_pqnr, box clear", true, 16, false, 24, 16, 16, Step::CommonPqnr, "", 40, //
     true, false, 4.0, 16, false, true, 6.0, 24, false},
    {"min_pqnr, box checked", true, 16, true, 24, 16, 16, Step::CommonPqnr, "", 40, //
     true, false, 4.0, 16, true, false, 10.0, 40, true},
    {"min_pqnc, box clear", false, 20, true, 16, 16, 16, Step::CommonPqnc, "", 40, //
     false, true, 5.0, 20, true, false, 4.0, 16, false},
    {"mc_dis", false, 20, false, 24, 16, 16, Step::CommonMcDis, "", 0, //
     false, true, 5.0, 20, false, true, 6.0, 24, true},
    {"bm_brcst_dis", false, 20, false, 24, 16, 16, Step::CommonBrcstDis, "", 0, //
     false, true, 5.0, 20, false, true, 6.0, 24, true},
    {"min_pqnr, then mc_dis", true, 16, false, 24, 16, 16, Step::PqnrThenMcDis, "", 40, //
     true, false, 4.0, 16, false, true, 6.0, 24, true},
    {"common 500 ticks", true, 16, true, 16, 16, 16, Step::CommonPqnc, "", 500, //
     true, false, 100.0, 500, true, false, 4.0, 16, true},
};

// As the operator types it over the editor's value (the suffix stays).
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->selectAll();
    QString local = text;
    local.replace(QLatin1Char('.'), QLocale().decimalPoint());
    QTest::keyClicks(box, local);
}

} // namespace

class TestMtWindowParams : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("VELNORA"));
        QVERIFY(rig.open());
    }
    void cleanup() { rig.close(); }

    void table_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(sizeof kCases / sizeof kCases[0]); ++i)
            QTest::newRow(kCases[i].name) << i;
    }
    void table()
    {
        QFETCH(int, row);
        const Case &c = kCases[row];
        MtConfig &mt = currentConfig()->mt;
        CommonConfig &common = currentConfig()->common;
        mt.min_pause_cw_common = c.cwCommon;
        mt.min_pause_cw = c.ownCw;
        mt.min_pause_sw_common = c.swCommon;
        mt.min_pause_sw = c.ownSw;
        common.min_pqnc = c.pqnc;
        common.min_pqnr = c.pqnr;
        mt.set_modified(false);
        rig.build();
        QVERIFY2(!mt.is_modified(), "building marked the configuration");
        const Ui_MtWindow &ui = *rig.mtWindow()->form();

        switch (c.step) {
        case Step::Nothing:
            break;
        case Step::TypeCw:
            typeInto(ui.minPauseCw, QString::fromLatin1(c.typed));
            break;
        case Step::CheckCw:
            ui.minPauseCw_cb->click();
            break;
        case Step::CheckThenClearCw:
            ui.minPauseCw_cb->click();
            ui.minPauseCw_cb->click();
            break;
        case Step::CommonPqnr:
            common.min_pqnr = c.value;
            common.set_modified(true);
            break;
        case Step::CommonPqnc:
            common.min_pqnc = c.value;
            common.set_modified(true);
            break;
        case Step::CommonMcDis:
            common.mc_dis = !common.mc_dis;
            common.set_modified(true);
            break;
        case Step::CommonBrcstDis:
            common.bm_brcst_dis = !common.bm_brcst_dis;
            common.set_modified(true);
            break;
        case Step::PqnrThenMcDis:
            common.min_pqnr = c.value;
            common.set_modified(true);
            QVERIFY(!mt.is_modified());
            common.mc_dis = !common.mc_dis;
            common.set_modified(true);
            break;
        }

        QCOMPARE(ui.minPauseCw_cb->isChecked(), c.cwChecked);
        QCOMPARE(ui.minPauseCw->isEnabled(), c.cwEnabled);
        QCOMPARE(ui.minPauseCw->value(), c.cwShown);
        QCOMPARE(mt.min_pause_cw, c.cwField);
        QCOMPARE(mt.min_pause_cw_common, c.cwChecked);
        QCOMPARE(ui.minPauseSw_cb->isChecked(), c.swChecked);
        QCOMPARE(ui.minPauseSw->isEnabled(), c.swEnabled);
        QCOMPARE(ui.minPauseSw->value(), c.swShown);
        QCOMPARE(mt.min_pause_sw, c.swField);
        QCOMPARE(mt.is_modified(), c.modified);
        // A modified configuration is no longer loaded.
        if (c.modified)
            QVERIFY(!rig.mtControl()->is_loaded());
    }

    // The timeout in whole µs, with its own box.
    void timeout()
    {
        MtConfig &mt = currentConfig()->mt;
        currentConfig()->common.resp_tout = 30;
        mt.response_timeout_common = true;
        mt.response_timeout = 14;
        rig.build();
        const Ui_MtWindow &ui = *rig.mtWindow()->form();
        QVERIFY(ui.timeout_cb->isChecked());
        QVERIFY(!ui.timeout->isEnabled());
        QCOMPARE(ui.timeout->value(), 30);
        QCOMPARE(mt.response_timeout, quint16(30));
        QVERIFY(!mt.is_modified());

        ui.timeout_cb->click();
        QVERIFY(ui.timeout->isEnabled());
        QVERIFY(mt.is_modified());
        mt.set_modified(false);
        typeInto(ui.timeout, QStringLiteral("57"));
        QCOMPARE(mt.response_timeout, quint16(57));
        QVERIFY(mt.is_modified());
        QCOMPARE(ui.timeout->suffix(), QStringLiteral("мкс"));
    }

    // The group-start box of the top strip.
    void groupStart()
    {
        MtConfig &mt = currentConfig()->mt;
        mt.common_start = false;
        rig.build();
        const Ui_TopPanel &top = *rig.mtWindow()->topForm();
        QVERIFY(!top.comstart_cb->isChecked());
        QVERIFY(!mt.is_modified());
        top.comstart_cb->click();
        QVERIFY(mt.common_start);
        QVERIFY(mt.is_modified());
        top.comstart_cb->click();
        QVERIFY(!mt.common_start);
    }

    // The next start writes the values in force into the recording.
    void valuesReachTheInfoBlock()
    {
        MtConfig &mt = currentConfig()->mt;
        CommonConfig &common = currentConfig()->common;
        mt.min_pause_cw_common = false;
        mt.min_pause_cw = 20;
        mt.min_pause_sw_common = true;
        mt.response_timeout_common = false;
        mt.response_timeout = 14;
        rig.build();
        const Ui_MtWindow &ui = *rig.mtWindow()->form();
        typeInto(ui.minPauseCw, QStringLiteral("10.3"));
        common.min_pqnr = 40;
        common.mc_dis = true;
        common.set_modified(true);
        typeInto(ui.timeout, QStringLiteral("25"));

        MtControl *control = rig.mtControl();
        control->start();
        QVERIFY(control->is_running());
        TraceInfo info;
        QVERIFY(control->traceFile()->readInfo(info));
        control->stop();
        QCOMPARE(info.min_pause_cw, quint32(41));
        QCOMPARE(info.min_pause_sw, quint32(40));
        QCOMPARE(info.response_timeout, quint32(25));
        QCOMPARE(info.mc_dis, quint8(1));
        QCOMPARE(info.bm_brcst_dis, quint8(0));
    }

private:
    MainRig rig;
};

QTEST_MAIN(TestMtWindowParams)
#include "test_mtwindow_params.moc"
