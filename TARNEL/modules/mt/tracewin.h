#pragma once

#include "mtfilter.h"
#include "paintredir.h"
#include "tracemessagepreparer.h"
#include "tracefollow.h"
#include "tracepager.h"
#include "tracewords.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AbstractFilteredTrace;
class QModelIndex;
class SearchAndFilterDialog;
class TraceFile;
class TraceTextFormatter;
class Ui_Tracewin;
class WordsModel;
struct TraceDecoderSettings;

// Shows a trace file message by message.  Only a page of messages around
// the current one is prepared (decoded and typeset); further messages are
// prepared when they come into sight and those far away are dropped, so a
// trace of any length costs the same.  Positions are indexes into the view
// (the whole trace or a filter's result), 64-bit throughout.
class Tracewin : public QWidget
{
    Q_OBJECT
public:
    // `outer` is the window the viewer resizes when its words table needs
    // room or the width buttons are pressed (`zor::gui::resizeWindow`,
    // `givePartWidth`: a sub-window by the rule that decides its size); it
    // may be null.
    Tracewin(QWidget *parent, QWidget *outer);
    ~Tracewin() override;

    // Binds a file (or none); the page starts afresh at position 0.  The
    // file is not owned and must outlive the binding.
    void setTraceFile(TraceFile *file);
    // Saves the shown trace.
    void exportTrace();
    // Enables or disables the search and filter buttons together.
    void setSearchFilterEnabled(bool enabled);
    // The form's widgets, for the hosts' looks and tests.
    const Ui_Tracewin *form() const { return ui.get(); }
    // The page and its moves.
    TracePager &pager() { return page; }
    const TracePager &pager() const { return page; }
    // Where the export's file dialog opens while no export has stored a
    // folder; asked at every export, as the host's answer may change (the
    // configuration file in use).  Without one the dialog picks.
    void setDefaultExportFolder(std::function<QString()> folder);

    // What the hosts and the tests read: the view shown (the whole trace or
    // a filter's result), whether the newest message is followed and when,
    // the width layout in use and the layouts' widths, the message line
    // height, the filter in use, the dialogs and the paint area.
    const AbstractFilteredTrace &shownView() const { return *view; }
    // Shows `shown` in place of the view, as a filter does; the page starts
    // afresh, empty until the caller shows a position.
    void replaceView(std::unique_ptr<AbstractFilteredTrace> shown);
    bool following() const { return followTail; }
    const TraceFollow &follow() const { return burstFollow; }
    int layout() const;
    int layoutWidth(int layout) const { return layoutWidths[layout]; }
    int textLineHeight() const { return lineHeight; }
    const MtFilter &filterInUse() const { return currentFilter; }
    SearchAndFilterDialog &searchBox() const;
    SearchAndFilterDialog &filterBox() const;
    QWidget *pageArea() const;
    // Moves the search dialog off the page, centred on the main window's height.
    void placeSearchDialog();
    // The current message, prepared when it is not yet; null for an empty
    // view or a message that cannot be read.  The words table is handed it
    // whenever it changes; the flags table reads the selected word from it.
    const trace::PreparedMessage *currentMessage();

public slots:
    void filereset();
    void appended();
    void scrollDown();
    void scrollUp();
    void scrollPgDown();
    void scrollPgUp();
    void scrollToHome();
    void scrollToEnd();
    void sliderMoved(int value);
    void sliderActionTriggered(int action);
    void sliderReleased();
    void shrink();
    void expand();
    void search();
    void search_next();
    void filter();
    void wordsViewCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void deferredResize();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A press on row `y` of the paint area makes the message there current;
    // a wheel turn moves the page by lines.
    void mousePressOnArea(int y);
    void wheelOnArea(QPoint delta);

    // The page's moves and walks are the pager's; the viewer shows a
    // position through it.
    void showPage(quint64 position, int top) { page.showPage(position, top); }
    std::unique_ptr<trace::PreparedMessage> prepareMessage(quint64 position);
    // What the viewer shows once the pager has placed the page.
    void pageShown(quint64 position, quint64 count);
    // Scaled to the count the caller placed the page by: read again, a count
    // grown by an append in between would leave the slider short of its end.
    int sliderValue(quint64 position, quint64 count) const;
    void updateButtons();
    void updateWidthButtons();
    void updateWords();
    void fitWordsView();
    void setSlider(quint64 position, quint64 count);
    // The part of appended() that moves the page: the newest message becomes
    // current while following, and the slider follows the count.
    void followAppended();

    // Widens or narrows the outer window until the paint area fits `layout`.
    void resizeToLayout(int layout);
    // The paint area's width a press of "Шире" or "Уже" gives for the
    // layout: the layout's own width where the outer window lets the area
    // have it in view; none where the area cannot have a width of it.
    std::optional<int> areaWidthFor(int layout) const;

    std::unique_ptr<Ui_Tracewin> ui;
    QWidget *outer;
    TracePager page;
    std::unique_ptr<TraceTextFormatter> formatter;
    std::unique_ptr<TraceDecoderSettings> decoderSettings;
    TraceTypesetter typesetter;
    // Reads and typesets the bound file's messages; none unbound.
    std::unique_ptr<TraceMessagePreparer> preparer;
    PaintRedir *paintArea = nullptr;
    TraceFile *traceFile = nullptr;
    WordsModel *wordsModel = nullptr;
    std::unique_ptr<AbstractFilteredTrace> view;
    MtFilter currentFilter;
    QPointer<SearchAndFilterDialog> filterDialog;
    QPointer<SearchAndFilterDialog> searchDialog;
    int lineHeight = 0;
    int layoutWidths[3] = {0, 0, 0};
    bool sliderGuard = false;
    bool followTail = false;
    quint64 searchPosition = 0;
    std::function<QString()> defaultExportFolder;
    // When a burst of a recording followed is shown.
    TraceFollow burstFollow;

    // Navigation and words table
    quint64 positionFromSlider(int value) const;
    void showSliderOnCurrent();
    // Gives the flags table the width of its longest description.
    void fitFlagsTable();

    // Search, filter and export
    // Pressed with the tooltip "Применен фильтр" exactly while a filter's view is shown.
    void updateFilterButton();
    // The parent of the walks' progress windows: the main window, or this
    // viewer's own window where there is none.
    QWidget *walkParent();
    // Why `target` must not be written: it is the bound trace or its side
    // index (traceexport::boundFileRefusal); empty when it is neither.
    QString boundFileRefusal(const QString &target) const;
    void exportAsTraceFile(const QString &target);
    // False when the target could not be opened (nothing written).
    bool exportAsText(const QString &target, bool html);
};
