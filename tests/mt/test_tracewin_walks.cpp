// The trace viewer's search and filter over traces written with TraceFile,
// driven through the viewer's buttons and dialogs as the operator drives
// them; the boxes are answered by the test's answerer.

#include "modal_answerer.h"
#include "settle.h"
#include "trace_test_util.h"
#include "tracewin_walks_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tracetest;
using namespace walktest;
using zor::test::ModalAnswerer;

namespace {

// Compared in full with the text of the boxes met, so a change of the viewer's wording, even of a
// line break, has to be repeated in these constants.
const QString kNotFound = QStringLiteral("Искомое сообщение не найдено");
const QString kWrap = QStringLiteral("Поиск дошел до конца. Искомое сообщение не найдено.\nПродолжить сначала?");
// Asked when Cancel is pressed in the progress window: Yes ends the walk, No lets it run on to its
// usual result.
const QString kConfirm = QStringLiteral("Прервать операцию, Вы уверены");

// One press of "Найти далее": the answers to the boxes it brings, whether
// Cancel is pressed in the progress window, and the current position after.
struct Press
{
    // Queued before the press, in the order the boxes come. Each one has to be used up, since
    // search() ends by checking that none is pending.
    QList<QMessageBox::StandardButton> answers;
    quint64 position;
    // When set, the first of the answers goes to the kConfirm box. Rows that leave it out get
    // false.
    bool cancel = false;
};

// The message boxes the answerer met, by text.
QStringList boxTexts(const ModalAnswerer &answerer)
{
    // The answerer records other modal windows too, such as the search dialog itself, so they are
    // picked out by class name. The order of appearance is kept, and comparing the list checks it
    // as well.
    QStringList texts;
    for (const auto &r : answerer.records()) {
        if (r.className == QLatin1String("QMessageBox"))
            texts << r.text;
    }
    return texts;
}

} // namespace

// Needed for QTest::addColumn and QFETCH to carry these types. The macro has to stand at global
// scope and before the first use of the type in a column.
Q_DECLARE_METATYPE(QList<Press>)
Q_DECLARE_METATYPE(std::vector<quint64>)

class TestTracewinSearchFilter : public QObject
{
    Q_OBJECT

private:
    // Holds the traces and the folders of failedWalks(). It is removed with its contents when the
    // test object goes.
    QTemporaryDir dir_;
    int traces_ = 0;

    // A saved trace of the messages, open for reading.
    std::unique_ptr<TraceFile> openTrace(const std::vector<TraceMessage> &messages, bool merge = true)
    {
        // The counter gives each trace a name of its own (t1.zort, t2.zort, ...), so a later test
        // does not write over an earlier trace.
        const QString path = dir_.filePath(QStringLiteral("t%1.zort").arg(++traces_));
        // QVERIFY returns without a value and cannot be used in a function that returns one. A
        // failure is therefore reported as null, which the callers verify.
        if (!writeTrace(path, messages, merge))
            return nullptr;
        // The caller owns the file and the window gets a bare pointer to it. The tests declare the
        // file before the window, so that the window is destroyed first.
        auto file = std::make_unique<TraceFile>();
        if (!file->open(path))
            return nullptr;
        return file;
    }

    // Runs the filter button with the dialog answered by `answer`.
    static void runFilter(Tracewin &w, ModalAnswerer &answerer, std::function<void(SearchAndFilterDialog &)> answer)
    {
        // The answer has to be registered before the click below, because the click returns only
        // once the modal dialog has been closed.
        answerer.answerNextWith([answer](QWidget *modal) {
            auto *dialog = qobject_cast<SearchAndFilterDialog *>(modal);
            // A failure here leaves only this lambda, not the test function that called
            // runFilter().
            QVERIFY(dialog);
            answer(*dialog);
        });
        TestTracewinWalks::ui(w).filter->click();
    }
    static void acceptFilter(Tracewin &w, ModalAnswerer &answerer, const MtFilter &filter)
    {
        runFilter(w, answerer, [filter](SearchAndFilterDialog &d) {
            d.setFilter(filter);
            d.accept();
        });
    }

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails, so they may rely
    // on the folder.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void search_data()
    {
        QTest::addColumn<QString>("viewKind");
        // False does not mean both buses: search() then sets a filter that passes neither, so
        // nothing matches.
        QTest::addColumn<bool>("busBOnly");
        QTest::addColumn<quint64>("start");
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<QStringList>("boxes");

        using B = QMessageBox;
        // Both kinds run the same rows with the same numbers, because start and result are
        // positions in the view, not message numbers in the file.
        for (const QString &kind : {QStringLiteral("plain"), QStringLiteral("filtered")}) {
            const QByteArray k = kind.toLatin1() + ": ";
            // Starting at 0, the walk has seen the whole view when it reaches the end. There is
            // nothing to wrap to, and only the final box comes.
            QTest::newRow(k + "no match from 0, no question")
                << kind << false << quint64(0) << QList<Press>{{{B::Ok}, 0}} << QStringList{kNotFound};
            // From 10 of 20 the end is reached with 0 to 9 unseen, hence the question. After Yes
            // these are walked too, the second box reports the failure, and the position is still
            // 10.
            QTest::newRow(k + "no match from the middle, Yes")
                << kind << false << quint64(10) << QList<Press>{{{B::Yes, B::Ok}, 10}} << QStringList{kWrap, kNotFound};
            QTest::newRow(k + "no match from the middle, No")
                << kind << false << quint64(10) << QList<Press>{{{B::No}, 10}} << QStringList{kWrap};
            // Message 6 does not match, so the first press stops at 7. The second goes on from 8,
            // reaches the end, wraps after Yes and finds 5. The third goes on from 6 and finds 7
            // without a question, so kWrap appears once in all.
            QTest::newRow(k + "wrap 6 -> 7 -> 5 -> 7")
                << kind << true << quint64(6) << QList<Press>{{{}, 7}, {{B::Yes}, 5}, {{}, 7}} << QStringList{kWrap};
            // The first press examines the current message itself and stays at 5. The second must
            // go on from 6, or it would find 5 for ever.
            QTest::newRow(k + "the current message matches")
                << kind << true << quint64(5) << QList<Press>{{{}, 5}, {{}, 7}} << QStringList{};
            // After Yes the search ends silently: the position stays and no "not found" box
            // follows.
            QTest::newRow(k + "cancelled")
                << kind << false << quint64(0) << QList<Press>{{{B::Yes}, 0, true}} << QStringList{kConfirm};
            // The refused cancel uses up No, and the walk then runs to its end, where Ok answers
            // the "not found" box.
            QTest::newRow(k + "cancel refused")
                << kind << false << quint64(0) << QList<Press>{{{B::No, B::Ok}, 0, true}}
                << QStringList{kConfirm, kNotFound};
        }
        // The message after the only one is that one again, so the second press finds it anew
        // without asking to wrap.
        QTest::newRow("one message, matching")
            << QStringLiteral("one") << true << quint64(0) << QList<Press>{{{}, 0}, {{}, 0}} << QStringList{};
        QTest::newRow("one message, none")
            << QStringLiteral("one") << false << quint64(0) << QList<Press>{{{B::Ok}, 0}} << QStringList{kNotFound};
    }

    // Positions in the view: matches at 5 and 7 of 20.  The filtered view
    // holds the even messages of 40, whose bus-B ones are 10 and 14.
    void search()
    {
        QFETCH(QString, viewKind);
        QFETCH(bool, busBOnly);
        QFETCH(quint64, start);
        QFETCH(QList<Press>, presses);
        QFETCH(QStringList, boxes);

        std::unique_ptr<TraceFile> file;
        // In the filtered trace 11 and 13 are on bus B as well but are odd, so the view leaves
        // them out. A search that went through the file instead of the view would stop at them.
        if (viewKind == QLatin1String("plain"))
            file = openTrace(busMessages(20, {5, 7}));
        else if (viewKind == QLatin1String("filtered"))
            file = openTrace(busMessages(40, {10, 14, 11, 13}));
        else
            file = openTrace(busMessages(1, {0}));
        QVERIFY(file);

        Tracewin w(nullptr, nullptr);
        w.resize(700, 500);
        w.show();
        w.setTraceFile(file.get());
        if (viewKind == QLatin1String("filtered")) {
            auto view = std::make_unique<FilteredTrace>();
            // Twenty entries, 0 to 38, so position p shows message 2p: position 5 is message 10
            // and position 7 is message 14.
            for (quint64 m = 0; m < 40; m += 2)
                QVERIFY(view->append(m));
            TestTracewinWalks::setView(w, std::move(view));
        }
        TestTracewinWalks::show(w, start);
        // Makes sure of the starting point, since a row expecting an unchanged position would
        // prove nothing if the window had not gone there.
        QCOMPARE(TestTracewinWalks::position(w), start);
        TestTracewinWalks::searchDialog(w).setFilter(busBOnly ? busFilter(false, true) : busFilter(false, false));

        ModalAnswerer answerer;
        // The progress window closes by itself and needs no answer. It is kept out of the records,
        // which the counts and indexes in these tests depend on.
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        QList<quint64> positions;
        // All presses happen inside this one handler, while the search dialog is open, because the
        // button belongs to the dialog. The boxes come up nested in it and take the answers queued
        // below.
        answerer.answerNextWith([&](QWidget *modal) {
            auto *dialog = qobject_cast<SearchAndFilterDialog *>(modal);
            QVERIFY(dialog);
            auto *next = dialog->findChild<QPushButton *>(QStringLiteral("bNext"));
            QVERIFY(next);
            for (const Press &press : presses) {
                // The click below runs the whole search, boxes included, before it returns, so
                // both the answers and the cancelling have to be prepared first.
                for (auto a : press.answers)
                    answerer.answerNext(a);
                if (press.cancel)
                    cancelAtFirstLook();
                next->click();
                positions << TestTracewinWalks::position(w);
            }
            // Closes the dialog, which lets the click on the search button below return.
            dialog->reject();
        });
        TestTracewinWalks::ui(w).search->click();

        QList<quint64> expected;
        for (const Press &press : presses)
            expected << press.position;
        QCOMPARE(positions, expected);
        QCOMPARE(boxTexts(answerer), boxes);
        // Nothing pending means every expected box came. Nothing unexpected means no other window
        // asked for an answer.
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.unexpected(), 0);
        // Every box of a search stands over the search dialog.
        for (const auto &r : answerer.records()) {
            // The cancel question is left out, because it belongs to the progress of the walk and
            // not to the search dialog.
            if (r.className == QLatin1String("QMessageBox") && r.text != kConfirm)
                QCOMPARE(r.parent.data(), &TestTracewinWalks::searchDialog(w));
        }
        QVERIFY(!progressWindow());
    }

    void searchInAnEmptyViewOpensNothing()
    {
        auto file = openTrace({});
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.show();
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        TestTracewinWalks::ui(w).search->click();
        // The second way into the search, called directly, must do as little as the button does in
        // an empty view.
        w.search_next();
        // Whatever the clicks queued has run.
        zor::test::settle();
        QCOMPARE(answerer.records().size(), 0);
    }

    void searchBoxesSayTheirTitleAndButtons()
    {
        auto file = openTrace(busMessages(20, {}));
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.show();
        w.setTraceFile(file.get());
        // A start past 0 is needed for the wrap question to come up at all.
        TestTracewinWalks::show(w, 10);
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        TestTracewinWalks::searchDialog(w).setFilter(busFilter(false, false));
        answerer.answerNextWith([&](QWidget *modal) {
            answerer.answerNext(QMessageBox::Yes);
            answerer.answerNext(QMessageBox::Ok);
            modal->findChild<QPushButton *>(QStringLiteral("bNext"))->click();
            static_cast<QDialog *>(modal)->reject();
        });
        TestTracewinWalks::ui(w).search->click();
        // The search dialog, the wrap question and the final message, in this order. The indexes
        // below rely on it.
        QCOMPARE(answerer.records().size(), 3);
        const auto &question = answerer.records().at(1);
        QCOMPARE(question.title, QStringLiteral("Поиск"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.defaultButton, QMessageBox::Yes);
        const auto &info = answerer.records().at(2);
        QCOMPARE(info.title, QStringLiteral("Поиск"));
        QCOMPARE(info.icon, QMessageBox::Information);
        QCOMPARE(info.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<quint64>("current");
        QTest::addColumn<std::vector<quint64>>("view"); // empty with identity: the whole trace
        // Tells apart the two meanings of an empty list: with true the window shows the whole
        // trace, with false nothing passed.
        QTest::addColumn<bool>("identity");
        QTest::addColumn<quint64>("position");

        // The matches are 5 and 7, each with two neighbours on either side: 3 to 7 and 5 to 9. The
        // ranges overlap, and a message in both is listed once.
        const std::vector<quint64> around{3, 4, 5, 6, 7, 8, 9};
        // The current message 6 passes and stays current, at index 3 of the view.
        QTest::newRow("additional 2, current inside") << "b2" << quint64(6) << around << false << quint64(3);
        // Message 12 is not in the view and lies past its last one, so the position becomes the
        // last index, 6, which is message 9.
        QTest::newRow("additional 2, current after") << "b2" << quint64(12) << around << false << quint64(6);
        QTest::newRow("additional 2, current before") << "b2" << quint64(1) << around << false << quint64(0);
        // The neighbours before 0 do not exist, so the range is cut to 0, 1, 2. The current
        // message 4 lies past it, which gives the last index, 2.
        QTest::newRow("a match at 0") << "b0" << quint64(4) << std::vector<quint64>{0, 1, 2} << false << quint64(2);
        // When everything passes, the window goes back to the whole trace instead of keeping a
        // filtered view of all 20 messages.
        QTest::newRow("all pass") << "all" << quint64(6) << std::vector<quint64>{} << true << quint64(6);
        QTest::newRow("not enabled") << "off" << quint64(6) << std::vector<quint64>{} << true << quint64(6);
        QTest::newRow("none pass") << "none" << quint64(6) << std::vector<quint64>{} << false << quint64(0);
        QTest::newRow("cancelled") << "cancel" << quint64(6) << std::vector<quint64>{} << true << quint64(6);
    }

    void filter()
    {
        QFETCH(QString, how);
        QFETCH(quint64, current);
        QFETCH(std::vector<quint64>, view);
        QFETCH(bool, identity);
        QFETCH(quint64, position);

        // Only the "b0" row has its match at the very start; the other rows share the matches 5
        // and 7.
        const std::set<unsigned> busB = how == QLatin1String("b0") ? std::set<unsigned>{0} : std::set<unsigned>{5, 7};
        auto file = openTrace(busMessages(20, busB));
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.resize(700, 500);
        w.show();
        w.setTraceFile(file.get());
        TestTracewinWalks::show(w, current);

        // This filter serves the rows "b2", "b0" and "cancel"; the others replace it below.
        MtFilter filter = busFilter(false, true, true, 2);
        if (how == QLatin1String("all"))
            filter = busFilter(true, true);
        else if (how == QLatin1String("off"))
            filter = busFilter(false, true, false, 2);
        else if (how == QLatin1String("none"))
            filter = busFilter(false, false);

        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // The walk starts once the dialog is accepted, so the answer to the cancel question and
        // the press of Cancel are both prepared before accept().
        if (how == QLatin1String("cancel")) {
            answerer.answerNextWith([&](QWidget *modal) {
                auto *d = qobject_cast<SearchAndFilterDialog *>(modal);
                d->setFilter(filter);
                answerer.answerNext(QMessageBox::Yes);
                cancelAtFirstLook();
                d->accept();
            });
            TestTracewinWalks::ui(w).filter->click();
        } else {
            acceptFilter(w, answerer, filter);
        }
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.unexpected(), 0);

        QCOMPARE(TestTracewinWalks::identityView(w), identity);
        if (identity) {
            QCOMPARE(TestTracewinWalks::viewNumbers(w).size(), std::size_t(20));
        } else {
            QCOMPARE(TestTracewinWalks::viewNumbers(w), view);
        }
        QCOMPARE(TestTracewinWalks::position(w), position);
        // The click itself toggles a checkable button, so in the identity rows, the cancelled one
        // included, the window has to put it back.
        QCOMPARE(TestTracewinWalks::ui(w).filter->isChecked(), !identity);
        QCOMPARE(TestTracewinWalks::ui(w).filter->toolTip(),
                 identity ? QStringLiteral("Фильтр") : QStringLiteral("Применен фильтр"));
        if (how == QLatin1String("none"))
            QCOMPARE(TestTracewinWalks::prepared(w), 0u);
        // The accepted filter is kept, and the dialog shows it next time.
        QCOMPARE(TestTracewinWalks::currentFilter(w).chA, filter.chA);
        // Checked in the cancelled row too: there the view is left alone, but the accepted filter
        // is still kept.
        QCOMPARE(TestTracewinWalks::currentFilter(w).additional, filter.additional);
        QVERIFY(!progressWindow());
    }

    void rejectingChangesOnlyTheButton()
    {
        auto file = openTrace(busMessages(20, {5, 7}));
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.show();
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        // With no neighbours asked for, exactly the two matches remain. This is the state that the
        // rejected dialog must leave as it is.
        acceptFilter(w, answerer, busFilter(false, true, true, 0));
        QCOMPARE(TestTracewinWalks::viewNumbers(w), (std::vector<quint64>{5, 7}));
        // The rejected filter differs from the one in force in both buses and in being switched
        // off, so taking over any of it would show in the checks below.
        runFilter(w, answerer, [](SearchAndFilterDialog &d) {
            d.setFilter(busFilter(true, true, false));
            d.reject();
        });
        QCOMPARE(TestTracewinWalks::viewNumbers(w), (std::vector<quint64>{5, 7}));
        // The click that opened the dialog toggled the button, so it has to be set again after the
        // rejection.
        QVERIFY(TestTracewinWalks::ui(w).filter->isChecked());
        QCOMPARE(TestTracewinWalks::ui(w).filter->toolTip(), QStringLiteral("Применен фильтр"));
        QCOMPARE(TestTracewinWalks::currentFilter(w).chA, false);
    }

    void unboundDoesNothing()
    {
        Tracewin w(nullptr, nullptr);
        w.show();
        ModalAnswerer answerer;
        TestTracewinWalks::ui(w).filter->click();
        // Lets queued events run first, so that a box opened with a delay would still be counted.
        zor::test::settle();
        QCOMPARE(answerer.records().size(), 0);
        QVERIFY(!TestTracewinWalks::ui(w).filter->isChecked());
        QCOMPARE(TestTracewinWalks::ui(w).filter->toolTip(), QStringLiteral("Фильтр"));
        w.exportTrace();
        QCOMPARE(answerer.records().size(), 0);
    }

    void bindingDropsTheFilterAndItsButton()
    {
        auto file = openTrace(busMessages(20, {5, 7}));
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.show();
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        acceptFilter(w, answerer, busFilter(false, true, true, 0));
        QVERIFY(TestTracewinWalks::ui(w).filter->isChecked());
        // A new recording rebinds through the file's reset().
        emit file->reset();
        // The new binding shows the whole trace, and the button and its tip have to follow,
        // although nobody clicked it.
        QVERIFY(TestTracewinWalks::identityView(w));
        QVERIFY(!TestTracewinWalks::ui(w).filter->isChecked());
        QCOMPARE(TestTracewinWalks::ui(w).filter->toolTip(), QStringLiteral("Фильтр"));
    }

    // The filtered view cannot keep its entries: the view stays, and the
    // box names the temporary folder.
    void failedWalks_data()
    {
        QTest::addColumn<bool>("missingFolder");
        QTest::newRow("TMPDIR missing") << true;
        QTest::newRow("RLIMIT_FSIZE mid-walk") << false;
    }
    void failedWalks()
    {
        QFETCH(bool, missingFolder);
        // Two messages of 3000 give a small first view. The second filter passes the other 2998,
        // and at eight bytes an entry that makes 23984 bytes, well past the limit of 12000.
        std::set<unsigned> busB{1, 2};
        auto file = openTrace(busMessages(3000, busB));
        QVERIFY(file);
        Tracewin w(nullptr, nullptr);
        w.show();
        w.setTraceFile(file.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        acceptFilter(w, answerer, busFilter(false, true, true, 0));
        QCOMPARE(TestTracewinWalks::viewNumbers(w), (std::vector<quint64>{1, 2}));
        // Position 1 rather than 0, so that a failed walk which reset the position would be
        // noticed.
        TestTracewinWalks::show(w, 1);

        // The folder "gone" is never created, so the entries cannot be stored at all; "tmp" is
        // created, and there the writing fails on the way.
        const QString folder = missingFolder ? dir_.filePath(QStringLiteral("gone"))
                                             : dir_.filePath(QStringLiteral("tmp"));
        if (!missingFolder)
            QVERIFY(QDir().mkpath(folder));
        // Set only now, because the first filter above had to succeed in the usual temporary
        // folder.
        TempDirOverride tmp(folder);
        {
            // Every message of bus A passes: about 24 KB of entries, more
            // than the limit lets through.
            std::unique_ptr<FileSizeLimit> limit;
            // Declared outside the condition so that it lives through the click below, and inside
            // the block so that it ends before the results are checked.
            if (!missingFolder)
                limit = std::make_unique<FileSizeLimit>(12000);
            const MtFilter busA = busFilter(true, false, true, 0);
            answerer.answerNextWith([busA](QWidget *modal) {
                auto *d = qobject_cast<SearchAndFilterDialog *>(modal);
                d->setFilter(busA);
                d->accept();
            });
            // Meant for the failure box, which follows the filter dialog and therefore takes the
            // second answer.
            answerer.answerNext(QMessageBox::Ok);
            TestTracewinWalks::ui(w).filter->click();
        }
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.unexpected(), 0);
        const auto &box = answerer.records().last();
        QCOMPARE(box.title, QStringLiteral("Отказ"));
        QCOMPARE(box.text, QStringLiteral("Ошибка записи в файл ") + folder);
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The filter dialog has been closed by now, so the box stands over the viewer, unlike the
        // boxes of a search.
        QCOMPARE(box.parent.data(), &w);
        QCOMPARE(TestTracewinWalks::viewNumbers(w), (std::vector<quint64>{1, 2}));
        QCOMPARE(TestTracewinWalks::position(w), quint64(1));
        QVERIFY(TestTracewinWalks::ui(w).filter->isChecked());
    }

    // The search dialog moves right by as much as lies between its left edge
    // and the words table's, no further than to the screen's right edge (the
    // rule's own reckoning, one pixel past the last), and centres on the main
    // window's height; a dialog already right of the table stays.
    void searchDialogPlacement_data()
    {
        QTest::addColumn<int>("hostX");
        QTest::addColumn<QString>("expected");
        // The host is 1000 wide, so at -1100 it lies wholly left of 0. The table is then far from
        // the screen's right edge, and the dialog can reach it.
        QTest::newRow("up to the words table") << -1100 << QStringLiteral("table");
        QTest::newRow("up to the screen's edge") << 0 << QStringLiteral("screen");
        QTest::newRow("already right of the table") << 0 << QStringLiteral("stays");
    }
    void searchDialogPlacement()
    {
        QFETCH(int, hostX);
        QFETCH(QString, expected);
        std::unique_ptr<TraceFile> file = openTrace(busMessages(20, {5, 7}));
        QVERIFY(file);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *w = new Tracewin(&host, nullptr);
        layout->addWidget(w);
        host.setGeometry(hostX, 40, 1000, 500);
        host.show();
        // The table's place on the screen is read below, which needs the host shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        w->setTraceFile(file.get());

        SearchAndFilterDialog &dialog = TestTracewinWalks::searchDialog(*w);
        // The width enters the positions reckoned below, so it has to be settled before them.
        dialog.adjustSize();
        const int tableX = TestTracewinWalks::ui(*w).wordview->mapToGlobal(QPoint(0, 0)).x();
        // QRect::right() is the last pixel inside, left + width - 1, which is why ones are added
        // and taken away below.
        const int screenRight = QGuiApplication::primaryScreen()->geometry().right();
        if (expected == QLatin1String("table"))
            dialog.move(tableX - 50, 7); // 50 px short of the table, more room than that
        else if (expected == QLatin1String("screen"))
            dialog.move(screenRight - 100 - dialog.width() + 1, 7); // 100 px of room, the table further
        else
            dialog.move(tableX + 10, 7);
        // Free pixels between the dialog's last one and the screen's. In the "screen" row, with a
        // right edge of 1919 and a dialog 400 wide, x is 1420, the last pixel 1819 and the room
        // 100.
        const int room = screenRight - (dialog.x() + dialog.width() - 1);
        const QPoint before = dialog.pos();
        // Without more than 50 px of room the screen's edge would stop the dialog first, and the
        // row would test the other limit.
        if (expected == QLatin1String("table"))
            QVERIFY2(
                room > 50,
                qPrintable(
                    QStringLiteral("room %1, table at %2, dialog %3 wide").arg(room).arg(tableX).arg(dialog.width())));
        TestTracewinWalks::placeSearchDialog(*w);

        // The whole position is compared: a dialog that stays is not centred on the height either.
        if (expected == QLatin1String("stays")) {
            QCOMPARE(dialog.pos(), before);
            return;
        }
        // With the host at y 40 and 500 high, a dialog 300 high goes to 40 + 250 - 150 = 140. The
        // y of 7 set above makes the move visible.
        QCOMPARE(dialog.y(), host.y() + host.height() / 2 - dialog.height() / 2);
        if (expected == QLatin1String("table")) {
            QCOMPARE(dialog.x(), tableX);
        } else {
            // The dialog can move 101 px here, 100 of room and the one past the edge. The table
            // has to be further off than that, or it would be the limit.
            QVERIFY2(tableX - before.x() > 101, qPrintable(QString::number(tableX - before.x())));
            QCOMPARE(dialog.x() + dialog.width() - 1, screenRight + 1);
        }
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestTracewinSearchFilter)
#include "test_tracewin_walks.moc"
