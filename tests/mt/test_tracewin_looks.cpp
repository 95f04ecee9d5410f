// Looks of the trace viewer's walks, rendered into renders/ to be checked by
// eye: a filtered viewer, the search dialog where the viewer places it, and
// the export's progress window; with the texts that do not fit.

#include "look_check.h"
#include "modal_answerer.h"
#include "settle.h"
#include "trace_test_util.h"
#include "tracewin_walks_support.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace tracetest;
using namespace walktest;
using zor::test::ModalAnswerer;

// Draws the viewer in three states and checks by assertion what a picture alone would not prove.
// The first two tests share one recording opened before them, while the export test writes a
// longer one for itself. Each dialog is handled inside the call that opens it, so a test first
// registers its answer or its look, then triggers the action, and checks the collected values once
// that call has returned.
class TestTracewinLooks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Declared after the directory, so it is destroyed first and the recording is closed before
    // its folder is removed.
    std::unique_ptr<TraceFile> file_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("t.zort"));
        QVERIFY(writeTrace(path, busMessages(60, {5, 7, 30}), true));
        file_ = std::make_unique<TraceFile>();
        QVERIFY(file_->open(path));
    }

    void filteredViewer()
    {
        Tracewin w(nullptr, nullptr);
        w.resize(760, 560);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraceFile(file_.get());
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        answerer.answerNextWith([](QWidget *modal) {
            auto *d = qobject_cast<SearchAndFilterDialog *>(modal);
            d->setFilter(busFilter(false, true, true, 1));
            d->accept();
        });
        TestTracewinWalks::ui(w).filter->click();
        // Matches 5, 7 and 30 each bring one neighbour on either side: 4 to 6, 6 to 8 and 29 to
        // 31. Message 6 borders two matches but is listed once.
        QCOMPARE(TestTracewinWalks::viewNumbers(w), (std::vector<quint64>{4, 5, 6, 7, 8, 29, 30, 31}));
        zor::test::settle();
        QVERIFY(zor::test::saveRender(&w, QStringLiteral("tracewin_filtered"), true));
    }

    // The viewer and the dialog drawn where they stand on the screen.
    void placedSearchDialog()
    {
        Tracewin w(nullptr, nullptr);
        w.setGeometry(40, 60, 900, 620);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setTraceFile(file_.get());
        ModalAnswerer answerer;
        QRect dialogRect;
        QImage dialogImage;
        answerer.answerNextWith([&](QWidget *modal) {
            // Place and picture have to be taken here, while the dialog is still open; rejecting
            // it then lets the click below return.
            dialogRect = modal->frameGeometry();
            dialogImage = modal->grab().toImage();
            static_cast<QDialog *>(modal)->reject();
        });
        TestTracewinWalks::ui(w).search->click();
        QVERIFY(!dialogImage.isNull());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QImage canvas(screen.size(), QImage::Format_RGB32);
        canvas.fill(QColor(90, 110, 130));
        QPainter painter(&canvas);
        // Both pos() and the top left of frameGeometry() are measured at the window frame's
        // corner, so the two pictures keep their true offset from each other.
        painter.drawImage(w.pos(), w.grab().toImage());
        painter.drawImage(dialogRect.topLeft(), dialogImage);
        painter.end();
        // QImage::save() does not create missing folders.
        QDir().mkpath(QStringLiteral("renders"));
        QVERIFY(canvas.save(QStringLiteral("renders/tracewin_search_placed.png")));
    }

    void exportProgress()
    {
        const QString path = dir_.filePath(QStringLiteral("big.zort"));
        QVERIFY(writeTrace(path, busMessages(3000, {1}), true));
        // Must outlive the viewer bound to it, hence declared before it.
        TraceFile file;
        QVERIFY(file.open(path));
        Tracewin w(nullptr, nullptr);
        w.resize(700, 500);
        w.show();
        w.setTraceFile(&file);
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        const QString target = dir_.filePath(QStringLiteral("out.html"));
        answerer.answerNextWith([target](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            chooseFile(dialog, target);
        });
        QString description;
        bool modal = false;
        bool saved = false;
        atFirstLook([] { return progressWindow() != nullptr; },
                    [&] {
                        QWidget *window = progressWindow();
                        modal = window->isModal();
                        description = window->findChild<QLabel *>(QStringLiteral("lbDescr"))->text();
                        // A failed check here leaves only the lambda, not the test. The flag
                        // `saved` then stays false, so the check after the export fails too, as it
                        // also does when the look never ran.
                        QVERIFY(zor::test::clippedTexts(window).isEmpty());
                        saved = zor::test::saveRender(window, QStringLiteral("tracewin_export_progress"), true);
                    });
        w.exportTrace();
        QVERIFY(saved);
        QVERIFY(modal);
        QCOMPARE(description, QStringLiteral("Сохранение трассы в виде веб-страницы"));
    }
};

QTEST_MAIN(TestTracewinLooks)
#include "test_tracewin_looks.moc"
