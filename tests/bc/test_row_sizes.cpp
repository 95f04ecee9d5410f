// The frame list keeps each row's typeset size until the row's text may
// change.  After every step of a seeded script of the window's edits, list
// operations and view changes, with their announcements and refreshes, each
// row of a shown list is as high as a fresh, uncached size of its text.
#include "bccontrol.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "frameitemdelegate.h"
#include "framemodel.h"

#include <QtTest>

#include <QListView>
#include <QRandomGenerator>

#include <memory>

using namespace bctest;

namespace {

// Edits the session's messages in place, announces each edit to a FrameModel built on that same
// configuration, and compares the row heights of a word-wrapping list with freshly computed ones.
// Two tests aim at rows whose text depends on something outside their own message, the predecessor
// or the period; the third mixes edits at random. The order is edit, announcement, checkHeights,
// and for inserts, removals and moves the edit sits between the model's begin and end calls.
zor::device::BcConfig &bc()
{
    return currentConfig()->bc;
}

class ListView : public QListView
{
public:
    ListView()
    {
        setWordWrap(true);
        // With uniform sizes the view would take one row's height for all, and rows of different
        // text could not be compared.
        setUniformItemSizes(false);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // What the event loop does for the view after a change.
    void layOut() { executeDelayedItemsLayout(); }
};

} // namespace

class TestRowSizes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        rig = std::make_unique<ControlRig>();
        view = std::make_unique<ListView>();
        model = std::make_unique<FrameModel>(&bc());
        delegate = std::make_unique<FrameItemDelegate>();
        delegate->html = true;
        view->setItemDelegate(delegate.get());
        view->setModel(model.get());
        view->resize(420, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void cleanup()
    {
        // The view owns neither its delegate nor its model, so it goes before both; the model goes
        // before the rig because it was given the address of the configuration.
        view.reset();
        delegate.reset();
        model.reset();
        rig.reset();
    }

    // The message before a row grows until it reaches into the row, which
    // gains the overlap line; only the grown message was refreshed.
    void theNextRowFollowsItsPredecessor()
    {
        setFrame({twoWords(376), twoWords(600), twoWords(600)});
        model->refreshAll();
        checkHeights("start");
        const int before = height(1);
        for (int words = 3; words <= 14; ++words) {
            bc().messages[0]->datawords.push_back(dw(false, std::uint16_t(words)));
            // The count in the command word grows together with datawords, from 3 to 14, so the
            // message stays consistent while it gets longer.
            bc().messages[0]->commandwords[0].co_da = 0x10000u | command(1, false, 1, unsigned(words));
            model->refreshRow(0);
            checkHeights(qPrintable(QStringLiteral("%1 words").arg(words)));
        }
        // Makes sure the overlap line really appeared; without it the height checks would pass
        // with row 1 never having changed.
        QVERIFY(model->data(model->index(1)).toString().contains(QStringLiteral("НАЛОЖЕНИЕ")));
        QVERIFY(height(1) > before);
    }

    // The period gives the first message the frame's idle time: without it
    // the first message sits too close to the last one.
    void thePeriodChangesTheFirstRow()
    {
        setFrame({twoWords(10), twoWords(600)});
        bc().set_period(100000);
        model->refreshAll();
        checkHeights("long period");
        const int relaxed = height(0);
        bc().set_period(0);
        // Refreshing row 0 must be enough here, as its text is the one that depends on the period.
        model->refreshRow(0);
        checkHeights("no period");
        QVERIFY(height(0) > relaxed);
        bc().set_period(100000);
        model->refreshAll();
        checkHeights("long period again");
        // A size kept from the period of 0 would leave the row too high here.
        QCOMPARE(height(0), relaxed);
    }

    void seededScript()
    {
        // The fixed seed repeats the same steps on each run, so the step number in a failure
        // message can be reproduced.
        QRandomGenerator random(20261214);
        setFrame(mixedFrame(12));
        model->refreshAll();
        checkHeights("start");
        for (int step = 0; step < 300; ++step) {
            const int n = model->rowCount();
            const int k = n > 0 ? int(random.bounded(n)) : 0;
            const int what = int(random.bounded(10));
            QString label;
            switch (what) {
            case 0: { // a data word more or fewer
                if (n == 0)
                    break;
                auto &words = bc().messages[std::size_t(k)]->datawords;
                // At 20 words the coin is not drawn and a word is removed. The command word is
                // left alone, so its count may disagree with datawords, and the height must be
                // right for such a message too.
                if (words.size() < 20 && random.bounded(2))
                    words.push_back(dw(false, std::uint16_t(random.bounded(0x10000))));
                else if (!words.empty())
                    words.pop_back();
                model->refreshRow(k);
                label = QStringLiteral("words of %1").arg(k);
                break;
            }
            case 1: { // the other bus
                if (n == 0)
                    break;
                zor::device::BcMessage *m = bc().messages[std::size_t(k)];
                m->chn = !m->chn;
                // The bus is held in chn and again as kBusB in each word, so all of them are
                // flipped together.
                for (auto &w : m->commandwords)
                    w.wg_pw ^= kBusB;
                for (auto &w : m->datawords)
                    w.wg_pw ^= kBusB;
                model->refreshRow(k);
                label = QStringLiteral("bus of %1").arg(k);
                break;
            }
            case 2: { // the gap
                if (n == 0)
                    break;
                zor::device::BcMessage *m = bc().messages[std::size_t(k)];
                m->gap = random.bounded(4000);
                auto &words = m->commandwords.empty() ? m->datawords : m->commandwords;
                if (!words.empty())
                    words[0].wg_pw = (words[0].wg_pw & 0xFFFFu) | gapField(m->gap);
                model->refreshRow(k);
                label = QStringLiteral("gap of %1: %2").arg(k).arg(m->gap);
                break;
            }
            case 3: { // the period, repainted as the window does
                static const unsigned periods[] = {0, 300, 5000, 100000};
                bc().set_period(periods[random.bounded(4)]);
                if (random.bounded(2))
                    model->refreshAll();
                else
                    model->refreshRow(0);
                label = QStringLiteral("period %1").arg(bc().full_period());
                break;
            }
            case 4: { // a new message
                const int pos = int(random.bounded(n + 1));
                // The model takes the row before the new one: pos 0 passes -1, and pos n appends.
                model->beginInsertAfter(pos - 1);
                bc().messages.insert(bc().messages.begin() + pos,
                                     makeMessage(mixedFrame(8)[std::size_t(random.bounded(8))]));
                model->endInsert();
                label = QStringLiteral("insert at %1").arg(pos);
                break;
            }
            case 5: // a message less
                // The last message is never removed, so the script cannot empty the list.
                if (n < 2)
                    break;
                model->beginRemove(k);
                // The vector holds plain pointers, so the message is deleted by hand before its
                // entry is erased.
                delete bc().messages[std::size_t(k)];
                bc().messages.erase(bc().messages.begin() + k);
                model->endRemove();
                label = QStringLiteral("remove %1").arg(k);
                break;
            case 6: // a move
                // The top row cannot go up, so it tries down without drawing the coin. The bottom
                // row moves only if the coin says up; otherwise the step changes nothing.
                if (k >= 1 && random.bounded(2)) {
                    QVERIFY(model->beginMoveUp(k));
                    std::swap(bc().messages[std::size_t(k - 1)], bc().messages[std::size_t(k)]);
                    model->endMove();
                    label = QStringLiteral("up %1").arg(k);
                } else if (k + 1 < n) {
                    QVERIFY(model->beginMoveDown(k));
                    std::swap(bc().messages[std::size_t(k)], bc().messages[std::size_t(k + 1)]);
                    model->endMove();
                    label = QStringLiteral("down %1").arg(k);
                }
                break;
            case 7:
                // No refresh follows, so setWidthMode itself has to make the view drop the old
                // sizes.
                model->setWidthMode(msglayout::WidthMode(int(random.bounded(3))));
                label = QStringLiteral("width mode %1").arg(int(model->widthMode()));
                break;
            case 8:
                model->setDetails(!model->details());
                model->refreshAll();
                label = QStringLiteral("details %1").arg(model->details());
                break;
            default:
                // Widths run from 250 to 949. No text changes, but the wrapping does, so a size
                // kept for another width would be wrong.
                view->resize(250 + int(random.bounded(700)), 600);
                label = QStringLiteral("view width %1").arg(view->width());
                break;
            }
            checkHeights(qPrintable(QStringLiteral("step %1, %2").arg(step).arg(label)));
            // A failed QVERIFY2 leaves only checkHeights, so the loop has to stop itself, or later
            // steps would run on after the first mismatch.
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    // Reads the view's current layout, so it is meant to be called after checkHeights has brought
    // that up to date.
    int height(int row) const { return view->visualRect(model->index(row)).height(); }

    // Every row's height against its text typeset afresh, as the view's
    // own options give it.
    void checkHeights(const char *when)
    {
        // The view puts off its layout until the event loop runs; without this call the rows would
        // still have their places from before the edit.
        view->layOut();
        const QString mismatch = rowHeightMismatch(*view);
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(when), mismatch)));
    }

    std::unique_ptr<ControlRig> rig;
    std::unique_ptr<ListView> view;
    std::unique_ptr<FrameModel> model;
    std::unique_ptr<FrameItemDelegate> delegate;
};

QTEST_MAIN(TestRowSizes)
#include "test_row_sizes.moc"
