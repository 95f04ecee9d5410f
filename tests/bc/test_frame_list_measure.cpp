// The frame list's row sizes as the list takes them with the frame model
// (the sizes the delegate keeps, or any quicker way of finding them) against
// the sizes Qt typesets for each text itself: every row of the maximal
// configuration, and the list's scroll ranges and row rectangles over rows of
// different lengths, in each width mode; and row texts of every shape the
// quicker way must either size exactly or leave to Qt.
#include "config_builders.h"
#include "devicesession.h"
#include "frame_list_rig.h"
#include "frameitemdelegate.h"
#include "framemodel.h"

#include <QtTest>

#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

using namespace bctest;

namespace {

QStringList texts(const FrameModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row).data(Qt::DisplayRole).toString();
    return out;
}

// A list as the window sets it up.
void setUp(QListView &view, FrameItemDelegate &delegate, QAbstractItemModel &model)
{
    delegate.html = true;
    view.setWordWrap(true);
    view.setUniformItemSizes(false);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setItemDelegate(&delegate);
    view.setModel(&model);
}

} // namespace

class TestFrameListMeasure : public QObject
{
    Q_OBJECT

private slots:
    void maximalConfigurationRowsSizeAsTypeset()
    {
        ControlRig rig;
        modeltest::fill_maximal(*currentConfig());
        FrameModel model(&currentConfig()->bc);
        QVERIFY(model.rowCount() >= 1000);
        // One delegate for every width mode: the three modes' lines are more
        // than the line sizes keep in one generation, so the sizes turn over
        // to the older one, where the last pass finds its lines again.
        FrameItemDelegate kept;
        for (int mode : {0, 1, 2, 0}) {
            model.setWidthMode(msglayout::WidthMode(mode));
            QStringListModel typeset(texts(model));
            FrameItemDelegate byText;
            kept.html = true;
            byText.html = true;
            for (int width : {200, 900}) {
                QStyleOptionViewItem option;
                option.rect = QRect(0, 0, width, 40);
                for (int row = 0; row < model.rowCount(); ++row) {
                    const QSize expected = byText.sizeHint(option, typeset.index(row));
                    if (kept.sizeHint(option, model.index(row)) != expected)
                        QFAIL(qPrintable(QStringLiteral("mode %1, width %2, row %3: %4")
                                             .arg(mode)
                                             .arg(width)
                                             .arg(row)
                                             .arg(typeset.index(row).data().toString())));
                }
            }
            // Every row of the window's own texts is sized from its lines.
            QCOMPARE(kept.rowsTypeset(), 0);
        }
    }

    void rowShapesSizeAsTypeset_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromLines");
        const QString bold = QStringLiteral("<pre style=\"font-weight: bold;\">%1</pre>");
        const QString red = QStringLiteral("<span style=\"color: #ff0000\">%1</span>");
        QTest::newRow("empty row") << bold.arg(QString()) << true;
        QTest::newRow("empty, no style") << QStringLiteral("<pre></pre>") << true;
        QTest::newRow("one line") << bold.arg(QStringLiteral("0001 A 0F21 (01-1-25-01)")) << true;
        QTest::newRow("no style") << QStringLiteral("<pre>0001\n  0F21</pre>") << true;
        QTest::newRow("spaces only") << bold.arg(QStringLiteral("x\n     \ny")) << true;
        QTest::newRow("spaces at the ends") << bold.arg(QStringLiteral("   x   \n y ")) << true;
        QTest::newRow("empty line inside") << bold.arg(QStringLiteral("x\n\n\ny")) << true;
        QTest::newRow("cyrillic") << bold.arg(QStringLiteral("     * ИНТЕРВАЛ 8134.50\n       МКС ОТ КОНЦА ПРЕД."))
                                  << true;
        QTest::newRow("kerned pair across a colour change")
            << bold.arg(QStringLiteral("A") + red.arg(QStringLiteral("V"))) << true;
        QTest::newRow("black span splits too")
            << bold.arg(QStringLiteral("A<span style=\"color: #000000\">V</span>")) << true;
        QTest::newRow("same colour twice does not split")
            << bold.arg(red.arg(QStringLiteral("A")) + red.arg(QStringLiteral("V"))) << true;
        QTest::newRow("colour digits in capitals")
            << bold.arg(QStringLiteral("T<span style=\"color: #FF0000\">o</span><span style=\"color: "
                                       "#ff0000\">V</span>"))
            << true;
        QTest::newRow("colour over line ends") << bold.arg(QStringLiteral("AV <span style=\"color: #008000\">Ту\nWA")
                                                           + QStringLiteral("</span>To\n") + red.arg("AT"))
                                               << true;
        QTest::newRow("leading line end") << bold.arg(QStringLiteral("\nAV\nx")) << true;
        QTest::newRow("trailing line end") << bold.arg(QStringLiteral("AV\nx\n")) << true;
        QTest::newRow("line end in a span at the end") << bold.arg(red.arg(QStringLiteral("x\n"))) << true;
        QTest::newRow("only a line end") << bold.arg(QStringLiteral("\n")) << true;
        QTest::newRow("blanks before line ends") << bold.arg(QStringLiteral("AV    \n  \nx ")) << true;
        QTest::newRow("entity") << bold.arg(QStringLiteral("A&amp;V\nx")) << false;
        QTest::newRow("bold span") << bold.arg(
            QStringLiteral("A<span style=\"font-weight: bold;color: #ff0000\">V</span>"))
                                   << false;
        QTest::newRow("nested spans") << bold.arg(red.arg(red.arg(QStringLiteral("AV")))) << false;
        QTest::newRow("coloured row") << QStringLiteral("<pre style=\"color: #ff0000\">AV\nx</pre>") << false;
        QTest::newRow("tab") << bold.arg(QStringLiteral("A\tV")) << false;
        QTest::newRow("carriage return") << bold.arg(QStringLiteral("AV\r\nx")) << false;
        QTest::newRow("not pre") << QStringLiteral("<p>AV</p>") << false;
    }

    void rowShapesSizeAsTypeset()
    {
        QFETCH(QString, text);
        QFETCH(bool, fromLines);
        QStringListModel typeset({text});
        FrameItemDelegate measured, byText;
        measured.html = true;
        byText.html = true;
        for (int width : {200, 900}) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, width, 40);
            const int textWidth = width - 6;
            // The only row is the last one: no separator strip.
            QCOMPARE(measured.rowSize(text, option.font, textWidth), byText.sizeHint(option, typeset.index(0)));
        }
        QCOMPARE(measured.rowsTypeset() == 0, fromLines);
    }

    void scrollRangesAsTypeset()
    {
        ControlRig rig;
        std::vector<Msg> frame = mixedFrame(12);
        for (int words : {1, 5, 17, 32})
            frame.push_back(manyWords(words, 3000));
        Msg faulty = twoWords(100, true);
        faulty.commands[0].co_da |= 0x30000u;
        frame.push_back(faulty);
        setFrame(frame);

        FrameModel model(&currentConfig()->bc);
        for (int mode = 0; mode < 3; ++mode) {
            model.setWidthMode(msglayout::WidthMode(mode));
            QStringListModel typeset(texts(model));
            FrameItemDelegate kept, byText;
            QListView withModel, reference;
            setUp(withModel, kept, model);
            setUp(reference, byText, typeset);
            for (QListView *view : {&withModel, &reference}) {
                // Narrow enough that the longest rows scroll sideways.
                view->resize(160, 300);
                view->show();
            }
            QVERIFY(QTest::qWaitForWindowExposed(&withModel));
            QVERIFY(QTest::qWaitForWindowExposed(&reference));
            QTRY_VERIFY(reference.horizontalScrollBar()->maximum() > 0);
            QTRY_COMPARE(withModel.horizontalScrollBar()->maximum(), reference.horizontalScrollBar()->maximum());
            QTRY_COMPARE(withModel.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
            for (int row = 0; row < model.rowCount(); ++row)
                QCOMPARE(withModel.visualRect(model.index(row)), reference.visualRect(typeset.index(row)));
        }
    }
};

QTEST_MAIN(TestFrameListMeasure)
#include "test_frame_list_measure.moc"
