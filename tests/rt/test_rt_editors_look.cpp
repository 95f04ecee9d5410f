// Renders the response editors for a receive, a transmit and a mode-code
// response on both tabs (data words painted red and blue), the status-word
// dialog and the open allowed-count pad into renders/ for a look by eye, and
// checks that no text of them is cut off.
#include "BigNumPad.h"
#include "SDWindow.h"
#include "dlgeditsw.h"
#include "look_check.h"
#include "rt_rig.h"
#include "rtwindow.h"
#include "rtwindowform.h"

#include <QButtonGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace rt_test;
using zor::device::RtConfig;
using zor::test::clippedTexts;
using zor::test::saveRender;

// Each case builds the same terminal through build(), brings one editor to a chosen state, saves
// its picture and then fails if clippedTexts() returns anything. The picture is saved before the
// text check, so it is there to look at when that check fails. QtTest runs init() and cleanup()
// around each data row, so no row sees the edits of another.
class TestRtEditorsLook : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editors_data();
    void editors();
    void statusWordDialog();
    void pad();

private:
    RtWindow *build();
    QMdiArea *area_ = nullptr;
};

void TestRtEditorsLook::init()
{
    area_ = new QMdiArea;
    area_->resize(1600, 1000);
    zor::gui::sharedMdiArea = area_;
    QVERIFY(openSession());
}

// The reverse of init(): the session is closed while the area still exists, and the shared pointer
// is cleared before the area it points to is deleted.
void TestRtEditorsLook::cleanup()
{
    closeSession();
    zor::gui::sharedMdiArea = nullptr;
    delete area_;
}

RtWindow *TestRtEditorsLook::build()
{
    RtConfig *rt = addTerminal(5);
    // The table value packs 2 into the upper half and 4 into the lower: 0x00020004.
    addResponse(rt->responsies, 5, false, 2, 0, 0x2800, kCountFromCommand | kWa | kMaskFlag)
        ->legal_table.set_value(4, (2 << 16) | 4);
    zor::device::RtResponse *tx = addResponse(rt->responsies, 5, true, 2, 0, 0x2801, 5,
                                              {0x1234, 0xABCD, 0x5555, 0x0F0F, 0xFFFF});
    // The OR sets a bit above the 16 data bits, so the word still carries 0x5555.
    tx->datawords[2].co_da |= 0x00020000; // an error injected: red
    tx->datawords[3].wg_pw = 0x00100021;  // a gap: red
    addResponse(rt->mc00responsies, 5, true, 0, 18, 0x2800, kCountFromCommand, {0x0012});
    createControl(rt);
    return static_cast<RtWindow *>(rt->equip()->window());
}

// The section numbers follow the tree: 0 receive, 1 transmit, 2 mode codes. Tags must stay unique,
// as they name the pictures.
void TestRtEditorsLook::editors_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("tab");
    QTest::newRow("receive flags") << 0 << 0;
    QTest::newRow("receive words") << 0 << 1;
    QTest::newRow("transmit flags") << 1 << 0;
    QTest::newRow("transmit words") << 1 << 1;
    QTest::newRow("mode code flags") << 2 << 0;
    QTest::newRow("mode code words") << 2 << 1;
}

void TestRtEditorsLook::editors()
{
    QFETCH(int, section);
    QFETCH(int, tab);
    RtWindow *w = build();
    area_->show();
    w->subWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(area_));
    w->form()->treeWidget->setCurrentItem(w->sectionItem(section)->child(0));
    w->form()->tabWidget->setCurrentIndex(tab);
    if (section == 1) {
        // Word 1 edited as it was: painted blue by the checks.
        HexEditor *he = w->form()->hexEditor;
        // A word is four hex digits, so four steps right from the head put the cursor on word 1.
        he->setCursorAtHead();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(he, Qt::Key_Right);
        // 0xABCD is what build() already stored in word 1, so the blue comes from the edit signal
        // and not from a changed value. Words 2 and 3 keep the red of their altered control bits.
        emit w->form()->codDataEdit->valueChanged(0xABCD);
        QCOMPARE(he->wordColor(1), QColor(Qt::blue));
        QCOMPARE(he->wordColor(2), QColor(Qt::red));
        QCOMPARE(he->wordColor(3), QColor(Qt::red));
    }
    QVERIFY(saveRender(w, QStringLiteral("rt_editors_%1").arg(QTest::currentDataTag()).replace(' ', '_'), true));
    const QStringList clipped = clippedTexts(w);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
}

void TestRtEditorsLook::statusWordDialog()
{
    RtWindow *w = build();
    // Shown without exec(), so the test goes on while the dialog is open.
    DlgEditSW d(w);
    // Terminal address 5 in the top five bits gives 0x2800; bit 0 adds the terminal flag.
    d.setValue(0x2801);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(saveRender(&d, QStringLiteral("rt_dlgeditsw"), true));
    const QStringList clipped = clippedTexts(&d);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    // All 16 digits of the binary field, and the combo box inside the
    // dialog with room to its right edge.
    auto *binary = d.findChild<QLineEdit *>(QStringLiteral("hexWordEdit_2"));
    QVERIFY(binary != nullptr);
    QCOMPARE(binary->text(), QStringLiteral("0010100000000001"));
    const QFontMetrics fm(binary->font());
    // Two average characters of slack allow for the frame and margins around the digits.
    QVERIFY2(binary->width() >= fm.horizontalAdvance(binary->text()) + 2 * fm.averageCharWidth(),
             qPrintable(QString::number(binary->width())));
    for (QComboBox *box : d.findChildren<QComboBox *>()) {
        // mapTo() gives dialog coordinates even for a box nested in other widgets. In a dialog 400
        // wide, right() may be 398 at most.
        const QRect r(box->mapTo(&d, QPoint(0, 0)), box->size());
        QVERIFY2(r.right() < d.width() - 1, qPrintable(QString::number(r.right())));
    }
}

void TestRtEditorsLook::pad()
{
    RtWindow *w = build();
    area_->show();
    w->subWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(area_));
    w->form()->treeWidget->setCurrentItem(w->sectionItem(0)->child(0));
    w->form()->rb_WC_given->click();
    w->form()->bt_WC_set->click();
    BigNumPad *pad = w->numPad();
    // Both buttons are clicked before the picture is taken, so it shows the pad after input.
    pad->buttons()->button(4)->click();
    pad->buttons()->button(20)->click();
    QVERIFY(QTest::qWaitForWindowExposed(pad));
    QVERIFY(saveRender(pad, QStringLiteral("rt_bignumpad"), true));
    const QStringList clipped = clippedTexts(pad);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestRtEditorsLook)
#include "test_rt_editors_look.moc"
