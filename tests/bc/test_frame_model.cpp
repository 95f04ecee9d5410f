// The frame list's model: the announcements the window makes around its list
// changes under QAbstractItemModelTester, the refreshes, and a row's text
// read back from its HTML, written out by hand.
#include "bccontrol.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "framemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using namespace bctest;

namespace {

zor::device::BcConfig &bc()
{
    return currentConfig()->bc;
}

// The window's list operations, each with the announcement it makes.
void insertAt(FrameModel &model, int pos, const Msg &m)
{
    model.beginInsertAfter(pos - 1);
    bc().messages.insert(bc().messages.begin() + pos, makeMessage(m));
    model.endInsert();
}

void removeAt(FrameModel &model, int row)
{
    model.beginRemove(row);
    delete bc().messages[std::size_t(row)];
    bc().messages.erase(bc().messages.begin() + row);
    model.endRemove();
}

void moveUp(FrameModel &model, int row)
{
    QVERIFY(model.beginMoveUp(row));
    std::swap(bc().messages[std::size_t(row - 1)], bc().messages[std::size_t(row)]);
    model.endMove();
}

void moveDown(FrameModel &model, int row)
{
    QVERIFY(model.beginMoveDown(row));
    std::swap(bc().messages[std::size_t(row)], bc().messages[std::size_t(row + 1)]);
    model.endMove();
}

QString plainOf(const QVariant &html)
{
    QTextDocument doc;
    doc.setHtml(html.toString());
    return doc.toPlainText();
}

// The frame's messages by their first command word, top to bottom.
QList<int> gapsOf(const FrameModel &model)
{
    QList<int> gaps;
    for (int i = 0; i < model.rowCount(); ++i)
        gaps << int(bc().messages[std::size_t(i)]->gap);
    return gaps;
}

QStringList &testerFindings()
{
    static QStringList findings;
    return findings;
}

void collectTesterFindings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        testerFindings() << message;
}

} // namespace

class TestFrameModel : public QObject
{
    Q_OBJECT

private slots:
    void init() { rig = std::make_unique<ControlRig>(); }
    void cleanup() { rig.reset(); }

    void rowsBelongToTheRootOnly()
    {
        setFrame({twoWords(), twoWords()});
        FrameModel model(&bc());
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.rowCount(model.index(0)), 0);
        QCOMPARE(model.rowCount(model.index(1)), 0);
        const QAbstractItemModel &base = model;
        QVERIFY(!base.hasChildren(model.index(0)));
        QCOMPARE(int(model.widthMode()), 0);
        QVERIFY(model.details());
    }

    // Each list operation the window makes, announced as it makes it, with
    // the tester watching; the rows end up where the list says.
    void listOperationsUnderTheTester()
    {
        setFrame({});
        FrameModel model(&bc());
        // A row's text begins with its number and tells how it follows the
        // row before it, so an insert or a removal changes the texts of the
        // rows after it: the tester's check that the neighbours of a change
        // keep their data cannot hold.  Every other finding fails the test.
        const QtMessageHandler previous = qInstallMessageHandler(collectTesterFindings);
        testerFindings().clear();
        {
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

            insertAt(model, 0, twoWords(1)); // into the empty frame
            insertAt(model, 0, twoWords(2)); // at the top
            insertAt(model, 2, twoWords(3)); // at the end
            insertAt(model, 1, twoWords(4)); // in the middle
            QCOMPARE(gapsOf(model), (QList<int>{2, 4, 1, 3}));

            moveUp(model, 1); // the top edge
            QCOMPARE(gapsOf(model), (QList<int>{4, 2, 1, 3}));
            moveDown(model, 2); // the bottom edge
            QCOMPARE(gapsOf(model), (QList<int>{4, 2, 3, 1}));
            moveDown(model, 0);
            moveUp(model, 3);
            QCOMPARE(gapsOf(model), (QList<int>{2, 4, 1, 3}));

            removeAt(model, 0); // first
            removeAt(model, 2); // last
            QCOMPARE(gapsOf(model), (QList<int>{4, 1}));
            removeAt(model, 1);
            removeAt(model, 0); // the only one
            QCOMPARE(model.rowCount(), 0);
            model.refreshAll();

            // Reading every row after a change is the tester's own check.
            setFrame({twoWords(), twoWords()});
            model.refreshAll();
            model.refreshRow(1);
        }
        qInstallMessageHandler(previous);
        QStringList findings;
        int neighbourTexts = 0;
        for (const QString &f : testerFindings()) {
            if (f.contains(QLatin1String("(c.next)")) || f.contains(QLatin1String("(c.last)")))
                ++neighbourTexts;
            else
                findings << f;
        }
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        // The check above did run: the inserts and removals met it.
        QVERIFY(neighbourTexts > 0);
    }

    void announcementsNameTheRows()
    {
        setFrame({twoWords(), twoWords(), twoWords()});
        FrameModel model(&bc());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsAboutToBeMoved);

        insertAt(model, 0, twoWords()); // beginInsertAfter(-1): row 0
        insertAt(model, 4, twoWords()); // after the last row
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 0);
        QCOMPARE(inserted.at(1).at(1).toInt(), 4);

        removeAt(model, 4);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 4);

        moveUp(model, 2);   // row 2 goes before row 1
        moveDown(model, 1); // row 1 goes below row 2: destination 3
        QCOMPARE(moved.size(), 2);
        QCOMPARE(moved.at(0).at(1).toInt(), 2);
        QCOMPARE(moved.at(0).at(4).toInt(), 1);
        QCOMPARE(moved.at(1).at(1).toInt(), 1);
        QCOMPARE(moved.at(1).at(4).toInt(), 3);
    }

    void refreshes()
    {
        setFrame({});
        FrameModel model(&bc());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // An empty frame has no rows to announce.
        model.refreshAll();
        model.setWidthMode(msglayout::WidthMode::Medium);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(int(model.widthMode()), 1);

        setFrame({twoWords(), twoWords(), twoWords()});
        model.setWidthMode(msglayout::WidthMode::Wide);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(2));
        QCOMPARE(int(model.widthMode()), 2);

        model.setDetails(false);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!model.details());

        model.refreshRow(1);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(1));
        QCOMPARE(changed.at(1).at(1).toModelIndex(), model.index(1));

        model.refreshAll();
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(2).at(1).toModelIndex(), model.index(2));
    }

    // A refresh says a row's text may have changed: the size typeset from
    // its text stays while the text is the same (a re-check of the frame
    // refreshes every row, most of them unchanged) and goes once it differs.
    void refreshedRowsKeepTheirSizesWhileTheirTextsStay()
    {
        setFrame({twoWords(), twoWords(), twoWords()});
        FrameModel model(&bc());
        RowSizeCache &sizes = model.rowSizes();
        const RowSizeCache::Key key{300, QFont(), true};
        const auto textOf = [&model](int row) { return [&model, row] { return model.index(row).data().toString(); }; };
        for (int row = 0; row < 3; ++row)
            sizes.store(row, 3, key, QSize(100, 20 + row), textOf(row)());

        model.refreshRow(1); // also touches row 2 (its predecessor changed) and row 0
        for (int row = 0; row < 3; ++row)
            QCOMPARE(sizes.size(row, 3, key, textOf(row)), QSize(100, 20 + row));

        bc().messages[1]->datawords[0].co_da ^= 0xFF; // row 1's text changes, the others' do not
        model.refreshRow(1);
        QCOMPARE(sizes.size(1, 3, key, textOf(1)), QSize());
        QCOMPARE(sizes.size(2, 3, key, textOf(2)), QSize(100, 22));
    }

    void otherRolesAreInvalid()
    {
        setFrame({twoWords()});
        FrameModel model(&bc());
        const QModelIndex i = model.index(0);
        QVERIFY(model.data(i, Qt::DisplayRole).isValid());
        for (int role : {int(Qt::DecorationRole), int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::FontRole),
                         int(Qt::SizeHintRole), int(Qt::UserRole)})
            QVERIFY2(!model.data(i, role).isValid(), qPrintable(QString::number(role)));
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    }

    void rowTexts_data()
    {
        QTest::addColumn<bool>("faulty");
        QTest::addColumn<int>("widthMode");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QStringList>("lines");

        // Row 12 after twelve like it: the minimum gap after a message of
        // 368 ticks is 376 ticks, 94.00 us.
        const QStringList plain0 = {"0012 А 0822 (01-0-01-02)", "       КШОУ",     "     * ИНТЕРВАЛ 94.00 МКС ",
                                    "       ОТ НАЧАЛА ПРЕД.",   "       СЕГМЕНТА", "       1111 2222"};
        QTest::newRow("plain, width 0, details") << false << 0 << true << plain0;
        QTest::newRow("plain, width 0, no details") << false << 0 << false << plain0;
        const QStringList plain2 = {"0012 А 0822 (01-0-01-02)", "       КШОУ",
                                    "     * ИНТЕРВАЛ 94.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА", "       1111 2222"};
        QTest::newRow("plain, width 2, details") << false << 2 << true << plain2;

        // An error type in the command word and in data word 1.
        QTest::newRow("faulty, width 0, details") << true << 0 << true << QStringList{"0012 А 0822 (01-0-01-02)",
                                                                                      "       КШОУ",
                                                                                      "     * ИНТЕРВАЛ 94.00 МКС ",
                                                                                      "       ОТ НАЧАЛА ПРЕД.",
                                                                                      "       СЕГМЕНТА",
                                                                                      "       1111 2222",
                                                                                      "     * ОШИБКИ КОДИРОВАНИЯ",
                                                                                      "  КС 0 01780021 00030822",
                                                                                      "  СД 1 00000021 00022222"};
        QTest::newRow("faulty, width 0, no details")
            << true << 0 << false
            << QStringList{"0012 А 0822 (01-0-01-02)", "       КШОУ",     "     * ИНТЕРВАЛ 94.00 МКС ",
                           "       ОТ НАЧАЛА ПРЕД.",   "       СЕГМЕНТА", "       1111 2222",
                           "     * ОШИБКИ КОДИРОВАНИЯ"};
        QTest::newRow("faulty, width 2, details") << true << 2 << true
                                                  << QStringList{"0012 А 0822 (01-0-01-02)",
                                                                 "       КШОУ",
                                                                 "     * ИНТЕРВАЛ 94.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА",
                                                                 "       1111 2222",
                                                                 "     * ОШИБКИ КОДИРОВАНИЯ",
                                                                 "       КС 0 01780021 00030822",
                                                                 "       СД 1 00000021 00022222"};
        QTest::newRow("faulty, width 2, no details")
            << true << 2 << false
            << QStringList{"0012 А 0822 (01-0-01-02)", "       КШОУ",
                           "     * ИНТЕРВАЛ 94.00 МКС ОТ НАЧАЛА ПРЕД. СЕГМЕНТА", "       1111 2222",
                           "     * ОШИБКИ КОДИРОВАНИЯ"};
    }

    void rowTexts()
    {
        QFETCH(bool, faulty);
        QFETCH(int, widthMode);
        QFETCH(bool, details);
        QFETCH(QStringList, lines);

        std::vector<Msg> frame(13, twoWords());
        if (faulty) {
            Msg &m = frame[12];
            m.commands[0].co_da |= 0x30000u;
            m.data[1].co_da |= 0x20000u;
        }
        setFrame(frame);
        FrameModel model(&bc());
        model.setDetails(details);
        model.setWidthMode(msglayout::WidthMode(widthMode));
        const QVariant text = model.data(model.index(12));
        QVERIFY(text.toString().startsWith(QStringLiteral("<pre style=\"font-weight: bold;\">")));
        QCOMPARE(plainOf(text), lines.join(QLatin1Char('\n')));
    }

private:
    std::unique_ptr<ControlRig> rig;
};

QTEST_MAIN(TestFrameModel)
#include "test_frame_model.moc"
