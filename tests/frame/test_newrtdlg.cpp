// The dialog that asks for a new remote terminal's address: its form, its
// range by the common configuration's broadcast flag (read once, when it is
// built), its results, and a second run that keeps the operator's choice.
#include "Num5BitEdit.h"
#include "devicesession.h"
#include "modal_answerer.h"
#include "newrtdlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using zor::gui::NewRtDlg;
using zor::test::ModalAnswerer;

namespace {

Num5BitEdit *numEditOf(QWidget *dialog)
{
    return dialog->findChild<Num5BitEdit *>(QStringLiteral("numEdit"));
}

// Types the address into the editor as the operator does, then presses a
// button of the dialog.
std::function<void(QWidget *)> choose(const QString &typed, QDialogButtonBox::StandardButton button)
{
    return [typed, button](QWidget *dialog) {
        if (!typed.isEmpty()) {
            auto *line = numEditOf(dialog)->findChild<QLineEdit *>();
            line->selectAll();
            QTest::keyClicks(line, typed);
        }
        dialog->findChild<QDialogButtonBox *>()->button(button)->click();
    };
}

} // namespace

class TestNewRtDlg : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { currentConfig()->common.rt_brcst_dis = false; }

    void form()
    {
        NewRtDlg dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("NewRtDlg"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(dialog.size(), QSize(257, 74));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("Выберите адрес ОУ"));
        Num5BitEdit *edit = numEditOf(&dialog);
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->toolTip(), QStringLiteral("5-bit number editor"));
        QCOMPARE(edit->whatsThis(), QStringLiteral("5-bit number editor"));
        QCOMPARE(edit->value(), 0);
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QCOMPARE(box->orientation(), Qt::Vertical);
        QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    }

    void rangeFollowsTheBroadcastFlag_data()
    {
        QTest::addColumn<bool>("broadcastDisabled");
        QTest::addColumn<int>("maximum");
        QTest::newRow("broadcast on: 31 is the broadcast address") << false << 30;
        QTest::newRow("broadcast off: 31 is a terminal") << true << 31;
    }
    void rangeFollowsTheBroadcastFlag()
    {
        QFETCH(bool, broadcastDisabled);
        QFETCH(int, maximum);
        currentConfig()->common.rt_brcst_dis = broadcastDisabled;
        NewRtDlg dialog;
        QCOMPARE(numEditOf(&dialog)->minValue(), 0);
        QCOMPARE(numEditOf(&dialog)->maxValue(), maximum);
        // Read once: a later change leaves the open dialog alone.
        currentConfig()->common.rt_brcst_dis = !broadcastDisabled;
        QCOMPARE(numEditOf(&dialog)->maxValue(), maximum);
    }

    void acceptedGivesTheAddress()
    {
        NewRtDlg dialog;
        ModalAnswerer answerer;
        answerer.answerNextWith(choose(QStringLiteral("17"), QDialogButtonBox::Ok));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(dialog.value(), 17);
    }

    void cancelledIsRejected()
    {
        NewRtDlg dialog;
        ModalAnswerer answerer;
        answerer.answerNextWith(choose(QStringLiteral("9"), QDialogButtonBox::Cancel));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(answerer.unexpected(), 0);
    }

    void closingTheWindowIsRejected()
    {
        NewRtDlg dialog;
        ModalAnswerer answerer;
        answerer.answerNextWith([](QWidget *w) { w->close(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    // The caller refused the address and runs the same dialog again: the
    // operator's last choice is still there.
    void aSecondRunKeepsTheLastChoice()
    {
        NewRtDlg dialog;
        ModalAnswerer answerer;
        int shownOnSecondRun = -1;
        answerer.answerNextWith(choose(QStringLiteral("23"), QDialogButtonBox::Ok));
        answerer.answerNextWith([&](QWidget *w) {
            shownOnSecondRun = numEditOf(w)->value();
            choose(QString(), QDialogButtonBox::Ok)(w);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.value(), 23);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(shownOnSecondRun, 23);
        QCOMPARE(dialog.value(), 23);
        QCOMPARE(answerer.unexpected(), 0);
        // A dialog built anew starts at 0.
        NewRtDlg fresh;
        QCOMPARE(fresh.value(), 0);
    }
};

QTEST_MAIN(TestNewRtDlg)
#include "test_newrtdlg.moc"
