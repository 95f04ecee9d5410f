#pragma once
// For the tests of the trace viewer's search, filter and export: the
// viewer's inner state read as the tests need it, traces whose bus-B
// messages are the ones a condition picks, and the conditions.

#include "filteredtrace.h"
#include "message_trace.h"
#include "mtfilter.h"
#include "searchandfilterdialog.h"
#include "tracefile.h"
#include "tracetextformatter.h"
#include "tracewin.h"
#include "ui_tracewin.h"

#include <QTextDocument>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// What the tests read and set of the viewer, through its pager and its
// public interface.
class TestTracewinWalks
{
public:
    static quint64 position(const Tracewin &w) { return w.pager().page().currentPosition; }
    static unsigned prepared(const Tracewin &w) { return w.pager().page().size(); }
    static void show(Tracewin &w, quint64 position) { w.pager().showPage(position, -1); }
    static const Ui_Tracewin &ui(Tracewin &w) { return *w.form(); }
    static int layout(const Tracewin &w) { return w.layout(); }
    static SearchAndFilterDialog &searchDialog(Tracewin &w) { return w.searchBox(); }
    static void placeSearchDialog(Tracewin &w) { w.placeSearchDialog(); }
    static SearchAndFilterDialog &filterDialog(Tracewin &w) { return w.filterBox(); }
    static const MtFilter &currentFilter(const Tracewin &w) { return w.filterInUse(); }
    static bool identityView(const Tracewin &w)
    {
        return dynamic_cast<const IdenticalFilteredTrace *>(&w.shownView()) != nullptr;
    }
    // The message numbers of the view, position by position.
    static std::vector<quint64> viewNumbers(const Tracewin &w)
    {
        std::vector<quint64> numbers;
        for (quint64 p = 0; p < w.shownView().count(); ++p)
            numbers.push_back(w.shownView().messageAt(p));
        return numbers;
    }
    static void setView(Tracewin &w, std::unique_ptr<AbstractFilteredTrace> view) { w.replaceView(std::move(view)); }
    // The page's width, the width the layout in use was measured at, and
    // the widest prepared message's text.
    static int pageWidth(const Tracewin &w) { return w.pageArea()->width(); }
    static int layoutWidth(const Tracewin &w) { return w.layoutWidth(w.layout()); }
    static int widestText(const Tracewin &w)
    {
        int widest = 0;
        for (const auto &m : w.pager().page().messages)
            widest = std::max(widest, int(std::ceil(m->document->idealWidth())));
        return widest;
    }
};

namespace walktest {

using tracetest::TraceMessage;

// n messages, a command with 1 to 4 data words and its status word each,
// 100 ticks apart; those numbered in `busB` are on bus B, the rest on bus A.
inline std::vector<TraceMessage> busMessages(unsigned n, const std::set<unsigned> &busB)
{
    std::vector<TraceMessage> messages;
    quint64 start = 1000;
    for (unsigned i = 0; i < n; ++i) {
        const bool b = busB.count(i) > 0;
        tracetest::WordRun run(start, b);
        const unsigned data = 1 + i % 4;
        run.cs(tracetest::commandWord(1 + i % 30, false, 1 + i % 29, data));
        for (unsigned d = 0; d < data; ++d)
            run.dw(quint16(i * 16 + d));
        run.cs(tracetest::statusWord(1 + i % 30), 40);
        messages.push_back(tracetest::messageOf(run, b));
        start = run.end() + 100;
    }
    return messages;
}

// Messages on the buses allowed pass; `enable` and `additional` as given.
inline MtFilter busFilter(bool busA, bool busB, bool enable = true, unsigned additional = 0)
{
    MtFilter f;
    f.enable_filter = enable;
    f.check_channel = true;
    f.chA = busA;
    f.chB = busB;
    f.additional = additional;
    return f;
}

// Types the path into a file dialog and takes it as typed, as the system's
// own dialogs hand names back (Qt's would first ask about replacing a file).
inline void chooseFile(QFileDialog *dialog, const QString &path)
{
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    // selectFile() of a name that does not exist yet is lost when the
    // dialog's folder changes; the name field is what the operator types in.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(info.fileName());
    static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
}

// The progress window a walk shows, or null.
inline QWidget *progressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("zor::gui::ProgressWindow") && w->isVisible())
            return w;
    }
    return nullptr;
}

// Runs the action once, as soon as the condition holds at a look at the
// event loop (a walk lends the thread to it now and then).  Gives up after
// a minute, which a starved machine needs and a passing run never waits.
inline void atFirstLook(std::function<bool()> condition, std::function<void()> action)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, condition, action] {
        const bool now = condition();
        if (!now && clock->elapsed() < 60000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (now)
            action();
    });
    timer->start();
}

// Presses the progress window's Cancel as soon as a walk shows it (the
// question that follows is the answerer's).
inline void cancelAtFirstLook()
{
    atFirstLook([] { return progressWindow() != nullptr; },
                [] {
                    if (auto *cancel = progressWindow()->findChild<QPushButton *>(QStringLiteral("btnCancel")))
                        cancel->click();
                });
}

} // namespace walktest
