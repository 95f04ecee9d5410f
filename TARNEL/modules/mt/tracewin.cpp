#include "tracewin.h"

#include "MdiChild.h"
#include "filteredtrace.h"
#include "mtwidgeticons.h"
#include "paintredir.h"
#include "searchandfilterdialog.h"
#include "tracefile.h"
#include "tracetextformatter.h"
#include "tracewinrules.h"
#include "ui_tracewin.h"
#include "wordsitemdelegate.h"
#include "wordsmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

using trace::kBoxPadding;

Tracewin::Tracewin(QWidget *parent, QWidget *outer)
    : QWidget(parent), ui(new Ui_Tracewin), outer(outer),
      page({[this] { return view->count(); }, [this] { return paintArea->height(); },
            [this](quint64 position) { return prepareMessage(position); },
            [](const trace::PreparedMessage &message) { return message.height + kBoxPadding; },
            [this] { paintArea->update(); }, [this](quint64 position, quint64 count) { pageShown(position, count); },
            [this] {
                updateButtons();
                paintArea->update();
            }}),
      formatter(new TraceTextFormatter), view(new IdenticalFilteredTrace(nullptr)),
      burstFollow([this] { followAppended(); })
{
    initMtWidgetIcons();
    page.reset();
    formatter->setLayout(0);
    formatter->setBaseTime(0);
    wordsModel = new WordsModel(this);

    ui->setupUi(this);

    for (int i = 0; i < 3; ++i)
        layoutWidths[i] = typesetter.sampleWidth(i);
    lineHeight = typesetter.lineHeight();

    ui->wordview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->wordview->setItemDelegate(new WordsItemDelegate(ui->wordview));
    ui->tabRecogn->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QPalette recognPalette = ui->tabRecogn->palette();
    recognPalette.setColor(QPalette::Base, recognPalette.color(QPalette::Window));
    ui->tabRecogn->setPalette(recognPalette);
    fitFlagsTable();

    paintArea = new PaintRedir(ui->traceview);
    paintArea->setPage(&page);
    connect(paintArea, &PaintRedir::pressed, this, &Tracewin::mousePressOnArea);
    connect(paintArea, &PaintRedir::wheelTurned, this, &Tracewin::wheelOnArea);
    // A taller area shows more of a page that stays where it is.
    connect(paintArea, &PaintRedir::resized, this, [this] { page.prepareInSight(); });
    paintArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    paintArea->setMinimumWidth(layoutWidths[0] + kBoxPadding);
    auto *areaLayout = new QHBoxLayout(ui->traceview);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(paintArea);
    ui->traceview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->traceview->setMinimumWidth(0);

    connect(ui->scrollUp, &QToolButton::clicked, this, &Tracewin::scrollUp);
    connect(ui->scrollDown, &QToolButton::clicked, this, &Tracewin::scrollDown);
    connect(ui->scrollPgUp, &QToolButton::clicked, this, &Tracewin::scrollPgUp);
    connect(ui->scrollPgDown, &QToolButton::clicked, this, &Tracewin::scrollPgDown);
    connect(ui->scrollToHome, &QToolButton::clicked, this, &Tracewin::scrollToHome);
    connect(ui->scrollToEnd, &QToolButton::clicked, this, &Tracewin::scrollToEnd);
    connect(ui->slider, &QSlider::actionTriggered, this, &Tracewin::sliderActionTriggered);
    connect(ui->slider, &QSlider::sliderMoved, this, &Tracewin::sliderMoved);
    connect(ui->slider, &QSlider::sliderReleased, this, &Tracewin::sliderReleased);
    connect(ui->incWidth, &QToolButton::clicked, this, &Tracewin::expand);
    connect(ui->decWidth, &QToolButton::clicked, this, &Tracewin::shrink);
    // How far the window may widen follows its room in the main window's
    // area as well as its own size.
    if (zor::gui::MdiChild *host = zor::gui::MdiChild::heldBy(outer))
        connect(host, &zor::gui::MdiChild::roomChanged, this, &Tracewin::updateWidthButtons);

    updateWidthButtons();

    ui->wordview->setModel(wordsModel);
    connect(ui->wordview->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Tracewin::wordsViewCurrentChanged);

    // The dialogs open over the main window, which would also delete them
    // if it went first; the viewer deletes them when it goes.
    searchDialog = new SearchAndFilterDialog(walkParent());
    searchDialog->setMode(SearchAndFilterDialog::Mode::Search);
    connect(searchDialog.data(), &SearchAndFilterDialog::findNext, this, &Tracewin::search_next);
    filterDialog = new SearchAndFilterDialog(walkParent());
    filterDialog->setMode(SearchAndFilterDialog::Mode::Filter);
    searchDialog->setFilter(MtFilter());
    filterDialog->setFilter(MtFilter());

    connect(ui->search, &QToolButton::clicked, this, &Tracewin::search);
    connect(ui->filter, &QToolButton::clicked, this,
            &Tracewin::filter); // Unbound, every move does nothing; the buttons say so from the start.
    updateButtons();
}

Tracewin::~Tracewin()
{
    // The paint area outlives the viewer's own members only by a moment;
    // it must neither draw the page nor call in between.
    paintArea->setPage(nullptr);
    disconnect(paintArea, nullptr, this, nullptr);
    delete searchDialog.data();
    delete filterDialog.data();
}

void Tracewin::setTraceFile(TraceFile *file)
{
    if (traceFile) {
        disconnect(traceFile, &TraceFile::appended, this, &Tracewin::appended);
        disconnect(traceFile, &TraceFile::reset, this, &Tracewin::filereset);
    }
    page.reset();
    burstFollow.stop();
    wordsModel->forget();
    traceFile = file;
    view.reset(new IdenticalFilteredTrace(file));
    preparer.reset();
    if (file) {
        decoderSettings.reset(new TraceDecoderSettings(decoderSettingsOf(file)));
        formatter->setBaseTime(file->header().start_time);
        preparer.reset(new TraceMessagePreparer(file, decoderSettings.get(), formatter.get(), &typesetter));
    }
    updateButtons();
    page.prepareInSight();
    paintArea->update();
    updateWords();
    setSlider(0, view->count());
    followTail = view->count() <= 1;
    if (file) {
        connect(file, &TraceFile::appended, this, &Tracewin::appended);
        connect(file, &TraceFile::reset, this, &Tracewin::filereset);
    }
    // A binding drops any filter; a new recording must not show "Применен фильтр".
    updateFilterButton();
}

void Tracewin::replaceView(std::unique_ptr<AbstractFilteredTrace> shown)
{
    view = std::move(shown);
    // Nothing is prepared: the caller shows a position of the new view next,
    // which fills the page and hands the words table its message.
    page.reset();
}

int Tracewin::layout() const
{
    return formatter->layout();
}

QWidget *Tracewin::pageArea() const
{
    return paintArea;
}

SearchAndFilterDialog &Tracewin::searchBox() const
{
    return *searchDialog;
}

SearchAndFilterDialog &Tracewin::filterBox() const
{
    return *filterDialog;
}

void Tracewin::setSearchFilterEnabled(bool enabled)
{
    ui->search->setEnabled(enabled);
    ui->filter->setEnabled(enabled);
}

void Tracewin::filereset()
{
    setTraceFile(traceFile);
}

void Tracewin::appended()
{
    if (burstFollow.arrived(followTail))
        followAppended();
    // Messages that arrived below a page that stays come into sight.
    page.prepareInSight();
}

void Tracewin::followAppended()
{
    const quint64 count = view->count();
    if (count == 0)
        return;
    // A view that did not grow (a filter's result) keeps its page as it is,
    // without a repaint.
    if (followTail && page.followLast(count)) {
        followTail = true;
        burstFollow.followed();
    }
    if (!sliderGuard)
        setSlider(page.page().currentPosition, count);
}

void Tracewin::setSlider(quint64 position, quint64 count)
{
    sliderGuard = true;
    // The value too: with tracking off Qt keeps it apart from the position,
    // ends a drag with a move action from the stale value and steps the
    // wheel from it.
    ui->slider->setValue(sliderValue(position, count));
    sliderGuard = false;
}

// ---- Preparing messages ----

std::unique_ptr<trace::PreparedMessage> Tracewin::prepareMessage(quint64 position)
{
    if (!traceFile || !preparer)
        return nullptr;
    return preparer->prepare(view->messageAt(position));
}

// ---- The page ----

void Tracewin::pageShown(quint64 position, quint64 count)
{
    paintArea->update();
    updateButtons();
    updateWords();
    if (!sliderGuard)
        setSlider(page.page().currentPosition, count);
    followTail = position == count - 1;
}

int Tracewin::sliderValue(quint64 position, quint64 count) const
{
    return tracewinrules::sliderValue(position, count, ui->slider->maximum() - ui->slider->minimum());
}

void Tracewin::updateButtons()
{
    const bool up = page.canMoveUp();
    const bool down = page.canMoveDown(traceFile != nullptr);
    ui->scrollToHome->setEnabled(up);
    ui->scrollPgUp->setEnabled(up);
    ui->scrollUp->setEnabled(up);
    ui->scrollDown->setEnabled(down);
    ui->scrollPgDown->setEnabled(down);
    ui->scrollToEnd->setEnabled(down);
}

void Tracewin::updateWidthButtons()
{
    // Each enabled only while its press can reach the width it is for.
    const int layout = formatter->layout();
    ui->incWidth->setEnabled(layout < 2 && areaWidthFor(layout + 1).has_value());
    ui->decWidth->setEnabled(layout > 0 && areaWidthFor(layout - 1).has_value());
}

std::optional<int> Tracewin::areaWidthFor(int layout) const
{
    if (outer == nullptr)
        return std::nullopt;
    return zor::gui::givableWidth(zor::gui::partWidths(outer, paintArea), layoutWidths[layout] + kBoxPadding);
}

void Tracewin::updateWords()
{
    if (!wordsModel->setMessage(currentMessage())) {
        // Row 0 becomes current and selected, and in sight, as after a reset.
        // The flags table reads the whole word record, which the rows do not
        // all hold: it is asked again, and repaints only what changed.
        const QModelIndex first = wordsModel->index(0, 0);
        const bool wasCurrent = ui->wordview->currentIndex() == first;
        ui->wordview->setCurrentIndex(first);
        if (wasCurrent && first.isValid()) {
            // Row 0 is in sight exactly when the table is scrolled to its top;
            // scrollTo would repaint its cell even then.
            if (ui->wordview->isVisible() && ui->wordview->verticalScrollBar()->value() != 0)
                ui->wordview->scrollTo(first);
            wordsViewCurrentChanged(first, first);
        }
        return;
    }
    fitWordsView();
    ui->wordview->setCurrentIndex(wordsModel->index(0, 0));
}

void Tracewin::fitWordsView()
{
    QTableView *words = ui->wordview;
    const int need = words->horizontalHeader()->length() + words->verticalScrollBar()->width() + 10;
    if (words->width() >= need)
        return;
    const int growth = need - words->width();
    // Fixed first: where the window cannot grow by as much, the rule that
    // sizes it sees the form's new minimum and lets the form scroll.
    words->setFixedWidth(need);
    if (outer)
        zor::gui::resizeWindow(outer, QSize(outer->width() + growth, outer->height()));
}

// ---- Keys, shortcuts and resizing ----

bool Tracewin::event(QEvent *event)
{
    // Ctrl+S is the main window's save shortcut too: while the focus is in
    // the viewer, it belongs to the viewer.  (A window shortcut on the button
    // would be ambiguous with the save action and with other viewers, and
    // Qt would then trigger none of them.)
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Save)
            || (key->key() == Qt::Key_S && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void Tracewin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_S && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)
        ui->scrollToEnd->click();
    else
        page.move(tracewinrules::moveForKey(event->key()));
    event->accept();
}

void Tracewin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QMetaObject::invokeMethod(this, &Tracewin::deferredResize, Qt::QueuedConnection);
}

void Tracewin::deferredResize()
{
    const int width = paintArea->width();
    const int layout = tracewinrules::layoutForAreaWidth(width, {{layoutWidths[0], layoutWidths[1], layoutWidths[2]}});
    if (layout != formatter->layout()) {
        formatter->setLayout(layout);
        page.rebuildAt(page.page().currentPosition, page.page().currentTop);
    }
    // The room for the next widths changes with every size.
    updateWidthButtons();
    page.fillPage();
    // A lower area leaves more prepared messages out of sight.
    page.trimPage(true, true);
}

void Tracewin::expand()
{
    resizeToLayout(formatter->layout() + 1);
}

void Tracewin::shrink()
{
    resizeToLayout(formatter->layout() - 1);
}

void Tracewin::resizeToLayout(int layout)
{
    if (layout < 0 || layout > 2)
        return;
    if (const std::optional<int> width = areaWidthFor(layout))
        zor::gui::givePartWidth(outer, paintArea, *width);
}

void Tracewin::scrollToHome()
{
    page.move(TracePager::Move::Home);
}

void Tracewin::scrollToEnd()
{
    page.move(TracePager::Move::End);
}
