// Renders every widget of this group as a person sees it (the pad on both
// pages, the editors on sample words, the filter panel with mixed marks) into
// PNG files under renders/ in the test folder, and checks that no text of
// the forms is cut off.
#include "CmdWordFieldsEdit.h"
#include "NumSelect.h"
#include "StatWordFieldsEdit.h"
#include "pads_test_support.h"
#include "rt_select_addr.h"
#include "selnumtable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QStyle>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace pads_test;

namespace {

QString renderDir()
{
    QDir().mkpath(QStringLiteral("renders"));
    return QStringLiteral("renders/");
}

// Saves the widget as it is drawn, and a copy three times as large for
// looking at small details.  Returns false when nothing could be saved.
bool save(QWidget *w, const QString &name)
{
    const QImage shot = w->grab().toImage();
    if (shot.isNull())
        return false;
    const QImage large = shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return shot.save(renderDir() + name + QStringLiteral(".png"))
           && large.save(renderDir() + name + QStringLiteral("_x3.png"));
}

// Labels, buttons and check boxes must show their whole text.
QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (!l->text().isEmpty() && l->isVisibleTo(root)
            && (l->width() < l->fontMetrics().horizontalAdvance(l->text())
                || l->height() < l->fontMetrics().tightBoundingRect(l->text()).height()))
            clipped << l->objectName();
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || !b->isVisibleTo(root))
            continue;
        int need = b->fontMetrics().horizontalAdvance(b->text()) + 2;
        if (qobject_cast<QCheckBox *>(b))
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b);
        if (!b->icon().isNull())
            need += b->iconSize().width();
        if (b->width() < need || b->height() < b->fontMetrics().tightBoundingRect(b->text()).height())
            clipped << (b->objectName().isEmpty() ? b->text() : b->objectName());
    }
    return clipped;
}

} // namespace

class TestRenderPadsAndFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        quietPlatformWarnings();
        // The offscreen platform's default font is larger than a desktop's;
        // render with the size a person usually has.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }

    void numberEditorAndPads()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new Num5BitEdit(17, 0, 62, &window);
        layout->addWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(save(edit, QStringLiteral("num5bit_edit")));

        // Nothing may stop the timer actions half way: a pad left open would
        // wait for ever, so they only record what they see.
        QSize page1, page2;
        bool saved1 = false, saved2 = false, saved3 = false;
        QStringList clipped1, clipped2, clipped3;
        bool timedOut = false;
        onNextNumberPad(
            [&](QWidget *pad) {
                page1 = pad->size();
                saved1 = save(pad, QStringLiteral("pad_page1_0-31_others"));
                clipped1 = clippedTexts(pad);
                onNextNumberPad(
                    [&](QWidget *pad2) {
                        page2 = pad2->size();
                        saved2 = save(pad2, QStringLiteral("pad_page2_32-62"));
                        clipped2 = clippedTexts(pad2);
                        padButton(pad2, QStringLiteral("Отмена"))->click();
                    },
                    &timedOut);
                padButton(pad, QStringLiteral("Другие"))->click();
            },
            &timedOut);
        QToolButton *arrow = edit->findChild<QToolButton *>();
        QTest::mousePress(arrow, Qt::LeftButton);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        QVERIFY(!timedOut);
        QVERIFY(saved1 && saved2);
        QCOMPARE(page1, QSize(94, 162));
        QCOMPARE(page2, QSize(94, 162));
        QCOMPARE(clipped1.join(QLatin1Char(' ')), QString());
        QCOMPARE(clipped2.join(QLatin1Char(' ')), QString());

        edit->setRange(1, 32);
        QSize page3;
        onNextNumberPad(
            [&](QWidget *pad) {
                page3 = pad->size();
                saved3 = save(pad, QStringLiteral("pad_1-32"));
                clipped3 = clippedTexts(pad);
                padButton(pad, QStringLiteral("Отмена"))->click();
            },
            &timedOut);
        QTest::mousePress(arrow, Qt::LeftButton);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        QVERIFY(!timedOut);
        QVERIFY(saved3);
        QCOMPARE(page3, QSize(94, 180));
        QCOMPARE(clipped3.join(QLatin1Char(' ')), QString());
    }

    // The forms place their rows at fixed points drawn for a small font;
    // with a larger one the rows grow and move down instead of cutting texts.
    void wordEditors_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("9pt") << 9;
        QTest::newRow("14pt") << 14;
    }
    void wordEditors()
    {
        QFETCH(int, points);
        const QFont before = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        const QString suffix = QStringLiteral("_%1pt").arg(points);

        CmdWordFieldsEdit cmd(0x0825, nullptr);
        cmd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cmd));
        QVERIFY(save(&cmd, QStringLiteral("cmd_word_0825") + suffix));
        cmd.setValue(0xFBE2);
        QVERIFY(save(&cmd, QStringLiteral("cmd_word_FBE2_mode") + suffix));
        const QStringList cmdClipped = clippedTexts(&cmd);

        StatWordFieldsEdit stat(0x2C1A, nullptr);
        stat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stat));
        QVERIFY(save(&stat, QStringLiteral("stat_word_2C1A") + suffix));
        const QStringList statClipped = clippedTexts(&stat);

        QApplication::setFont(before);
        QCOMPARE(cmdClipped.join(QLatin1Char(' ')), QString());
        QCOMPARE(statClipped.join(QLatin1Char(' ')), QString());
        // Rows keep their order from top to bottom.
        QVERIFY(cmd.findChild<QWidget *>(QStringLiteral("layoutWidget_2"))->y()
                < cmd.findChild<QWidget *>(QStringLiteral("layoutWidget_3"))->y());
        QVERIFY(cmd.findChild<QWidget *>(QStringLiteral("modeCmdCmBox"))->geometry().bottom()
                < cmd.findChild<QWidget *>(QStringLiteral("modeCmdWithDataChBox"))->y());
    }

    void selectionWidgets()
    {
        mt::AddrMaskModel model;
        model.rt[3] = false;
        model.sa[5].in[2] = false;
        for (int s = 0; s < 32; ++s)
            model.sa[9].in[s] = model.sa[9].out[s] = false;
        model.sa[0].out[7] = false;
        RtSelectAddr filter;
        filter.setModel(&model);
        filter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&filter));
        QVERIFY(save(&filter, QStringLiteral("rt_select_addr")));
        QCOMPARE(clippedTexts(&filter).join(QLatin1Char(' ')), QString());
        // The address box keeps its narrow width: the table fits in it.
        QCOMPARE(filter.findChild<QGroupBox *>(QStringLiteral("boxRtAdress_"))->width(), 131);

        SelNumTable table;
        bool flags[32] = {};
        flags[0] = flags[5] = flags[31] = true;
        table.setState(flags);
        table.setBackgroundBtnColor(5, Qt::yellow);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY(save(&table, QStringLiteral("selnumtable")));

        Num5BitSelectPanel panel(21, 0, 62);
        panel.resize(112, 330);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(save(&panel, QStringLiteral("num5bit_select_panel")));
    }

    void filterPicturesEnlarged()
    {
        const char *names[4] = {"mt_filter_green", "mt_filter_grayed", "mt_filter_lgray", "mt_filter_grayed2"};
        QImage sheet(4 * 136, 136, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < 4; ++i) {
            QImage icon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(names[i])));
            QVERIFY(!icon.isNull());
            QCOMPARE(icon.size(), QSize(16, 16));
            p.drawImage(QRect(i * 136 + 4, 4, 128, 128), icon);
        }
        p.end();
        QVERIFY(sheet.save(renderDir() + QStringLiteral("filter_icons_x8.png")));
    }
};

QTEST_MAIN(TestRenderPadsAndFields)
#include "test_render_pads_and_fields.moc"
