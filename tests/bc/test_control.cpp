// The bus controller's control object as the equipment sees it: the role's
// factory, its two interfaces, its flags and signals.
#include "bc_rig.h"
#include "bc_role.h"
#include "bccontrol.h"
#include "bcwords.h"
#include "devicesession.h"
#include "modal_answerer.h"

#include <QSignalSpy>
#include <QtTest>

using namespace bctest;

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

// The tests build a BcControl on the equipment of the shared configuration and check what its
// callers can observe: casts, flags, emitted signals and message boxes. QTest runs init and
// cleanup around every slot and every data row, so the rig is open when a test begins and a frame
// set by one test is gone before the next.
class TestControl : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(rig.open());
        resetConfig();
    }
    void cleanup()
    {
        resetConfig();
        rig.close();
    }

    void factoryMakesTheControlOfTheEquipment()
    {
        zor::core::ISDEquip *equip = currentConfig()->bc.equip();
        installBcRole();
        const zor::core::RoleFactories f = BcEquip::factories();
        // f is a copy, so the table can be emptied here and the calls below still work. The table
        // is static; left filled, it would carry this role into later tests.
        BcEquip::factories() = zor::core::RoleFactories();
        zor::core::IHControl *asControl = f.create_control(equip);
        auto *control = dynamic_cast<BcControl *>(asControl);
        QVERIFY(control != nullptr);
        QCOMPARE(static_cast<QObject *>(asControl), static_cast<QObject *>(control));
        QVERIFY(!asControl->is_loaded());
        QVERIFY(!asControl->is_running());
        // Without a parent no QObject tree deletes the control, so destroy_control has to.
        QVERIFY(asControl->parent() == nullptr);

        // The status panels hold an IHControl and ask for the second interface.
        auto *bc = qobject_cast<zor::core::IBCControl *>(asControl);
        QVERIFY(bc != nullptr);
        QVERIFY(!bc->waiting_for_start());
        QVERIFY(asControl->qt_metacast("zor::core::IBCControl") != nullptr);
        f.destroy_control(asControl);
        f.destroy_control(nullptr);

        // The named factory the role installs.
        BcControl *named = createBcControl(equip);
        QVERIFY(named != nullptr);
        zor::core::IHControl *namedAsControl = asHControl(named);
        QCOMPARE(static_cast<QObject *>(namedAsControl), static_cast<QObject *>(named));
        QVERIFY(!namedAsControl->is_loaded());
        QVERIFY(!namedAsControl->is_running());
        destroyBcControl(named);
        destroyBcControl(nullptr);
    }

    void loadSignalsAndAnEditUnloads()
    {
        zor::test::ModalAnswerer answerer;
        BcControl control(currentConfig()->bc.equip());
        QSignalSpy loaded(&control, &zor::core::IHControl::loaded_changed);
        QSignalSpy changed(&control, &zor::core::IHControl::changed);
        setFrame({{1, false, {cw(false, command(1, false, 1, 1))}, {dw(false, 1)}}});
        control.load();
        QVERIFY(control.is_loaded());
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        // One load gives exactly one loaded_changed(true) and one changed; a repeated emission
        // fails here.
        QCOMPARE(changed.size(), 1);

        // As the equipment connects them: an edited configuration is no
        // longer what the module holds.
        QObject::connect(&currentConfig()->bc, &zor::core::IConfig::was_modified, &control,
                         &zor::core::IHControl::set_config_modified);
        currentConfig()->bc.set_modified(true);
        QVERIFY(!control.is_loaded());
        QCOMPARE(answerer.records().size(), 0);
    }

    void loadWithoutAnOpenModuleFails()
    {
        // Undoes the open of init, so load meets a closed module; cleanup then closes the rig a
        // second time.
        rig.close();
        zor::test::ModalAnswerer answerer;
        // The answer is queued before load, because the box is modal and load cannot return until
        // it is closed.
        answerer.answerNext(QMessageBox::Ok);
        BcControl control(currentConfig()->bc.equip());
        setFrame({{1, false, {cw(false, command(1, false, 1, 1))}, {dw(false, 1)}}});
        control.load();
        QVERIFY(!control.is_loaded());
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().at(0).text, QStringLiteral("Ошибка libzor"));
        QCOMPARE(answerer.records().at(0).title, QStringLiteral("Отказ"));
    }

    void itemFactories_data()
    {
        QTest::addColumn<quint32>("wg");
        QTest::addColumn<quint32>("coda");
        QTest::addColumn<quint32>("expectedWg");
        QTest::addColumn<quint32>("expectedCoda");
        // 0x10C22 is bit 16, the mark of a command word, over 0x0C22: terminal 1 in bits 15..11,
        // transmit in bit 10, subaddress 1 in bits 9..5, count 2 in bits 4..0. In the other word
        // bit 1 is bus B and bit 5 counting from the start, hence 0x23 here and 0x21 on bus A.
        zor::device::wgword w = make_command_item(1, true, 1, 2, true, false);
        QTest::newRow("transmit command on B from the start") << w.wg_pw << w.co_da << 0x23u << 0x10C22u;
        w = make_command_item(31, false, 31, 0, false, true);
        QTest::newRow("broadcast mode command on A from the end") << w.wg_pw << w.co_da << 0x01u << 0x1FBE0u;
        // Each number keeps its low five bits: 40 becomes 8 and 33 becomes 1, so 0x4000 | 0x20 | 8
        // = 0x4028.
        w = make_command_item(40, false, 33, 40, false, false);
        QTest::newRow("fields cut to their bits") << w.wg_pw << w.co_da << 0x21u << 0x14028u;
        w = make_data_item(0xBEEF, false, false);
        QTest::newRow("data word on A") << w.wg_pw << w.co_da << 0x21u << 0xBEEFu;
        w = make_data_item(0x0001, true, true);
        QTest::newRow("data word on B from the end") << w.wg_pw << w.co_da << 0x03u << 0x0001u;
    }
    void itemFactories()
    {
        QFETCH(quint32, wg);
        QFETCH(quint32, coda);
        QFETCH(quint32, expectedWg);
        QFETCH(quint32, expectedCoda);
        // The factories already ran in the data slot; only their results are compared here.
        QCOMPARE(wg, expectedWg);
        QCOMPARE(coda, expectedCoda);
    }

private:
    ModuleRig rig;
};

QTEST_MAIN(TestControl)
#include "test_control.moc"
