// The viewer window against the simulated module through the real driver
// library: what a refresh tick reads on each page (and that it reads
// nothing while hidden or without device), register write-back, the dump
// and fill dialogs by page, opening and attaching, the title, visibility
// signal and size; renders of the pages.
#include "look_check.h"
#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"
#include "journal_access.h"
#include "kd4window.h"
#include "modal_answerer.h"
#include "progress_records.h"
#include "ramview.h"
#include "settle.h"

#include <libzor/karzor.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

using namespace viewertest;
using zor::test::ModalAnswerer;

namespace {

constexpr int kPage16 = 0, kPage32 = 1;

QTabWidget *tabsOf(Kd4Window &w)
{
    return w.findChild<QTabWidget *>(QStringLiteral("tabs"));
}

RamView *viewOn(Kd4Window &w, int page)
{
    return tabsOf(w)->widget(page)->findChild<RamView *>();
}

// The register edits of pages 0 and 1 (a memory page's address field is a
// 32-bit register edit too, bound to address 0).
SmartyLineEdit16 *edit16(Kd4Window &w, int word)
{
    for (SmartyLineEdit16 *e : tabsOf(w)->widget(kPage16)->findChildren<SmartyLineEdit16 *>())
        if (e->addr() == word)
            return e;
    return nullptr;
}

SmartyLineEdit32 *edit32(Kd4Window &w, int reg)
{
    for (SmartyLineEdit32 *e : tabsOf(w)->widget(kPage32)->findChildren<SmartyLineEdit32 *>())
        if (e->addr() == reg)
            return e;
    return nullptr;
}

std::vector<uint32_t> reads16()
{
    return accessedOffsets(zorsim::JournalEntry::Read16);
}

std::vector<uint32_t> writes16()
{
    return accessedOffsets(zorsim::JournalEntry::Write16);
}

struct Written
{
    uint32_t offset;
    uint16_t value;
    bool operator==(const Written &o) const { return offset == o.offset && value == o.value; }
};

std::vector<Written> writtenWords()
{
    std::vector<Written> out;
    for (const zorsim::JournalEntry &e : zorsim::journal())
        if (e.kind == zorsim::JournalEntry::Write16)
            out.push_back({e.offset, e.value});
    return out;
}

QString driverText(ViStatus status)
{
    char text[256] = {};
    karzor_error_message(VI_NULL, status, text);
    return QTextCodec::codecForName("windows-1251")->toUnicode(text);
}

// Counts the ticks of the viewer's refresh timer (a periodic 250 ms QTimer)
// delivered while it lives, so that a test knows ticks have passed instead
// of sleeping for them.
class RefreshTicks : public QObject
{
public:
    RefreshTicks() { QCoreApplication::instance()->installEventFilter(this); }
    ~RefreshTicks() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            const auto *timer = qobject_cast<QTimer *>(watched);
            if (timer != nullptr && !timer->isSingleShot() && timer->interval() == 250)
                ++count;
        }
        return false;
    }
};

void typeInto(QLineEdit *edit, const char *text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tickOnPage16ReadsItsWords();
    void tickOnPage32SkipsRegister1();
    void tickOnMemoryPageReadsItsView();
    void nothingWhileHiddenOrWithoutDevice();
    void timerDrivesTheRefresh();
    void enterWritesAndLockedEditsOutliveTicks();
    void writes16CarrySixteenBits();
    void failedRegisterReadGivesNoValue();
    void dumpAndClearByPage();
    void clearFillsAPage();
    void failedOpen();
    void failedOpenBoxCentredOnTheScreen();
    void titleAndAttach();
    void visibleChanged();
    void sizeFitsTheMemoryPage();
    void renderPages();
};

void TestWindow::init()
{
    zorsim::resetWorld();
}

void TestWindow::cleanup()
{
    zorsim::clearFaults();
}

// Form order: the left box's rows pair words 00/08, 01/09 ..., then the
// right box 10/18, 11/19 ...; one read per word, nothing written.
void TestWindow::tickOnPage16ReadsItsWords()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    tabsOf(w)->setCurrentIndex(kPage16);
    auto module = zorsim::module(kResource);
    module->pokeWord(0x0C, 0x1A2B);
    module->pokeWord(0x1C, 0x3C4D);
    zorsim::clearJournal();
    w.refresh();
    const std::vector<uint32_t> expected = {0,  16, 2,  18, 4,  20, 6,  22, 8,  24, 10, 26, 12, 28, 14, 30,
                                            32, 48, 34, 50, 36, 52, 38, 54, 40, 56, 42, 58, 44, 60, 46, 62};
    QCOMPARE(reads16(), expected);
    QVERIFY(writes16().empty());
    QCOMPARE(edit16(w, 0x0C)->text(), QString("1A2B"));
    QCOMPARE(edit16(w, 0x1C)->text(), QString("3C4D"));
    QCOMPARE(edit16(w, 0x01)->text(), QString("1553")); // mez_id
}

void TestWindow::tickOnPage32SkipsRegister1()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(tabsOf(w)->currentIndex(), kPage32);
    zorsim::module(kResource)->pokeRegister(12, 0xCAFE1553);
    zorsim::clearJournal();
    w.refresh();
    // Fifteen registers, low half first, in form order; never 1.
    const std::vector<uint32_t> expected = {0,  32, 4,  36, 6,  38, 8,  40, 10, 42, 12, 44, 14, 46, 16,
                                            48, 18, 50, 20, 52, 22, 54, 24, 56, 26, 58, 28, 60, 30, 62};
    QCOMPARE(reads16(), expected);
    QVERIFY(writes16().empty());
    QCOMPARE(edit32(w, 12)->text(), QString("CAFE1553"));
    QCOMPARE(edit32(w, 1)->text(), QString());
}

void TestWindow::tickOnMemoryPageReadsItsView()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int page = 2; page <= 5; ++page)
        viewOn(w, page)->setBase(0x400000u + 0x100u * uint32_t(page));
    tabsOf(w)->setCurrentIndex(4); // "ОЗУ 3"
    zorsim::clearJournal();
    w.refresh();
    std::vector<uint32_t> expected;
    for (uint32_t k = 0; k < 64; ++k)
        expected.push_back(0x400400 + k);
    QCOMPARE(memoryReads(), expected);
    QVERIFY(memoryWrites().empty());
    // Three register reads per memory word and nothing else.
    QCOMPARE(reads16().size(), size_t(3 * 64));
}

void TestWindow::nothingWhileHiddenOrWithoutDevice()
{
    {
        Kd4Window w;
        w.open_device(kResource);
        QVERIFY(w.isPolling());
        zorsim::clearJournal();
        for (int page = 0; page < 6; ++page) {
            tabsOf(w)->setCurrentIndex(page);
            w.refresh(); // hidden
        }
        QVERIFY(zorsim::journal().empty());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.hide();
        zorsim::clearJournal();
        // Two ticks pass while hidden, however late a loaded machine lets
        // them come.
        RefreshTicks ticks;
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count >= 2, 60000);
        QVERIFY(reads16().empty());
    }
    Kd4Window none;
    none.show();
    QVERIFY(QTest::qWaitForWindowExposed(&none));
    QVERIFY(!none.isPolling());
    zorsim::clearJournal();
    // Without a device no refresh timer runs, so no tick comes: once what
    // the showing queued has run, nothing has touched the module.
    zor::test::settle();
    QVERIFY(zorsim::journal().empty());
}

void TestWindow::timerDrivesTheRefresh()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    zorsim::module(kResource)->pokeRegister(8, 0x00C0FFEE);
    QTRY_COMPARE_WITH_TIMEOUT(edit32(w, 8)->text(), QString("00C0FFEE"), 60000);
    w.close_device();
    QVERIFY(!w.isPolling());
}

void TestWindow::enterWritesAndLockedEditsOutliveTicks()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto module = zorsim::module(kResource);
    module->pokeRegister(9, 0x11112222);
    w.refresh();

    // Typing locks the edit: ticks leave it alone, however the module changes.
    SmartyLineEdit32 *wm = edit32(w, 9);
    typeInto(wm, "1234");
    module->pokeRegister(9, 0x33334444);
    w.refresh();
    w.refresh();
    QCOMPARE(wm->text(), QString("1234"));
    // Enter with the mask unfilled writes nothing; the edit stays locked.
    zorsim::clearJournal();
    QTest::keyClick(wm, Qt::Key_Return);
    QVERIFY(writes16().empty());
    w.refresh();
    QCOMPARE(wm->text(), QString("1234"));

    // Enter with all digits writes at once, high half first; the next tick shows the module.
    QTest::keyClicks(wm, "ABCD");
    zorsim::clearJournal();
    QTest::keyClick(wm, Qt::Key_Return);
    QCOMPARE(writtenWords(), std::vector<Written>({{50, 0x1234}, {18, 0xABCD}}));
    QCOMPARE(module->peekRegister(9), 0x1234ABCDu);
    module->pokeRegister(9, 0x0F0F0F0F);
    w.refresh();
    QCOMPARE(wm->text(), QString("0F0F0F0F"));

    // Escape unlocks without writing; the next tick replaces the typing.
    typeInto(wm, "5555");
    zorsim::clearJournal();
    QTest::keyClick(wm, Qt::Key_Escape);
    QVERIFY(writes16().empty());
    w.refresh();
    QCOMPARE(wm->text(), QString("0F0F0F0F"));
}

void TestWindow::writes16CarrySixteenBits()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    tabsOf(w)->setCurrentIndex(kPage16);
    auto module = zorsim::module(kResource);
    module->pokeWord(0x1C, 0x7777);
    zorsim::clearJournal();
    SmartyLineEdit16 *rules = edit16(w, 0x0C);
    typeInto(rules, "ab12");
    QTest::keyClick(rules, Qt::Key_Return);
    QCOMPARE(writtenWords(), std::vector<Written>({{24, 0xAB12}}));

    // A value wider than 16 bits reaches only its own word.
    zorsim::clearJournal();
    w.update_value16(0x0C, 0x5A5ABEEF);
    QCOMPARE(writtenWords(), std::vector<Written>({{24, 0xBEEF}}));
    QCOMPARE(module->peekWord(0x1C), uint16_t(0x7777));
    QCOMPARE(module->peekWord(0x0C), uint16_t(0xBEEF));
}

void TestWindow::failedRegisterReadGivesNoValue()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto module = zorsim::module(kResource);
    module->pokeRegister(0, 0x00000055);
    module->pokeRegister(2, 0x00000066);
    w.refresh();
    QCOMPARE(edit32(w, 0)->text(), QString("00000055"));
    module->pokeRegister(0, 0x00000077);
    module->pokeRegister(2, 0x00000088);
    zorsim::failCall("karbase_m_in16", 2, VI_ERROR_TMO); // the high half of register 0
    w.refresh();
    QCOMPARE(edit32(w, 0)->text(), QString("00000055"));
    QCOMPARE(edit32(w, 2)->text(), QString("00000088"));

    tabsOf(w)->setCurrentIndex(kPage16);
    w.refresh();
    QCOMPARE(edit16(w, 0)->text(), QString("0077"));
    module->pokeWord(0, 0x0099);
    zorsim::failCall("karbase_m_in16", 1, VI_ERROR_TMO); // word 0
    w.refresh();
    QCOMPARE(edit16(w, 0)->text(), QString("0077"));
    w.refresh();
    QCOMPARE(edit16(w, 0)->text(), QString("0099"));
}

// What the dialog shows when each page asks: mode, start, count.
void TestWindow::dumpAndClearByPage()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int page = 2; page <= 5; ++page)
        viewOn(w, page)->setBase(0x486000u + 0x40u * uint32_t(page));

    struct Seen
    {
        QString addr, size;
        bool fillMode;
        int width;
        bool widthEnabled;
    };
    QList<Seen> seen;
    ModalAnswerer answerer;
    auto look = [&](QWidget *d) {
        seen << Seen{d->findChild<QLineEdit *>("edAddr")->text(), d->findChild<QLineEdit *>("edSize")->text(),
                     d->findChild<QLineEdit *>("edFiller")->isVisible(),
                     d->findChild<QComboBox *>("cbWidth")->currentIndex(),
                     d->findChild<QComboBox *>("cbWidth")->isEnabled()};
        QCOMPARE(d->parentWidget(), static_cast<QWidget *>(&w));
        qobject_cast<QDialog *>(d)->reject();
    };

    tabsOf(w)->setCurrentIndex(kPage16);
    w.dump();
    w.clear();
    tabsOf(w)->setCurrentIndex(kPage32);
    w.clear();
    QCOMPARE(answerer.records().size(), 0);

    answerer.answerNextWith(look);
    QTest::mouseClick(w.findChild<QPushButton *>("bDump"), Qt::LeftButton);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).addr, QString("00000000"));
    QCOMPARE(seen.at(0).size, QString("00000010"));
    QVERIFY(!seen.at(0).fillMode);
    QCOMPARE(seen.at(0).width, 0);
    QVERIFY(!seen.at(0).widthEnabled);

    tabsOf(w)->setCurrentIndex(4); // "ОЗУ 3": its own view's buttons
    RamView *view = viewOn(w, 4);
    answerer.answerNextWith(look);
    view->findChild<QPushButton *>("bDump")->click();
    answerer.answerNextWith(look);
    view->findChild<QPushButton *>("bClear")->click();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.at(1).addr, QString("00486100"));
    QCOMPARE(seen.at(1).size, QString("00000040"));
    QVERIFY(!seen.at(1).fillMode);
    QCOMPARE(seen.at(1).width, 2);
    QCOMPARE(seen.at(2).addr, QString("00486100"));
    QCOMPARE(seen.at(2).size, QString("00002000"));
    QVERIFY(seen.at(2).fillMode);
    QCOMPARE(answerer.unexpected(), 0);
}

void TestWindow::clearFillsAPage()
{
    Kd4Window w;
    w.open_device(kResource);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    tabsOf(w)->setCurrentIndex(3); // "ОЗУ 2"
    RamView *view = viewOn(w, 3);
    view->setBase(0x600000);
    ModalAnswerer answerer;
    answerer.answerNextWith([](QWidget *d) {
        d->findChild<QLineEdit *>("edFiller")->setText("FACE0FF0");
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    zorsim::clearJournal();
    w.clear();
    QCOMPARE(otherThanProgress(answerer).size(), 1);
    const std::vector<MemoryAccess> writes = memoryWrites();
    QCOMPARE(writes.size(), size_t(0x2000));
    QCOMPARE(writes.front(), (MemoryAccess{true, 0x600000u, 0xFACE0FF0u}));
    QCOMPARE(writes.back(), (MemoryAccess{true, 0x601FFFu, 0xFACE0FF0u}));
    auto module = zorsim::module(kResource);
    QCOMPARE(module->readMemory(0x601FFF), 0xFACE0FF0u);
    QCOMPARE(module->readMemory(0x602000), 0u);
}

void TestWindow::failedOpen()
{
    std::string error;
    QVERIFY(zorsim::loadTopology(std::string("instrument ") + kResource
                                     + " crate=0 slot=5 la=5 manufacturer=0x0FF6 "
                                       "model=0x0177 mezzanines=1---\n",
                                 &error));
    Kd4Window w;
    ModalAnswerer answerer;
    answerer.answerNext(QMessageBox::Ok);
    w.open_device(kResource);
    QCOMPARE(answerer.records().size(), 1);
    const zor::test::ModalRecord box = answerer.records().at(0);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.text, QStringLiteral("Ошибка открытия устройства\n") + driverText(KARZOR_ERROR_TYPE));
    QVERIFY(!driverText(KARZOR_ERROR_TYPE).isEmpty());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::Ok);
    QCOMPARE(box.parent.data(), static_cast<QWidget *>(&w));
    QCOMPARE(w.windowTitle(), QString(kResource));
    QVERIFY(!w.isPolling());
    QCOMPARE(zorsim::openHandles(), size_t(0));

    // Shown without device, it never reads.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    zorsim::clearJournal();
    w.refresh();
    QVERIFY(reads16().empty());
}

// The viewer is not shown when its module fails to open: its box stands in
// the middle of the screen, where the operator looks, not over the hidden
// window in the top-left corner.  Once the viewer is shown, the box stands
// over it.
void TestWindow::failedOpenBoxCentredOnTheScreen()
{
    std::string error;
    QVERIFY(zorsim::loadTopology(std::string("instrument ") + kResource
                                     + " crate=0 slot=5 la=5 manufacturer=0x0FF6 "
                                       "model=0x0177 mezzanines=1---\n",
                                 &error));
    Kd4Window w;
    QRect box;
    auto measure = [&box](QWidget *modal) {
        box = modal->frameGeometry();
        if (auto *b = qobject_cast<QMessageBox *>(modal))
            b->button(QMessageBox::Ok)->click();
        else
            modal->close();
    };
    ModalAnswerer answerer;
    answerer.answerNextWith(measure);
    w.open_device(kResource);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(!box.isEmpty());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2((box.center() - screen.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box %1,%2 %3x%4, screen centre %5,%6")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(screen.center().x())
                            .arg(screen.center().y())));

    w.move(screen.topLeft() + QPoint(10, 10));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    box = QRect();
    answerer.answerNextWith(measure);
    w.open_device(kResource);
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY2(
        (box.center() - w.frameGeometry().center()).manhattanLength() <= 2,
        qPrintable(QStringLiteral("box %1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    w.close_device();
}

void TestWindow::titleAndAttach()
{
    {
        Kd4Window w;
        w.open_device(kResource);
        QCOMPARE(w.windowTitle(), QStringLiteral("Крейт 0 Слот 5"));
        QVERIFY(w.isPolling());
    }
    QCOMPARE(zorsim::openHandles(), size_t(0)); // an opened window closes what it opened

    std::string error;
    QVERIFY(zorsim::loadTopology(std::string("instrument ") + kResource
                                     + " crate=0 slot=12 la=5 manufacturer=0x0FF6 "
                                       "model=0x0177 mezzanines=3---\n",
                                 &error));
    Kd4Device owner;
    QCOMPARE(owner.open(kResource), VI_SUCCESS);
    const size_t handles = zorsim::openHandles();
    {
        Kd4Window w(nullptr, Qt::Window);
        w.attach_device(owner.carrierSession(), owner.driverSession());
        QCOMPARE(w.windowTitle(), QStringLiteral("Крейт 0 Слот 12"));
        QVERIFY(w.isPolling());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        zorsim::module(kResource)->pokeRegister(10, 0x00ABCDEF);
        w.refresh();
        QCOMPARE(edit32(w, 10)->text(), QString("00ABCDEF"));
    }
    // The attached window forgot the sessions; they stay open and usable.
    QCOMPARE(zorsim::openHandles(), handles);
    ViUInt32 value = 0;
    QCOMPARE(owner.read32(10, &value), VI_SUCCESS);
    QCOMPARE(value, 0x00ABCDEFu);
}

void TestWindow::visibleChanged()
{
    Kd4Window w;
    QSignalSpy spy(&w, &Kd4Window::visibleChanged);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.hide();
    w.setVisible(true);
    w.close(); // closing hides
    QCOMPARE(spy.size(), 4);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(spy.at(2).at(0).toBool(), true);
    QCOMPARE(spy.at(3).at(0).toBool(), false);
}

// The window starts fitted to memory page 1 (at least 16 pixels wider than
// the view as its form sizes it, 686 x 387, and 10 higher; more where the
// style's tab bar and margins need it) and can never be made wider; it can be
// made 10 pixels higher.  At the start size and at the largest the whole
// grid and every button row of each memory page show.
void TestWindow::sizeFitsTheMemoryPage()
{
    Kd4Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int width = w.width();
    QVERIFY(width >= 686 + 16);
    QCOMPARE(w.maximumWidth(), width);
    QVERIFY(w.height() >= 387 + 10);
    QCOMPARE(w.maximumHeight(), w.height() + 10);

    for (const QSize asked : {w.size(), QSize(2000, 2000)}) {
        w.resize(asked);
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), width);
        for (int page = 2; page <= 5; ++page) {
            tabsOf(w)->setCurrentIndex(page);
            QCoreApplication::processEvents();
            RamView *view = viewOn(w, page);
            QWidget *pageWidget = tabsOf(w)->widget(page);
            QTableWidget *grid = view->findChild<QTableWidget *>();
            QVERIFY2(view->width() >= view->minimumWidth(), qPrintable(QString::number(view->width())));
            QVERIFY2(view->height() >= view->minimumHeight(), qPrintable(QString::number(view->height())));
            QVERIFY(pageWidget->rect().contains(QRect(grid->mapTo(pageWidget, QPoint()), grid->size())));
            QVERIFY(view->rect().contains(grid->geometry()));
            for (QPushButton *b : view->findChildren<QPushButton *>())
                QVERIFY2(pageWidget->rect().contains(QRect(b->mapTo(pageWidget, QPoint()), b->size())),
                         qPrintable(b->objectName()));
        }
        // The register pages fit as well.
        for (int page : {kPage16, kPage32}) {
            tabsOf(w)->setCurrentIndex(page);
            QCoreApplication::processEvents();
            for (QLineEdit *e : tabsOf(w)->widget(page)->findChildren<QLineEdit *>())
                QVERIFY(w.rect().contains(QRect(e->mapTo(&w, QPoint()), e->size())));
        }
    }
}

void TestWindow::renderPages()
{
    Kd4Window w;
    w.open_device(kResource);
    auto module = zorsim::module(kResource);
    for (unsigned r = 0; r < 16; ++r)
        if (r != 1 && r != 3 && r != 4)
            module->pokeRegister(r, 0xD0BE0000u + 0x1111u * r);
    for (uint32_t k = 0; k < 64; ++k)
        module->writeMemory(0x480000 + k, 0xDB080000u + k);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    viewOn(w, 2)->setBase(0x480000);
    const char *names[] = {"viewer_window_page0", "viewer_window_page1", "viewer_window_ram1"};
    for (int page = 0; page < 3; ++page) {
        tabsOf(w)->setCurrentIndex(page);
        w.refresh();
        QCoreApplication::processEvents();
        QVERIFY(zor::test::saveRender(&w, names[page], true));
    }
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
