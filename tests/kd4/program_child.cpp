// The standalone viewer's real entry point in a process of its own, for the
// program tests.  A routine that runs when the application object starts
// answers the device selection dialog (ZOR_KD4_ANSWER "ok": select the first
// row and press OK; otherwise Cancel) and every box (OK), watches the viewer
// window and closes it, and then this program prints on standard output one
// "key<TAB>value..." line each (UTF-8, line feeds in texts as "\n"):
//   modal    class, title, text, "parent"/"none", icon, button count
//   row      the cells of one row of the selection dialog's table
//   cancel   the selection dialog's Cancel button
//   qttexts  Qt's own words once the viewer shows (qt_texts.h)
//   window   the viewer's title, "toplevel"/"child", the tab shown first,
//            "polling"/"idle"
//   mezid    the text of word 01 on the 16-bit page once it was refreshed
//   timetag  how many different values word 03 showed
//   modals   how many modal widgets came in all (unexpected ones included)
//   clipped  a picture's name and the texts it shows cut off (none: empty)
//   mark     "box" or "close" and the last journal sequence number at the
//            moment a box was answered or the viewer was closed
//   handles  the VISA and carrier handles still open
//   exit     what the entry point returned (also the process's exit code)
// With ZOR_KD4_SHOTS naming a folder, the dialog, the box and the viewer (as
// opened and on its 16-bit page) are also saved there as PNG pictures of the
// screen.
#include "SmartyLineEdit16.h"
#include "look_check.h"
#include "kd4main.h"
#include "kd4window.h"
#include "modal_answerer.h"
#include "qt_texts.h"
#include "selectdevicedlg.h"

#include <platform/sim.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void print(const QStringList &fields)
{
    QString line = fields.join(QLatin1Char('\t'));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("%s\n", line.toUtf8().constData());
}

// What the run showed, kept past the application object's end.
QList<QStringList> g_lines;

void record(const QStringList &fields)
{
    g_lines << fields;
}

QString lastJournalSequence()
{
    const std::vector<zorsim::JournalEntry> entries = zorsim::journal();
    return entries.empty() ? QStringLiteral("0") : QString::number(entries.back().sequence);
}

// Saves what the screen shows of the widget, with its title written above
// it (the test display has no window manager to draw title bars), and
// records which of its texts are cut off.
void shoot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZOR_KD4_SHOTS");
    // What showing or changing the widget posted (layouts, paints) runs
    // before it is measured and read back; no time is waited for, so no
    // refresh tick comes between the page the caller read and the shot.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
    // On an X server the picture is read back from the screen: the window
    // must be mapped and exposed first, which is the server's to decide.
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    QElapsedTimer exposing;
    exposing.start();
    while (onX && !(widget->windowHandle() && widget->windowHandle()->isExposed()) && exposing.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    record({QStringLiteral("clipped"), name, zor::test::clippedTexts(widget).join(QLatin1Char(','))});
    if (folder.isEmpty())
        return;
    const QRect frame = widget->frameGeometry();
    const QPixmap content = onX ? widget->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                : widget->grab();
    const int caption = widget->fontMetrics().height() + 8;
    QPixmap picture(content.width(), content.height() + caption);
    picture.fill(QColor(0xD8, 0xD8, 0xE8));
    QPainter painter(&picture);
    painter.setFont(widget->font());
    painter.drawText(QRect(4, 0, content.width() - 8, caption), Qt::AlignVCenter | Qt::AlignLeft,
                     widget->windowTitle());
    painter.drawPixmap(0, caption, content);
    painter.end();
    picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Lives as a child of the application object, from its start to its end.
class Probe : public QObject
{
public:
    explicit Probe(QObject *parent) : QObject(parent)
    {
        for (int i = 0; i < 4; ++i)
            answerer_.answerNextWith([this](QWidget *modal) { answer(modal); });
        watcher_.setInterval(20);
        connect(&watcher_, &QTimer::timeout, this, &Probe::watch);
        watcher_.start();
    }

    // Every modal widget met, answered or not.
    ~Probe() override { record({QStringLiteral("modals"), QString::number(answerer_.records().size())}); }

private:
    void answer(QWidget *modal)
    {
        const zor::test::ModalRecord r = zor::test::ModalAnswerer::describe(modal);
        record({QStringLiteral("modal"), r.className, r.title, r.text, r.parent ? "parent" : "none",
                QString::number(int(r.icon)), QString::number(r.buttonTexts.size())});
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            shoot(box, QStringLiteral("kd4_error_box"));
            record({QStringLiteral("mark"), QStringLiteral("box"), lastJournalSequence()});
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto *dialog = qobject_cast<SelectDeviceDlg *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("table"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        record({QStringLiteral("cancel"), buttons->button(QDialogButtonBox::Cancel)->text()});
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells{QStringLiteral("row")};
            for (int column = 0; column < table->columnCount(); ++column)
                cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
            record(cells);
        }
        if (qgetenv("ZOR_KD4_ANSWER") == "ok" && table->rowCount() > 0) {
            table->selectRow(0);
            shoot(dialog, QStringLiteral("kd4_select_device"));
            buttons->button(QDialogButtonBox::Ok)->click();
        } else {
            buttons->button(QDialogButtonBox::Cancel)->click();
        }
    }

    void watch()
    {
        if (busy_)
            return;
        Kd4Window *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *k = qobject_cast<Kd4Window *>(w); k && k->isVisible())
                window = k;
        if (!window)
            return;
        busy_ = true;
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs"));
        if (!seen_.isValid()) {
            seen_.start();
            record({QStringLiteral("window"), window->windowTitle(),
                    window->parentWidget() == nullptr && window->isWindow() ? "toplevel" : "child",
                    tabs->tabText(tabs->currentIndex()), window->isPolling() ? "polling" : "idle"});
            record(QStringList{QStringLiteral("qttexts")} + zor::test::qtStandardTexts());
            // The window reads its page every 250 ms from the opening on:
            // the render shows it read now, not whatever the timer reached.
            if (window->isPolling())
                window->refresh();
            shoot(window, window->isPolling() ? QStringLiteral("kd4_viewer_opened")
                                              : QStringLiteral("kd4_viewer_no_device_opened"));
            // The 16-bit page shows the identity word and the running clock.
            tabs->setCurrentIndex(0);
        }
        SmartyLineEdit16 *mezId = nullptr, *timeTag = nullptr;
        for (SmartyLineEdit16 *edit : window->findChildren<SmartyLineEdit16 *>()) {
            if (edit->addr() == 1)
                mezId = edit;
            else if (edit->addr() == 3)
                timeTag = edit;
        }
        if (!timeTag->text().isEmpty())
            timeTags_.insert(timeTag->text());
        const bool running = mezId->text() == QLatin1String("1553") && timeTags_.size() >= 2;
        // A window without device runs no refresh timer (it says "idle"
        // above), so no tick comes to wait for: it is done at once, and the
        // test finds that nothing touched the module after its box.
        const bool done = !window->isPolling() || running || seen_.elapsed() > 30000;
        if (done) {
            if (window->isPolling()) {
                record({QStringLiteral("mezid"), mezId->text()});
                record({QStringLiteral("timetag"), QString::number(timeTags_.size())});
            }
            shoot(window, window->isPolling() ? QStringLiteral("kd4_viewer") : QStringLiteral("kd4_viewer_no_device"));
            record({QStringLiteral("mark"), QStringLiteral("close"), lastJournalSequence()});
            window->close();
        }
        busy_ = false;
    }

    zor::test::ModalAnswerer answerer_;
    QTimer watcher_;
    QElapsedTimer seen_;
    QSet<QString> timeTags_;
    bool busy_ = false;
};

void startProbe()
{
    new Probe(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)

int main(int argc, char **argv)
{
    const int exitCode = kd4Main(argc, argv);
    for (const QStringList &line : qAsConst(g_lines))
        print(line);
    print({QStringLiteral("handles"), QString::number(zorsim::openHandles())});
    print({QStringLiteral("exit"), QString::number(exitCode)});
    std::fflush(stdout);
    return exitCode;
}
