// The trace viewer's words table and flags table over traces written with
// TraceFile: each word's label, value, colour and weight, the flags of the
// selected word, the model's contract while navigating, a faulty word that
// stays red when selected, and renders to look at.
#include "look_check.h"
#include "message_trace.h"
#include "settle.h"
#include "tracefile.h"
#include "tracewin.h"
#include "ui_tracewin.h"
#include "wordsmodel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tracetest;

namespace {

// The direction argument of commandWord. It decides bit 0x0400 of the word: address 5, subaddress
// 1, count 2 reads 2822 with R and 2C22 with T.
constexpr bool R = false;
constexpr bool T = true;

// One row of the words table as it should read.
struct WordRow
{
    const char *label;
    const char *hex;
    // Word flagged by the decoder: red in both columns; else black label
    // and blue value.
    bool red;
    // In the expected rows command and status words are bold and data words are not, a data word
    // flagged red included.
    bool bold;
};

// One message and the rows the table should show for it, one row for each word in the order sent.
// The name is used only in failure messages.
struct LabelCase
{
    const char *name;
    WordRun run;
    std::vector<WordRow> rows;
};

// One case of the flags table: the word selected, then for the 12 rows the
// text of column 0 and the foreground of both columns: 'r' red, 'k' black,
// '-' never set.
struct FlagCase
{
    const char *name;
    WordRun run;
    // Zero-based row to select in the words table, which is also the word's place in the run.
    int row;
    // checkFlags reads these with value(), so a list that is too short gives an empty string and a
    // failed comparison, not an access past the end.
    QStringList texts;
    // Needs 12 characters, since checkFlags indexes it by row. In "-k--rkkkk-kk" row 4 is red,
    // rows 0, 2, 3 and 9 have no colour of their own, and the others are black.
    const char *colours;
};

// Writes the runs as messages 1000 ticks apart, after a first message of
// their own so that each has a previous message.
std::vector<TraceMessage> spaced(const std::vector<WordRun> &runs)
{
    std::vector<TraceMessage> messages;
    quint64 start = 1000;
    WordRun lead(start);
    // The lead takes position 0, so the run at index i of the argument becomes message i + 1. The
    // tests address their cases by that number.
    lead.cs(commandWord(1, T, 1, 1)).cs(statusWord(1), 40).mark().dw(0x0001);
    messages.push_back(messageOf(lead));
    start = lead.end() + 1000;
    for (const WordRun &pattern : runs) {
        // The same words, moved to the new start and keeping the bus.
        const quint64 shift = start - pattern.startOf(0);
        TraceMessage m = messageOf(pattern, pattern.words.front().isBusB());
        // A stamp holds the word's end tick within the second and a latch field. Both have to move
        // by the same shift as the message start, or the words would no longer agree with it.
        for (WordRecord &w : m.words) {
            // The sum is kept in 64 bits and reduced by kSecond afterwards. A word ending 300
            // ticks before the end of a second, shifted by 1000, lands on tick 700 of a later one.
            const quint64 end = (w.stamp & WordRecord::STAMP_TICK_MASK) + shift;
            // The tick and latch fields are cleared and rebuilt, and the other bits of the stamp
            // are kept. Masking the latch sum drops the carry out of its field, so the latch wraps
            // instead of spilling into other bits.
            w.stamp = (w.stamp & ~WordRecord::STAMP_TICK_MASK & ~WordRecord::STAMP_LATCH_MASK) | quint32(end % kSecond)
                      | (((w.stamp & WordRecord::STAMP_LATCH_MASK) + (shift << WordRecord::STAMP_LATCH_SHIFT))
                         & WordRecord::STAMP_LATCH_MASK);
        }
        m.start += shift;
        messages.push_back(m);
        // The next run is placed from the end of the copy just moved, not from the pattern, so the
        // messages follow each other in time without overlapping.
        start = m.start + m.duration + 1000;
    }
    return messages;
}

bool isRed(QRgb p)
{
    // Limits instead of an exact match let the softened edges of red glyphs count. White and black
    // fail, on green and on red respectively, and so does the pure blue of a value.
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}

} // namespace

class TestWordsTable : public QObject
{
    Q_OBJECT

private:
    // Holds the trace files of all the tests, so each test that writes one uses a file name of its
    // own. The folder and its contents are removed with the test object.
    QTemporaryDir dir_;

    static const Ui_Tracewin &ui(Tracewin &w) { return *w.form(); }
    // Positions count from 0, and 0 is the lead message that spaced() puts in front.
    static void show(Tracewin &w, quint64 position) { w.pager().showPage(position, -1); }

    // The order of the cases matters to other tests. looks() takes index 4 as the
    // terminal-to-terminal transfer, redWhenSelected() and looks() take the last as the parity
    // fault, and modelContract() makes message 4 unreadable and expects six rows in message 5. Add
    // a new case before the last one but after index 4.
    static std::vector<LabelCase> labelCases()
    {
        // The count field does not always give the number of data rows: the mode code 17 has a
        // single one. The broadcast has no status row, as no terminal answers address 31. Two
        // command words are numbered, while two status words share one label. In the data sync
        // case 0BAD stands where the status word was due, so it is labelled as data and flagged.
        return {
            {"receive",
             WordRun().cs(commandWord(5, R, 1, 2)).dw(0x1111).dw(0x2222).cs(statusWord(5), 40).mark(),
             {{"КС   ", "2822", false, true},
              {"СД 1 ", "1111", false, false},
              {"СД 2 ", "2222", false, false},
              {"ОС   ", "2800", false, true}}},
            {"transmit, bus B",
             WordRun(1000, true).cs(commandWord(5, T, 1, 2)).cs(statusWord(5), 40).mark().dw(0xBEEF).dw(0xcafe),
             {{"КС   ", "2C22", false, true},
              {"ОС   ", "2800", false, true},
              {"СД 1 ", "BEEF", false, false},
              {"СД 2 ", "CAFE", false, false}}},
            {"mode code with data word",
             WordRun().cs(commandWord(5, R, 0, 17)).dw(0x0001).cs(statusWord(5), 40).mark(),
             {{"КС   ", "2811", false, true}, {"СД 1 ", "0001", false, false}, {"ОС   ", "2800", false, true}}},
            {"broadcast",
             WordRun().cs(commandWord(31, R, 1, 2)).dw(0x1111).dw(0x2222),
             {{"КС   ", "F822", false, true}, {"СД 1 ", "1111", false, false}, {"СД 2 ", "2222", false, false}}},
            {"terminal to terminal",
             WordRun()
                 .cs(commandWord(6, R, 1, 2))
                 .cs(commandWord(5, T, 2, 2))
                 .cs(statusWord(5), 40)
                 .mark()
                 .dw(0x1111)
                 .dw(0x2222)
                 .cs(statusWord(6), 40)
                 .mark(),
             {{"КС 1 ", "3022", false, true},
              {"КС 2 ", "2C42", false, true},
              {"ОС   ", "2800", false, true},
              {"СД 1 ", "1111", false, false},
              {"СД 2 ", "2222", false, false},
              {"ОС   ", "3000", false, true}}},
            {"response with data sync first",
             WordRun().cs(commandWord(5, T, 1, 1)).dw(0x0BAD, 40).mark(),
             {{"КС   ", "2C21", false, true}, {"СД 1 ", "0BAD", true, false}}},
            {"parity fault",
             WordRun()
                 .cs(commandWord(3, R, 4, 2))
                 .dw(0x0F0F)
                 .bits(WordRecord::PAR_ERR | WordRecord::WORD_ERROR)
                 .dw(0xF0F0)
                 .cs(statusWord(3), 40)
                 .mark(),
             {{"КС   ", "1882", false, true},
              {"СД 1 ", "0F0F", true, false},
              {"СД 2 ", "F0F0", false, false},
              {"ОС   ", "1800", false, true}}},
        };
    }

    static std::vector<FlagCase> flagCases()
    {
        // A receive command for two data words with the given bits on the first of them, so the
        // word under test is at row 1. With no bits the run is faultless and serves the bus B case
        // through its command word at row 0.
        const auto receive = [](quint32 bits, bool busB = false) {
            return WordRun(1000, busB)
                .cs(commandWord(5, R, 1, 2))
                .dw(0x1111)
                .bits(bits)
                .dw(0x2222)
                .cs(statusWord(5), 40)
                .mark();
        };
        // Splits at single spaces into one string per row, so "17" can stand as one value among
        // the digits.
        const auto texts = [](const char *digits) {
            QStringList list = QString::fromLatin1(digits).split(QLatin1Char(' '));
            return list;
        };
        // Each error bit shows as 1 in a row of its own and reddens only that row: GAP_ERR row 4,
        // PAR_ERR row 5, LB_ERR row 6, HB_ERR row 7, ENC_ERR row 8, DT_ERR row 10. FERB is a
        // number in row 9, whose colour is never set. The last three cases set no bits, so their
        // red comes from the decoder: row 1 for a sync that does not fit, row 11 for a word too
        // many, both for a second command word.
        return {
            {"gap_err", receive(WordRecord::GAP_ERR), 1, texts("0 0 1 1 1 0 0 0 0 0 0 0"), "-k--rkkkk-kk"},
            {"par_err", receive(WordRecord::PAR_ERR), 1, texts("0 0 1 1 0 1 0 0 0 0 0 0"), "-k--krkkk-kk"},
            {"lb_err", receive(WordRecord::LB_ERR), 1, texts("0 0 1 1 0 0 1 0 0 0 0 0"), "-k--kkrkk-kk"},
            {"hb_err", receive(WordRecord::HB_ERR), 1, texts("0 0 1 1 0 0 0 1 0 0 0 0"), "-k--kkkrk-kk"},
            {"enc_err", receive(WordRecord::ENC_ERR), 1, texts("0 0 1 1 0 0 0 0 1 0 0 0"), "-k--kkkkr-kk"},
            {"dt_err", receive(WordRecord::DT_ERR), 1, texts("0 0 1 1 0 0 0 0 0 0 1 0"), "-k--kkkkk-rk"},
            {"ferb 17", receive(17u << WordRecord::FERB_SHIFT), 1, texts("0 0 1 1 0 0 0 0 0 17 0 0"), "-k--kkkkk-kk"},
            {"bus B", receive(0, true), 0, texts("1 1 0 1 0 0 0 0 0 0 0 0"), "-k--kkkkk-kk"},
            {"wrong sync 0x20", WordRun().cs(commandWord(5, R, 1, 2)).dw(0x0001).cs(0x1234).cs(statusWord(5), 40), 2,
             texts("0 1 1 0 0 0 0 0 0 0 0 0"), "-r--kkkkk-kk"},
            {"extra word 0x80",
             WordRun().cs(commandWord(5, R, 1, 1)).cs(commandWord(6, R, 1, 1)).dw(0x0001).cs(statusWord(5), 40), 1,
             texts("0 1 1 1 0 0 0 0 0 0 0 1"), "-r--kkkkk-kr"},
            {"beyond the expected 0x200",
             WordRun().cs(commandWord(5, T, 1, 1)).cs(statusWord(5), 40).dw(0x0001).dw(0x0002), 3,
             texts("0 0 1 0 0 0 0 0 0 0 0 1"), "-k--kkkkk-kr"},
        };
    }

    // Column 0 and the colours of the flags table, as the case writes them.
    static void checkFlags(Tracewin &w, const QStringList &texts, const char *colours, const QString &what)
    {
        // A failed check returns from this helper only. A caller that must not go on has to ask
        // QTest::currentTestFailed() itself.
        QTableWidget *flags = ui(w).tabRecogn;
        for (int row = 0; row < 12; ++row) {
            const QString where = QStringLiteral("%1, row %2").arg(what).arg(row);
            QCOMPARE(flags->item(row, 0)->text(), texts.value(row));
            for (int column = 0; column < 2; ++column) {
                const QBrush brush = flags->item(row, column)->foreground();
                // The style is tested along with the colour because a default QBrush is black too.
                // Without that test a cell that was never coloured would pass as 'k'.
                switch (colours[row]) {
                case 'r':
                    QVERIFY2(brush.style() != Qt::NoBrush && brush.color() == QColor(Qt::red), qPrintable(where));
                    break;
                case 'k':
                    QVERIFY2(brush.style() != Qt::NoBrush && brush.color() == QColor(Qt::black), qPrintable(where));
                    break;
                default:
                    QVERIFY2(brush.style() == Qt::NoBrush, qPrintable(where));
                }
            }
        }
    }

private slots:
    // If this fails, QTest runs none of the test functions, so they can rely on the folder.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void labels()
    {
        // All the cases go into one trace, and a single viewer steps through it. Rows left over
        // from the previous message would therefore show up as a wrong count or text.
        const auto cases = labelCases();
        std::vector<WordRun> runs;
        for (const LabelCase &c : cases)
            runs.push_back(c.run);
        const QString path = dir_.filePath(QStringLiteral("labels.trc"));
        QVERIFY(writeTrace(path, spaced(runs), true));
        // Declared before the viewer, so it is destroyed after it and the viewer never holds a
        // file that has gone.
        TraceFile file;
        QVERIFY(file.open(path));
        Tracewin w(nullptr, nullptr);
        w.resize(700, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraceFile(&file);
        QAbstractItemModel *model = ui(w).wordview->model();
        for (size_t i = 0; i < cases.size(); ++i) {
            const LabelCase &c = cases[i];
            // Skips the lead message: case 0 is message 1.
            show(w, i + 1);
            QCOMPARE(model->rowCount(), int(c.rows.size()));
            QCOMPARE(model->columnCount(), 2);
            for (size_t r = 0; r < c.rows.size(); ++r) {
                const WordRow &row = c.rows[r];
                const QString where = QStringLiteral("%1, row %2").arg(QLatin1String(c.name)).arg(r);
                const QModelIndex label = model->index(int(r), 0);
                const QModelIndex hex = model->index(int(r), 1);
                QCOMPARE(label.data().toString(), QString::fromUtf8(row.label));
                // Values read as four upper-case digits with leading zeros: the word written as
                // 0xcafe must show as CAFE, and 1 as 0001.
                QCOMPARE(hex.data().toString(), QString::fromLatin1(row.hex));
                QVERIFY2(qvariant_cast<QColor>(label.data(Qt::ForegroundRole)) == QColor(row.red ? Qt::red : Qt::black),
                         qPrintable(where));
                QVERIFY2(qvariant_cast<QColor>(hex.data(Qt::ForegroundRole)) == QColor(row.red ? Qt::red : Qt::blue),
                         qPrintable(where));
                for (const QModelIndex &cell : {label, hex}) {
                    const QFont font = qvariant_cast<QFont>(cell.data(Qt::FontRole));
                    QVERIFY2(font.bold() == row.bold && !font.italic() && font.pointSize() == 10, qPrintable(where));
                    // QFont::family() gives the family asked for, not the one found, so this holds
                    // on machines without that font.
                    QCOMPARE(font.family(), QStringLiteral("Courier New"));
                }
                // The colours come from the foreground role alone.
                QVERIFY2(!label.data(Qt::BackgroundRole).isValid(), qPrintable(where));
            }
            // An index one past the last row is invalid, and data() of an invalid index is an
            // invalid QVariant.
            QVERIFY(!model->index(int(c.rows.size()), 0).data().isValid());
        }
    }

    void flags()
    {
        const auto cases = flagCases();
        std::vector<WordRun> runs;
        for (const FlagCase &c : cases)
            runs.push_back(c.run);
        const QString path = dir_.filePath(QStringLiteral("flags.trc"));
        QVERIFY(writeTrace(path, spaced(runs), true));
        TraceFile file;
        QVERIFY(file.open(path));
        for (size_t i = 0; i < cases.size(); ++i) {
            const FlagCase &c = cases[i];
            // A fresh viewer each: the rows a word leaves alone keep the
            // form's colour.
            Tracewin w(nullptr, nullptr);
            w.setTraceFile(&file);
            show(w, i + 1);
            // Showing a message has already selected its first word. The case's row is chosen on
            // top of that, so the flags must follow a change of the current word.
            QCOMPARE(ui(w).wordview->currentIndex().row(), 0);
            ui(w).wordview->setCurrentIndex(ui(w).wordview->model()->index(c.row, 0));
            checkFlags(w, c.texts, c.colours, QLatin1String(c.name));
            // Stops at the first failing case, since the failure inside checkFlags ended only that
            // call.
            if (QTest::currentTestFailed())
                return;
        }

        // A change of message selects its first word and shows its flags:
        // from the parity fault's data word to the next message's command word.
        Tracewin w(nullptr, nullptr);
        w.setTraceFile(&file);
        // Message 2 is the par_err case and message 3 the lb_err case.
        show(w, 2);
        // Column 1 is chosen on purpose: the check for column 0 after the change then proves that
        // the column is reset as well as the row.
        ui(w).wordview->setCurrentIndex(ui(w).wordview->model()->index(1, 1));
        QCOMPARE(ui(w).tabRecogn->item(5, 0)->text(), QStringLiteral("1"));
        show(w, 3);
        QCOMPARE(ui(w).wordview->currentIndex().row(), 0);
        QCOMPARE(ui(w).wordview->currentIndex().column(), 0);
        // Row 5 was red for the parity fault and must be 0 and black again. Message 3 has its own
        // fault on a data word, so its command word shows none.
        checkFlags(w, QString::fromLatin1("0 1 0 1 0 0 0 0 0 0 0 0").split(QLatin1Char(' ')), "-k--kkkkk-kk",
                   QStringLiteral("after the change"));

        // No word: every value 0; the error rows black again.
        ui(w).wordview->setCurrentIndex(QModelIndex());
        // Rows 2 and 3, which a word leaves without a colour, turn black here. Rows 0 and 9 still
        // have none.
        checkFlags(w, QString::fromLatin1("0 0 0 0 0 0 0 0 0 0 0 0").split(QLatin1Char(' ')), "-kkkkkkkk-kk",
                   QStringLiteral("no word"));
    }

    // The model's contract through every kind of move, onto an unreadable
    // message, a rebinding and an unbinding.
    void modelContract()
    {
        Tracewin w(nullptr, nullptr);
        w.resize(700, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Attached while the model is still empty, so it follows the first binding too. It checks
        // the model at every signal and reports a breach as a test failure.
        QAbstractItemModelTester tester(ui(w).wordview->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<WordRun> runs;
        for (const LabelCase &c : labelCases())
            runs.push_back(c.run);
        const auto messages = spaced(runs);
        const QString path = dir_.filePath(QStringLiteral("contract.trc"));
        // Written with false so that the index stays in a side file, where one record can be
        // overwritten.
        QVERIFY(writeTrace(path, messages, false));
        // Message 4 cannot be read: its index record points past the file.
        {
            // The block closes this file, and so flushes the change, before the trace is opened.
            QFile index(path + QStringLiteral(".index"));
            QVERIFY(index.open(QIODevice::ReadWrite) && index.seek(4 * TraceHeader::INDEX_RECORD_SIZE));
            const quint64 far = 0xFFFFFFFFFFull;
            // Replaces only the first 8 bytes of record 4 and leaves the rest of the record as
            // written.
            QCOMPARE(index.write(reinterpret_cast<const char *>(&far), 8), qint64(8));
        }
        TraceFile file;
        QVERIFY(file.open(path));
        w.setTraceFile(&file);
        // The lead message is shown first: a command, a status and one data word.
        QCOMPARE(ui(w).wordview->model()->rowCount(), 3);
        // A valid parent has no rows in a table model.
        const QModelIndex cell = ui(w).wordview->model()->index(0, 0);
        QCOMPARE(ui(w).wordview->model()->rowCount(cell), 0);
        QCOMPARE(ui(w).wordview->model()->columnCount(cell), 0);

        const auto keys = {Qt::Key_Down, Qt::Key_Down,   Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End,
                           Qt::Key_Up,   Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End,  Qt::Key_Home};
        for (Qt::Key key : keys) {
            QTest::keyClick(&w, key);
            // A breach found by the tester marks the test as failed without leaving this function.
            // Asking after each key stops at the move that caused it.
            QVERIFY(!QTest::currentTestFailed());
        }
        show(w, 4);
        // The unreadable message gives an empty table, not the rows of the message before it.
        QCOMPARE(ui(w).wordview->model()->rowCount(), 0);
        QVERIFY(!ui(w).wordview->model()->index(0, 0).isValid());
        QTest::keyClick(&w, Qt::Key_Down);
        show(w, 5);
        // The terminal-to-terminal message has six words, so the table recovers after the
        // unreadable one.
        QCOMPARE(ui(w).wordview->model()->rowCount(), 6);
        w.setTraceFile(&file);
        // The viewer was declared before the file here and outlives it, so it has to let go of the
        // file before the function ends.
        w.setTraceFile(nullptr);
        QCOMPARE(ui(w).wordview->model()->rowCount(), 0);
    }

    // The model alone, without a viewer: it shows the rows of the message it
    // is handed, kept after the message has gone; the same rows again leave
    // it without a reset, and a binding's forget makes the next one reset.
    void modelStandsAlone()
    {
        WordsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Counts the resets, which setMessage must make exactly when it returns true.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.rowCount(), 0);
        {
            // A receive command whose second data word the decoder flagged.
            trace::PreparedMessage message;
            // CS_DS is set on the command and status words and left out of the two data words.
            const quint32 words[] = {0x2822 | WordRecord::CS_DS, 0x1111, 0x2222, 0x2800 | WordRecord::CS_DS};
            // The message owns the array, so the words are freed at the end of this block, before
            // the rows are compared.
            message.words.reset(new WordRecord[4]);
            for (int i = 0; i < 4; ++i) {
                message.words[i].word = words[i];
                // One entry per word, 0 for a word without fault. The nonzero entry at index 2
                // makes the second data word red.
                message.decoded.word_flags.push_back(i == 2 ? 0x20 : 0);
            }
            message.decoded.word_count = 4;
            // The segments split the four words by place: words 0 to 2 are the command and its
            // data, word 3 is the status. Together they cover word_count.
            message.decoded.segments[0].first = 0;
            message.decoded.segments[0].count = 3;
            message.decoded.segments[1].first = 3;
            message.decoded.segments[1].count = 1;
            QVERIFY(model.setMessage(&message));
            QCOMPARE(resets.count(), 1);
            QVERIFY(!model.setMessage(&message));
            QCOMPARE(resets.count(), 1);
        }
        // Compared after the message has been destroyed, so the model can pass only with copies of
        // its own.
        const struct
        {
            const char *label;
            const char *hex;
            QColor labelColour;
            QColor valueColour;
            bool bold;
        } rows[] = {
            {"КС   ", "2822", Qt::black, Qt::blue, true},
            {"СД 1 ", "1111", Qt::black, Qt::blue, false},
            {"СД 2 ", "2222", Qt::red, Qt::red, false},
            {"ОС   ", "2800", Qt::black, Qt::blue, true},
        };
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 2);
        for (int r = 0; r < 4; ++r) {
            const QModelIndex label = model.index(r, 0);
            const QModelIndex value = model.index(r, 1);
            QCOMPARE(model.data(label).toString(), QString::fromUtf8(rows[r].label));
            QCOMPARE(model.data(value).toString(), QString::fromLatin1(rows[r].hex));
            QCOMPARE(model.data(label, Qt::ForegroundRole).value<QColor>(), rows[r].labelColour);
            QCOMPARE(model.data(value, Qt::ForegroundRole).value<QColor>(), rows[r].valueColour);
            QCOMPARE(model.data(label, Qt::FontRole).value<QFont>().bold(), rows[r].bold);
            // A role the model does not serve gives an invalid QVariant.
            QVERIFY(!model.data(label, Qt::ToolTipRole).isValid());
        }
        QVERIFY(!model.index(4, 0).isValid());

        QVERIFY(model.setMessage(nullptr));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(resets.count(), 2);
        QVERIFY(!model.setMessage(nullptr));
        model.forget();
        // The table was empty and stays empty, yet this must reset and return true, because
        // forget() drops what the next message would be compared with.
        QVERIFY(model.setMessage(nullptr));
        QCOMPARE(resets.count(), 3);
    }

    // The faulty word stays red when its row is selected, in both columns.
    void redWhenSelected()
    {
        const auto cases = labelCases();
        const QString path = dir_.filePath(QStringLiteral("red.trc"));
        QVERIFY(writeTrace(path, spaced({cases.back().run}), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Tracewin w(nullptr, nullptr);
        w.resize(700, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraceFile(&file);
        show(w, 1);
        QTableView *words = ui(w).wordview;
        // Counts red pixels in a fresh picture of the viewport. visualRect() is in viewport
        // coordinates, which match the picture's pixels at a device pixel ratio of 1.
        const auto redPixels = [words](int row, int column) {
            const QImage image = words->viewport()->grab().toImage();
            const QRect cellRect = words->visualRect(words->model()->index(row, column));
            int red = 0;
            // QRect's bottom() and right() are the last row and column inside it, hence <= in both
            // loops.
            for (int y = cellRect.top(); y <= cellRect.bottom(); ++y) {
                for (int x = cellRect.left(); x <= cellRect.right(); ++x)
                    red += isRed(image.pixel(x, y)) ? 1 : 0;
            }
            return red;
        };
        // Row 0 is selected and not red; row 1 is red while not selected.
        QCOMPARE(redPixels(0, 0), 0);
        QVERIFY(redPixels(1, 0) > 0 && redPixels(1, 1) > 0);
        words->setCurrentIndex(words->model()->index(1, 0));
        // Makes sure the row really is selected, or the red pixels below would prove nothing.
        QVERIFY(words->selectionModel()->isRowSelected(1, QModelIndex()));
        QVERIFY(redPixels(1, 0) > 0);
        QVERIFY(redPixels(1, 1) > 0);
        // The next data word has no fault, so the red keeps to its own row.
        QCOMPARE(redPixels(2, 1), 0);
    }

    // For a person to look at: the tables of a terminal-to-terminal
    // transfer, and a faulty word selected; the flags table whole at the
    // form's size.
    void looks()
    {
        const auto cases = labelCases();
        const QString path = dir_.filePath(QStringLiteral("looks.trc"));
        // Position 1 is the terminal-to-terminal transfer and position 2 the parity fault.
        QVERIFY(writeTrace(path, spaced({cases[4].run, cases.back().run}), true));
        TraceFile file;
        QVERIFY(file.open(path));
        Tracewin w(nullptr, nullptr);
        w.resize(597, 432);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraceFile(&file);
        show(w, 1);
        zor::test::settle();
        QTableWidget *flags = ui(w).tabRecogn;
        // Every description is shown whole, once the header has sized its
        // columns to their contents (it does so from a timer of its own).
        const int need = static_cast<QAbstractItemView *>(flags)->sizeHintForColumn(1);
        QTRY_VERIFY2(flags->columnWidth(1) >= need,
                     qPrintable(QStringLiteral("%1 < %2").arg(flags->columnWidth(1)).arg(need)));
        // The end of the second column lies inside the viewport, so no description needs scrolling
        // sideways.
        QVERIFY(flags->columnViewportPosition(1) + flags->columnWidth(1) <= flags->viewport()->width());
        // The table's right edge in window coordinates must also lie within the window, or the
        // table itself would be cut off.
        QVERIFY(flags->viewport()->width() + flags->mapTo(&w, QPoint(0, 0)).x() <= w.width());
        QVERIFY(zor::test::saveRender(&w, QStringLiteral("tracewin_words_rtrt"), true));
        show(w, 2);
        ui(w).wordview->setCurrentIndex(ui(w).wordview->model()->index(1, 0));
        QVERIFY(zor::test::saveRender(&w, QStringLiteral("tracewin_words_fault"), true));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWordsTable)
#include "test_tracewin_words.moc"
