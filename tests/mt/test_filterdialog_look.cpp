// What a person sees of the condition panel and the search-and-filter
// dialog at the usual desktop font: renders under renders/ for a look by
// eye (the panel with a mixed condition, the filter dialog enabled and
// disabled, the search dialog, the open "Код КУ" menu), and checks that no
// text is cut off, that all 96 number buttons show whole and that the panel
// leaves the title and check of "Параметры КС" free.
#include "conditionpanel.h"
#include "filter_dialog_support.h"
#include "look_check.h"
#include "pads_test_support.h"
#include "searchandfilterdialog.h"

#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace filter_dialog_test;

namespace {

MtFilter mixedFilter(bool enabled)
{
    MtFilter f;
    f.enable_filter = enabled;
    f.errors_only = true;
    f.check_channel = true;
    f.chB = false;
    f.check_format = true;
    f.accept_formats[0] = f.accept_formats[3] = f.accept_formats[8] = false;
    f.check_command_word = true;
    CommandWordFilter &c = f.command_word_filter[0];
    for (int n = 0; n < 32; ++n) {
        c.rt[n] = n == 5 || n == 17 || n == 31;
        c.sa[n] = n >= 1 && n <= 30;
        c.wc[n] = n % 4 == 0;
    }
    c.tx[1] = false;
    f.check_status_bits = true;
    f.status_bits = 0x0401;
    f.additional = 12;
    return f;
}

// Buttons of the condition panel (the 96 number buttons and the all/none
// buttons) cut by a parent or smaller than they ask to be.
QStringList squeezedButtons(QWidget *root)
{
    QStringList broken;
    auto *panel = qobject_cast<ConditionPanel *>(root);
    if (!panel)
        panel = root->findChild<ConditionPanel *>();
    const QList<QPushButton *> buttons = panel->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        QRect r = b->rect();
        bool cut = false;
        for (QWidget *w = b; w != root; w = w->parentWidget()) {
            r.translate(w->pos());
            cut = cut || !w->parentWidget()->rect().contains(r);
        }
        if (!b->isVisible() || cut || b->width() < b->sizeHint().width() || b->height() < b->sizeHint().height())
            broken << QStringLiteral("%1 in %2").arg(b->text(), b->parentWidget()->objectName());
    }
    return broken;
}

// Widgets of the panel drawn over the title or the check of the group box
// that holds it.
QStringList coveringTheTitle(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box)
                        | box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
    QStringList covering;
    auto *panel = box->findChild<ConditionPanel *>();
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        // The panel's plain container widgets draw nothing of their own.
        if (!w->isVisible() || w->metaObject() == &QWidget::staticMetaObject)
            continue;
        const QRect r(w->mapTo(box, QPoint(0, 0)), w->size());
        if (r.intersects(title))
            covering << w->objectName();
    }
    return covering;
}

} // namespace

class TestFilterDialogLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        pads_test::quietPlatformWarnings();
        // The offscreen platform's default font is larger than a desktop's.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }

    void panel()
    {
        ConditionPanel panel;
        panel.setFilter(mixedFilter(true).command_word_filter[0]);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(zor::test::saveRender(&panel, QStringLiteral("conditionpanel_mixed"), true));
        QCOMPARE(zor::test::clippedTexts(&panel).join(QLatin1Char(' ')), QString());
        QCOMPARE(squeezedButtons(&panel).join(QLatin1Char(',')), QString());
        QCOMPARE(panel.findChildren<SelNumBtn *>().size(), 96);
    }

    void dialogs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("name");
        QTest::newRow("filter, enabled") << 1 << true << "filterdialog_enabled";
        QTest::newRow("filter, disabled") << 1 << false << "filterdialog_disabled";
        QTest::newRow("search") << 0 << false << "searchdialog";
    }
    void dialogs()
    {
        QFETCH(int, mode);
        QFETCH(bool, enabled);
        QFETCH(QString, name);
        SearchAndFilterDialog dialog;
        dialog.setMode(SearchAndFilterDialog::Mode(mode));
        dialog.setFilter(mixedFilter(enabled));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        qInfo("%s: %dx%d, layout minimum %dx%d", qPrintable(name), dialog.width(), dialog.height(),
              dialog.layout()->totalMinimumSize().width(), dialog.layout()->totalMinimumSize().height());
        QVERIFY(zor::test::saveRender(&dialog, name, true));
        QCOMPARE(zor::test::clippedTexts(&dialog).join(QLatin1Char(' ')), QString());
        QCOMPARE(squeezedButtons(&dialog).join(QLatin1Char(',')), QString());
        auto *box = dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxCW"));
        QCOMPARE(coveringTheTitle(box).join(QLatin1Char(' ')), QString());
        // The panel lies wholly inside its group box.
        auto *panel = box->findChild<ConditionPanel *>();
        QVERIFY(box->rect().contains(panel->geometry()));
    }

    void modeCodeMenu()
    {
        ConditionPanel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        bool saved = false, timedOut = false;
        QStringList clipped;
        onNextMenu(
            [&](QMenu *menu) {
                saved = zor::test::saveRender(menu, QStringLiteral("conditionpanel_mode_code_menu"), true);
                clipped = zor::test::clippedTexts(menu);
                menu->close();
            },
            &timedOut);
        QTest::mouseClick(panel.findChild<QToolButton *>(QStringLiteral("tbMCode")), Qt::LeftButton);
        QVERIFY(!timedOut);
        QVERIFY(saved);
        QCOMPARE(clipped.join(QLatin1Char(' ')), QString());
    }
};

QTEST_MAIN(TestFilterDialogLook)
#include "test_filterdialog_look.moc"
