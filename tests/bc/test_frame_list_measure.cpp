// The frame list's row sizes as the list takes them with the frame model
// (the sizes the delegate keeps, or any quicker way of finding them) against
// the sizes Qt typesets for each text itself: every row of the maximal
// configuration, and the list's scroll ranges and row rectangles over rows of
// different lengths, in each width mode.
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
        for (int mode = 0; mode < 3; ++mode) {
            model.setWidthMode(mode);
            QStringListModel typeset(texts(model));
            FrameItemDelegate kept, byText;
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
        }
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
            model.setWidthMode(mode);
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
