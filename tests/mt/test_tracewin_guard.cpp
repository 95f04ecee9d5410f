// The guard of the trace viewer's walks: while a search, a filter or an
// export lends the thread to the event loop, a probe sends window-system
// input (a click that deletes the viewer's host window, a click that closes
// it, a click on the filter button, Ctrl+S): nothing acts, and the walk's
// result is the one it gives undisturbed.

#include "modal_answerer.h"
#include "trace_test_util.h"
#include "tracewin_walks_support.h"
#include "longwork.h"

#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace tracetest;
using namespace walktest;
using zor::test::ModalAnswerer;

namespace {

// A click of the window system at the widget's middle.
void clickAsTheWindowSystem(QWidget *widget)
{
    QWindow *window = widget->window()->windowHandle();
    if (!window)
        return;
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

// The viewer's host window, which deletes itself when closed, and another
// window whose buttons delete or close it.
struct Scene
{
    QPointer<QWidget> host;
    Tracewin *viewer = nullptr;
    QWidget other;
    QPushButton *deleter = nullptr;
    QPushButton *closer = nullptr;

    explicit Scene(TraceFile *file)
    {
        host = new QWidget;
        host->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(host);
        viewer = new Tracewin(host, nullptr);
        layout->addWidget(viewer);
        host->resize(800, 600);
        host->show();
        viewer->setTraceFile(file);
        auto *buttons = new QVBoxLayout(&other);
        deleter = new QPushButton(QStringLiteral("delete"), &other);
        closer = new QPushButton(QStringLiteral("close"), &other);
        buttons->addWidget(deleter);
        buttons->addWidget(closer);
        QObject::connect(deleter, &QPushButton::clicked, [this] { delete host.data(); });
        QObject::connect(closer, &QPushButton::clicked, [this] {
            if (host)
                host->close();
        });
        other.move(900, 0);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
    }
    ~Scene() { delete host.data(); }

    // Everything the probe sends.
    void probe()
    {
        if (host) {
            clickAsTheWindowSystem(TestTracewinWalks::ui(*viewer).filter);
            QTest::keyClick(host->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        }
        clickAsTheWindowSystem(closer);
        clickAsTheWindowSystem(deleter);
    }
};

} // namespace

class TestTracewinGuard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<TraceFile> file_;

    // Runs one walk in the scene; `probed` says whether the probe ran
    // during it.  Returns what the walk gave: the view's numbers, the
    // position, or the exported bytes.
    QByteArray runWalk(Scene &scene, const QString &walk, bool probe, bool &probed)
    {
        ModalAnswerer answerer;
        answerer.ignoreClass(QStringLiteral("zor::gui::ProgressWindow"));
        probed = false;
        if (probe) {
            atFirstLook([] { return zor::gui::LongWork::busy(); },
                        [&] {
                            probed = true;
                            scene.probe();
                        });
        }
        Tracewin &w = *scene.viewer;
        QPointer<Tracewin> alive(&w);
        const QString target = dir_.filePath(walk + (probe ? QStringLiteral("-probed") : QStringLiteral("-plain")));
        QByteArray result;
        if (walk == QLatin1String("filter")) {
            answerer.answerNextWith([](QWidget *modal) {
                auto *d = qobject_cast<SearchAndFilterDialog *>(modal);
                d->setFilter(busFilter(false, true, true, 1));
                d->accept();
            });
            w.filter();
            if (alive) {
                for (quint64 m : TestTracewinWalks::viewNumbers(w))
                    result += QByteArray::number(m) + ' ';
            }
        } else if (walk == QLatin1String("search")) {
            TestTracewinWalks::searchDialog(w).setFilter(busFilter(false, true));
            TestTracewinWalks::show(w, 0);
            answerer.answerNextWith([](QWidget *modal) {
                modal->findChild<QPushButton *>(QStringLiteral("bNext"))->click();
                static_cast<QDialog *>(modal)->reject();
            });
            w.search();
            if (alive)
                result = QByteArray::number(TestTracewinWalks::position(w));
        } else {
            const QString name = target + walk.mid(walk.indexOf(QLatin1Char('.')));
            answerer.answerNextWith([name](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                chooseFile(dialog, name);
            });
            w.exportTrace();
            result = readFile(name);
        }
        if (answerer.unexpected() != 0)
            result += " (unexpected boxes)";
        return result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("t.zort"));
        std::set<unsigned> busB;
        for (unsigned i = 0; i < 2000; i += 97)
            busB.insert(i + 50);
        QVERIFY(writeTrace(path, busMessages(2000, busB), false));
        file_ = std::make_unique<TraceFile>();
        QVERIFY(file_->open(path));
    }

    // Without a walk the probe does act: the host goes.
    void theProbeActsOutsideAWalk()
    {
        Scene scene(file_.get());
        QVERIFY(scene.host);
        // The filter button's click opens the filter dialog; the answerer
        // closes it.
        ModalAnswerer answerer;
        scene.probe();
        QVERIFY(!scene.host);
        QCOMPARE(answerer.records().size(), 1);
    }

    void walks_data()
    {
        QTest::addColumn<QString>("walk");
        QTest::newRow("filter") << "filter";
        QTest::newRow("search") << "search";
        QTest::newRow("text export") << "export.txt";
        QTest::newRow("web page export") << "export.html";
        QTest::newRow("trace file export") << "export.zort";
    }
    void walks()
    {
        QFETCH(QString, walk);
        QByteArray undisturbed;
        {
            Scene scene(file_.get());
            bool probed = false;
            undisturbed = runWalk(scene, walk, false, probed);
            QVERIFY(!undisturbed.isEmpty());
        }
        Scene scene(file_.get());
        bool probed = false;
        const QByteArray result = runWalk(scene, walk, true, probed);
        QVERIFY(probed);
        QVERIFY(scene.host);
        QVERIFY(scene.host->isVisible());
        QCOMPARE(result, undisturbed);
        // The filter button shows the view, not the probe's click.
        QCOMPARE(TestTracewinWalks::ui(*scene.viewer).filter->isChecked(), walk == QLatin1String("filter"));
        QVERIFY(!zor::gui::LongWork::busy());
        // Input flows again once the walk is over.
        ModalAnswerer answerer;
        scene.probe();
        QVERIFY(!scene.host);
    }

    // A second walk asked for while one runs (by a timer, say) is refused.
    void oneWalkAtATime()
    {
        Scene scene(file_.get());
        bool asked = false;
        bool nested = false;
        atFirstLook([] { return zor::gui::LongWork::busy(); },
                    [&] {
                        asked = true;
                        zor::gui::LongWork second(scene.host);
                        nested = second.admitted();
                    });
        bool probed = false;
        runWalk(scene, QStringLiteral("filter"), false, probed);
        QVERIFY(asked);
        QVERIFY(!nested);
        zor::gui::LongWork after(nullptr);
        QVERIFY(after.admitted());
    }
};

QTEST_MAIN(TestTracewinGuard)
#include "test_tracewin_guard.moc"
