// Renders the dump-range dialog in both states (the current terminal only,
// and a range) into renders/ in the test folder for a look by eye, and checks
// that no text of either is cut off.
#include "dlgdumprange.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

bool save(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("renders"));
    const QImage shot = w->grab().toImage();
    return !shot.isNull() && shot.save(QStringLiteral("renders/") + name + QStringLiteral(".png"));
}

QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root) && l->width() < l->fontMetrics().horizontalAdvance(l->text()))
            clipped << l->text();
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (!b->text().isEmpty() && b->isVisibleTo(root)
            && b->width() < b->fontMetrics().horizontalAdvance(b->text()) + 2)
            clipped << b->text();
    for (QComboBox *c : root->findChildren<QComboBox *>())
        if (c->isVisibleTo(root) && c->width() < c->fontMetrics().horizontalAdvance(c->currentText()) + 20)
            clipped << c->currentText();
    for (QLineEdit *e : root->findChildren<QLineEdit *>())
        if (e->isVisibleTo(root) && e->width() < e->fontMetrics().horizontalAdvance(e->text()) + 4)
            clipped << e->text();
    return clipped;
}

} // namespace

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
    QVERIFY(save(&dialog, QStringLiteral("rt_dlgdumprange_current")));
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
    QVERIFY(save(&dialog, QStringLiteral("rt_dlgdumprange_range")));
    QCOMPARE(clippedTexts(&dialog), QStringList());
}

QTEST_MAIN(TestDlgDumpRangeLook)
#include "test_dlgdumprange_look.moc"
