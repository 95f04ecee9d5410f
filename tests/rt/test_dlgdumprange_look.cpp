// Renders the dump-range dialog in both states (the current terminal only,
// and a range) into renders/ in the test folder for a look by eye, and checks
// that no text of either is cut off.
#include "dlgdumprange.h"
#include "look_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using zor::test::clippedTexts;
using zor::test::saveRender;

class TestDlgDumpRangeLook : public QObject
{
    Q_OBJECT

private slots:
    void currentTerminalOnly();
    void range();
};

void TestDlgDumpRangeLook::currentTerminalOnly()
{
    DlgDumpRange dialog(nullptr, 0x480000, 0x4FFFFF);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(353, 130));
    QVERIFY(saveRender(&dialog, QStringLiteral("rt_dlgdumprange_current")));
    QCOMPARE(clippedTexts(&dialog), QStringList());
    // The check box sits at the top, the buttons at the bottom.
    QVERIFY(dialog.findChild<QCheckBox *>()->geometry().top() < dialog.height() / 3);
}

void TestDlgDumpRangeLook::range()
{
    DlgDumpRange dialog(nullptr, 0x480000, 0x4FFFFF);
    dialog.show();
    dialog.findChild<QCheckBox *>()->setChecked(false);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The rows need more room than the form's first size; the dialog grows
    // to hold them.
    QVERIFY(dialog.width() >= 353);
    QVERIFY(dialog.height() >= 130);
    QVERIFY(saveRender(&dialog, QStringLiteral("rt_dlgdumprange_range")));
    QCOMPARE(clippedTexts(&dialog), QStringList());
}

QTEST_MAIN(TestDlgDumpRangeLook)
#include "test_dlgdumprange_look.moc"
