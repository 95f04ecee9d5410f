#include "bcwindow.h"

#include "ISDEquip.h"
#include "bccontrol.h"
#include "bcmessagetext.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frameitemdelegate.h"
#include "frameeditor.h"
#include "framemodel.h"
#include "framesettings.h"
#include "listanchor.h"
#include "longwork.h"
#include "messageeditor.h"
#include "panelforms.h"
#include "rolefactories.h"
#include "stdslots.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <functional>
#include <utility>

using zor::device::BcConfig;
using zor::device::BcMessage;
using zor::device::CommonConfig;
using msglayout::WidthMode;

namespace {

CommonConfig &common()
{
    return DeviceSession::instance().config()->common;
}

WidthMode wider(WidthMode mode)
{
    return mode == WidthMode::Narrow ? WidthMode::Medium : WidthMode::Wide;
}

WidthMode narrower(WidthMode mode)
{
    return mode == WidthMode::Wide ? WidthMode::Medium : WidthMode::Narrow;
}

// The list's first layout measures every row's lines, which takes the
// largest frame a second and more: laid out in batches, the rows measured
// so far show and the window takes clicks between the batches.  Once the
// last row has its place the list lays out in one pass again, as every later
// layout finds the sizes kept and a row scrolled to must have its place.
// The batches begin only when the list is first shown: the window is built
// hidden at start-up, and a list nobody looks at would measure its rows in
// the background all the same.  A row asked for before then is laid out
// with all the others in one pass.  `ended` is called once the list lays
// out in one pass again.
class FirstLayoutInBatches : public QObject
{
public:
    FirstLayoutInBatches(QListView *view, std::function<void()> ended)
        : QObject(view), view_(view), ended_(std::move(ended))
    {
        view_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!batching_) {
            if (watched == view_ && event->type() == QEvent::Show)
                begin();
            return false;
        }
        // Each batch is a timer event of the list, the check comes right
        // after it: an edit laid out in batches would leave the rows past
        // the first batch without a place for a while.  The list also
        // repaints once its last batch is laid out.
        if ((watched == view_ && event->type() == QEvent::Timer)
            || (watched != view_ && event->type() == QEvent::Paint && allLaidOut()))
            QMetaObject::invokeMethod(this, &FirstLayoutInBatches::finish, Qt::QueuedConnection);
        return false;
    }

private:
    // About a tenth of a second for rows whose lines are all new.
    static constexpr int kRowsABatch = 100;

    void begin()
    {
        batching_ = true;
        view_->setLayoutMode(QListView::Batched);
        view_->setBatchSize(kRowsABatch);
        view_->viewport()->installEventFilter(this);
    }
    bool allLaidOut() const
    {
        const QAbstractItemModel *model = view_->model();
        const int rows = model != nullptr ? model->rowCount() : 0;
        return rows == 0 || view_->visualRect(model->index(rows - 1, 0)).isValid();
    }
    void finish()
    {
        if (!allLaidOut())
            return;
        view_->removeEventFilter(this);
        view_->viewport()->removeEventFilter(this);
        view_->setLayoutMode(QListView::SinglePass);
        deleteLater();
        ended_();
    }

    QListView *view_;
    std::function<void()> ended_;
    bool batching_ = false;
};

} // namespace

BcWindow::BcWindow(zor::core::ISDEquip *equip) : SDWindow(equip)
{
    ui = new Ui_BcWindow;
    topUi = new Ui_TopPanel;
    bottomUi = new Ui_BottomPanel;
    stdSlots = new StdSlots;

    config = static_cast<BcConfig *>(equip->config());
    control = static_cast<BcControl *>(equip->control());

    model = new FrameModel(config, this);
    editor = new FrameEditor(
        config,
        FrameTiming{[this](int i) { return control->minimumGap(i, true); }, [this] { return control->frameTime(); }},
        model, this);
    settings = new FrameSettings(config, editor, this);
    delegate = new FrameItemDelegate(this);

    initBcIcons();
    ui->setupUi(this);
    setupEditor();
    ui->bStopFrame->setParent(nullptr);
    topUi->setupUi(ui->topPanel);
    bottomUi->setupUi(ui->bottomPanel);

    for (int k = 0; k < topUi->numPLayout->count(); ++k) {
        if (QWidget *w = topUi->numPLayout->itemAt(k)->widget())
            w->hide();
    }
    bottomUi->btnDump->hide();

    bottomUi->horizontalLayout->insertWidget(bottomUi->horizontalLayout->count() - 1, ui->bStopFrame);
    ui->bStopFrame->setEnabled(false);
    connect(control, &BcControl::running_changed, ui->bStopFrame, &QWidget::setEnabled);
    connect(ui->bStopFrame, &QAbstractButton::clicked, this, &BcWindow::bStopFrameClicked);

    stdSlots->setup(topUi, bottomUi, equip);

    editor->setCommonRules(common().bc_brcst_dis, common().mc_dis);
    connect(&common(), &CommonConfig::modified_changed, this, &BcWindow::common_config_modified);
    connect(settings, &FrameSettings::commonMinPauseChanged, this, &BcWindow::showMinPause);
    connect(settings, &FrameSettings::commonTimeoutChanged, this, &BcWindow::showTimeout);

    delegate->html = true;
    for (int k = 0; k < 3; ++k)
        modeWidths[k] = modeWidth(k);

    ui->frameView->setItemDelegate(delegate);
    ui->frameView->setModel(model);
    auto *anchor = new ListAnchor(ui->frameView);
    new FirstLayoutInBatches(ui->frameView, [anchor] { anchor->batchesEnded(); });
    connect(model, &FrameModel::allRowsRefreshing, anchor, &ListAnchor::note);
    connect(model, &FrameModel::allRowsRefreshed, anchor, &ListAnchor::restore);
    ui->frameView->setMinimumWidth(modeWidths[0]);
    ui->frameView->installEventFilter(this);
    ui->frameView->viewport()->installEventFilter(this);
    connect(ui->frameView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &BcWindow::current_msg_changed);
    // The list scrolls to its current row once it is laid out; the form
    // around it then shows the row whole, where the list reaches past the
    // window's view.
    connect(ui->frameView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { QMetaObject::invokeMethod(this, &BcWindow::showCurrentInForm, Qt::QueuedConnection); });
    // A current message the list chose is shown; one a list operation made
    // current is selected in the list as well.
    connect(editor, &FrameEditor::currentMessageChanged, this,
            [this](int i) { selecting ? setCurrentMessage(i) : selectMessage(i); });
    connect(editor, &FrameEditor::clipboardChanged, this, &BcWindow::updateButtons);
    connect(editor, &FrameEditor::rowsChanged, this, &BcWindow::updateButtons);
    connect(this, &MdiChild::roomChanged, this, &BcWindow::updateButtons);
    // The form's view changes with the window's size and state without the
    // list being resized (a restored window whose form scrolls): a current
    // row the operator saw stays whole in view, once laid out.
    connect(this, &MdiChild::roomChanged, this, &BcWindow::askCurrentInView);
    // The window's size is its form's: fitted once shown, and after every
    // message shown.
    setFollowsForm(true);
    connect(this, &MdiChild::changingVisible, this, [this](bool visible) {
        if (visible)
            showFirstMessage();
    });
    // The main window gives an opened window the keyboard: the list takes
    // it, so that the arrow keys walk the messages from the first moment.
    setFocusProxy(ui->frameView);

    setCurrentMessage(-1);

    connect(bottomUi->btnHide, &QPushButton::clicked, this, [this] {
        if (QWidget *p = parentWidget())
            p->hide();
    });

    topUi->comstart_cb->setChecked(config->common_start);
    connect(topUi->comstart_cb, &QAbstractButton::clicked, this, &BcWindow::common_start_changed);

    ui->boxWordParam->setCurrentIndex(0);
    ui->bselWgPw->setChecked(true);
    connect(ui->bselCodData, &QAbstractButton::toggled, ui->boxWordParam,
            [this](bool checked) { ui->boxWordParam->setCurrentIndex(checked ? 1 : 0); });

    ui->hexEditor->setAutoResizeMode(HexEditor::AutoResizeFull);
    ui->hexEditor->setBuffer(messageEditor->hexBuffer(), 1);

    connect(ui->cbxFormat, qOverload<int>(&QComboBox::currentIndexChanged), this, &BcWindow::msg_format_changed);
    messageEditor->setFormatPage(gost::TC_BC_RT);
    messageEditor->selectWord(bceditor::WordSection::Command, -1);

    connect(ui->selChnA, &QAbstractButton::clicked, this, &BcWindow::selChnClicked);
    connect(ui->selChnB, &QAbstractButton::clicked, this, &BcWindow::selChnClicked);
    connect(ui->edGap, &IntEdit::valueEdited, this, &BcWindow::edGapEdited);
    connect(ui->bCorrectGap, &QAbstractButton::clicked, this, &BcWindow::correctGap);
    connect(ui->cbOverlay, &QAbstractButton::clicked, this, &BcWindow::cbOverlayClicked);
    connect(ui->cbWaitResponse, &QAbstractButton::clicked, this, &BcWindow::cbWaitResponseClicked);
    connect(ui->rxRt, &Num5BitEdit::valueEdited, this, &BcWindow::RtSaEdited);
    connect(ui->rxSa, &Num5BitEdit::valueEdited, this, &BcWindow::RtSaEdited);
    connect(ui->txRt, &Num5BitEdit::valueEdited, this, &BcWindow::RtSaEdited);
    connect(ui->txSa, &Num5BitEdit::valueEdited, this, &BcWindow::RtSaEdited);
    connect(ui->grp, &QAbstractButton::clicked, this, &BcWindow::grpClicked);
    connect(ui->srvModeSelect, qOverload<int>(&QComboBox::currentIndexChanged), this, &BcWindow::servModeSelected);
    connect(ui->wc, &Num5BitEdit::valueEdited, this, &BcWindow::wcEdited);
    connect(ui->dw_cou_cb, &QAbstractButton::clicked, this, &BcWindow::dw_cou_cbClicked);
    connect(ui->dw_cou_ne, &Num5BitEdit::valueEdited, this, &BcWindow::dw_cou_neEdited);
    connect(ui->hexEditor, &HexEditor::editingFinished, this, &BcWindow::hexEditingFinished);
    connect(ui->srvCmd_b, &QAbstractButton::clicked, this, &BcWindow::srvCmd_bCkicked);
    connect(ui->cw1, &QLineEdit::textEdited, this, &BcWindow::cmdWordEdited);
    connect(ui->new_msg, &QAbstractButton::clicked, this, &BcWindow::New);
    connect(ui->del_msg, &QAbstractButton::clicked, this, &BcWindow::Delete);
    connect(ui->copy_msg, &QAbstractButton::clicked, this, &BcWindow::copy);
    connect(ui->paste_msg, &QAbstractButton::clicked, this, &BcWindow::paste);
    connect(ui->msg_up, &QAbstractButton::clicked, this, &BcWindow::moveup);
    connect(ui->msg_down, &QAbstractButton::clicked, this, &BcWindow::movedown);
    connect(ui->frameIncrement, &QAbstractButton::clicked, this, &BcWindow::expand);
    connect(ui->frameDecrement, &QAbstractButton::clicked, this, &BcWindow::shrink);
    connect(qApp, &QApplication::focusChanged, this, &BcWindow::focusChanged);
    connect(ui->hexEditor, &HexEditor::wordClick, this, &BcWindow::hexWordClick);
    connect(ui->wgPwEdit, &EditStructData::valueChanged, this, &BcWindow::wgPwChanged);
    connect(ui->codDataEdit, &EditStructData::valueChanged, this, &BcWindow::codDataChanged);

    setupTiming();

    ui->framecount->setValue(10);
    if (config->repeat == 0) {
        ui->unlimitedRepeat->setChecked(true);
    } else if (config->repeat == 1) {
        ui->singleFrame->setChecked(true);
    } else {
        ui->limitedRepeat->setChecked(true);
        ui->framecount->setValue(config->repeat);
    }
    ui->frametime->setValue(static_cast<qint64>(config->full_period()));
    ui->deferred_start_cb->setChecked(config->deferred_start);

    connect(ui->singleFrame, &QAbstractButton::clicked, this, &BcWindow::frameCountClicked);
    connect(ui->limitedRepeat, &QAbstractButton::clicked, this, &BcWindow::frameCountClicked);
    connect(ui->unlimitedRepeat, &QAbstractButton::clicked, this, &BcWindow::frameCountClicked);
    connect(ui->framecount, &IntEdit::valueEdited, this, &BcWindow::frameCountValueEdited);
    connect(ui->frametime, &IntEdit::valueEdited, this, &BcWindow::framePeriodValueEdited);
    connect(ui->deferred_start_cb, &QAbstractButton::clicked, this, &BcWindow::deferredStartClicked);
    connect(ui->cbDetails, &QAbstractButton::clicked, this, &BcWindow::detailsModeChanged);
}

BcWindow::~BcWindow()
{
    // ~QWidget still hides the window and takes the form's widgets down, and
    // that emits: the application's focus change, a focused editor's editing
    // finished.  By then the forms below are freed and this is no longer a
    // BcWindow, so none of those signals may reach its slots.
    disconnect(qApp, nullptr, this, nullptr);
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        disconnect(child, nullptr, this, nullptr);
    // The hex editor keeps a pointer into this window's buffer.
    ui->hexEditor->setBuffer(nullptr, 0);
    destroyEditor();
    delete stdSlots;
    delete bottomUi;
    delete topUi;
    delete ui;
}

void BcWindow::fitSubWindow()
{
    SDWindow::fitSubWindow();
    // The room for the next widths changes with the form.
    updateButtons();
}

// Current message ------------------------------------------------------

int BcWindow::current() const
{
    return editor->current();
}

void BcWindow::setCurrentMessage(int i)
{
    FrameEditor::Busy busy(*editor);
    ui->gboxMdgEd->setEnabled(i >= 0);
    ui->boxWordParam->setEnabled(i >= 0);
    updateButtons();
    if (i >= 0)
        messageEditor->fillEditor();
}

void BcWindow::selectMessage(int i)
{
    selecting = true;
    QItemSelectionModel *sel = ui->frameView->selectionModel();
    sel->clearSelection();
    if (i >= 0 && i < editor->count())
        sel->setCurrentIndex(model->index(i), QItemSelectionModel::ClearAndSelect);
    setCurrentMessage(i);
    selecting = false;
}

void BcWindow::showFirstMessage()
{
    const int i = editor->current() >= 0 ? editor->current() : 0;
    if (i >= editor->count())
        return;
    // Left to the list, its first focus makes the first row current without
    // selecting it, after the editor was filled: the editor shows a message
    // the list does not mark.
    if (editor->current() != i) {
        editor->setCurrent(i);
        return;
    }
    QItemSelectionModel *sel = ui->frameView->selectionModel();
    const QModelIndex row = model->index(i);
    if (sel->currentIndex() != row || !sel->isSelected(row)) {
        selecting = true;
        sel->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        selecting = false;
    }
}

void BcWindow::current_msg_changed(const QModelIndex &current, const QModelIndex &)
{
    if (selecting)
        return;
    // The list chose the row itself: the editor shows it, the list stays.
    selecting = true;
    editor->setCurrent(current.isValid() ? current.row() : -1);
    selecting = false;
}

void BcWindow::updateButtons()
{
    const WidthMode mode = model->widthMode();
    const int i = editor->current();
    ui->del_msg->setEnabled(i >= 0);
    ui->copy_msg->setEnabled(i >= 0);
    ui->paste_msg->setEnabled(editor->clipboard() != nullptr);
    ui->msg_up->setEnabled(i > 0);
    ui->msg_down->setEnabled(i >= 0 && i < editor->count() - 1);
    // Each enabled only while its press can reach the list width it is for.
    ui->frameIncrement->setEnabled(mode != WidthMode::Wide && widthFor(wider(mode)).has_value());
    ui->frameDecrement->setEnabled(mode != WidthMode::Narrow && widthFor(narrower(mode)).has_value());
    ui->new_msg->setEnabled(true);
}

void BcWindow::showCurrentInForm()
{
    QListView *list = ui->frameView;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return;
    // The list scrolls inside itself first, the row into the part of it the
    // form's view shows: scrolled instead, the form would take the width
    // buttons beside the list and the status line above it out of sight at
    // every step of a walk by keyboard.
    const QRect seen = seenPart(list->viewport());
    QRect row = list->visualRect(current);
    if (!seen.isEmpty() && !row.isEmpty()) {
        int shift = 0;
        if (row.bottom() > seen.bottom())
            shift = row.bottom() - seen.bottom();
        // A row taller than that part shows its top.
        if (row.top() - shift < seen.top())
            shift = row.top() - seen.top();
        if (shift != 0) {
            QScrollBar *bar = list->verticalScrollBar();
            bar->setValue(bar->value() + shift);
        }
    }
    // What the list's own range cannot give, near its ends, the form does,
    // no further than the row needs.
    row = list->visualRect(current).intersected(list->viewport()->rect());
    if (!row.isEmpty())
        showDown(list->viewport(), row);
}

void BcWindow::keepCurrentInView(bool wholeInForm)
{
    QListView *list = ui->frameView;
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return;
    const QRect row = list->visualRect(current);
    if (!wholeInForm) {
        if (!list->viewport()->rect().intersects(row))
            list->scrollTo(current);
        return;
    }
    // Whole in the list's view, then in the part of it the form's view
    // shows: a restored window's form may have scrolled the row under its
    // lower edge.
    if (row.top() < 0 || row.bottom() >= list->viewport()->height())
        list->scrollTo(current);
    showCurrentInForm();
}

void BcWindow::askCurrentInView()
{
    if (!currentSeen)
        return;
    // A width press keeps the form's vertical place: the row stays in the
    // list's view only.
    const bool wholeInForm = !givingWidth;
    QMetaObject::invokeMethod(
        this, [this, wholeInForm] { keepCurrentInView(wholeInForm); }, Qt::QueuedConnection);
}

// List operations ---------------------------------------------------------

void BcWindow::New()
{
    if (editor->busy())
        return;
    FrameEditor::Busy busy(*editor);
    editor->insertNew();
}

void BcWindow::Delete()
{
    if (editor->busy() || editor->current() < 0)
        return;
    FrameEditor::Busy busy(*editor);
    // Clears the current index too: with only the selection cleared, Qt
    // moves the current row during the removal and the editor would refill.
    // The editor keeps its current message until it removes it.
    selecting = true;
    ui->frameView->selectionModel()->clear();
    selecting = false;
    editor->removeCurrent();
}

void BcWindow::copy()
{
    if (editor->busy())
        return;
    editor->copyCurrent();
}

void BcWindow::paste()
{
    if (editor->busy())
        return;
    FrameEditor::Busy busy(*editor);
    editor->paste();
}

void BcWindow::moveup()
{
    if (editor->busy())
        return;
    FrameEditor::Busy busy(*editor);
    editor->moveUp();
}

void BcWindow::movedown()
{
    if (editor->busy())
        return;
    FrameEditor::Busy busy(*editor);
    editor->moveDown();
}

// Frame settings -----------------------------------------------------------

void BcWindow::common_start_changed(bool cs)
{
    settings->setCommonStart(cs);
}

void BcWindow::frameCountClicked(bool)
{
    const QObject *s = sender();
    settings->setRepeat(s == ui->singleFrame       ? 1
                        : s == ui->limitedRepeat   ? static_cast<std::uint32_t>(ui->framecount->value())
                        : s == ui->unlimitedRepeat ? 0
                                                   : config->repeat);
}

void BcWindow::frameCountValueEdited(qlonglong v)
{
    settings->setRepeat(static_cast<std::uint32_t>(v));
    ui->singleFrame->setChecked(v == 1);
    ui->limitedRepeat->setChecked(v > 1);
    ui->unlimitedRepeat->setChecked(v == 0);
}

void BcWindow::framePeriodValueEdited(qlonglong v)
{
    settings->setPeriod(static_cast<std::uint64_t>(v));
}

void BcWindow::deferredStartClicked(bool b)
{
    settings->setDeferredStart(b);
}

void BcWindow::minPause_cbClicked(bool b)
{
    settings->setMinPauseCommon(b);
    ui->minPause->setEnabled(!b);
    if (b)
        showMinPause();
}

void BcWindow::timeout_cbClicked(bool b)
{
    settings->setTimeoutCommon(b);
    ui->timeout->setEnabled(!b);
    if (b)
        showTimeout();
}

void BcWindow::minPauseValueChanged(double x)
{
    settings->setMinPause(x);
}

void BcWindow::timeoutValueChanged(int v)
{
    settings->setTimeout(v);
}

void BcWindow::showMinPause()
{
    ui->minPause->setValue(config->effective_min_pause() * 0.25);
}

void BcWindow::showTimeout()
{
    ui->timeout->setValue(config->effective_response_timeout());
}

void BcWindow::setupTiming()
{
    showMinPause();
    showTimeout();
    ui->minPause_cb->setChecked(config->min_pause_common);
    ui->timeout_cb->setChecked(config->response_timeout_common);
    ui->minPause->setEnabled(!config->min_pause_common);
    ui->timeout->setEnabled(!config->response_timeout_common);
    connect(ui->minPause_cb, &QAbstractButton::clicked, this, &BcWindow::minPause_cbClicked);
    connect(ui->timeout_cb, &QAbstractButton::clicked, this, &BcWindow::timeout_cbClicked);
    connect(ui->minPause, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &BcWindow::minPauseValueChanged);
    connect(ui->timeout, qOverload<int>(&QSpinBox::valueChanged), this, &BcWindow::timeoutValueChanged);
}

void BcWindow::bStopFrameClicked(bool)
{
    control->stopAtEndOfFrame();
}

void BcWindow::common_config_modified()
{
    const CommonConfig &c = common();
    if (c.bc_brcst_dis != editor->broadcastsOff() || c.mc_dis != editor->modeCommandsOff()) {
        FrameEditor::Busy busy(*editor);
        lockUpdates(false);
        // The messages are checked on their data; only the current one is
        // shown, under the same rules, at the end.  Its neighbours' rewrites
        // reach the editor only then.
        FrameEditor::ShownWords shown = messageEditor->shownWords();
        QSignalBlocker quiet(editor);
        editor->recheckAll(c.bc_brcst_dis, c.mc_dis, shown, [this, &shown, &quiet] {
            quiet.unblock();
            messageEditor->showRecheckedWords(shown.rawMode);
            setCurrentMessage(editor->current());
            lockUpdates(true);
            // The fills skipped their pauses: one fit for the whole pass.
            fitSubWindow();
            model->refreshAll();
        });
    }
    settings->commonChanged(c);
}

// Width modes ----------------------------------------------------------------

int BcWindow::modeWidth(int k) const
{
    return delegate->textWidth(BcMessageText::widthSample(WidthMode(k)), ui->frameView->width())
           + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

void BcWindow::resizeEvent(QResizeEvent *event)
{
    SDWindow::resizeEvent(event);
    followListWidth();
}

bool BcWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A form that scrolls inside the window changes the list's width
    // without resizing the window.  Whatever resized the list (maximise,
    // restore, a width press, a drag, a message's form), the current
    // message the operator saw in its view stays there, once the rows have
    // their new heights.
    const QListView *list = ui->frameView;
    if (watched == list && event->type() == QEvent::Resize) {
        // Before the list handles its resize, its view and rows stand as
        // the operator saw them; a hidden list (a sub-window hides itself
        // while it is maximised or restored) as it was last drawn.
        if (list->isVisible())
            currentSeen = list->viewport()->rect().intersects(list->visualRect(list->currentIndex()));
        followListWidth();
        // After the list's own put-back of its place for a new width mode,
        // queued by followListWidth.
        askCurrentInView();
    }
    if (watched == list->viewport() && event->type() == QEvent::Paint)
        currentSeen = list->viewport()->rect().intersects(list->visualRect(list->currentIndex()));
    return SDWindow::eventFilter(watched, event);
}

void BcWindow::followListWidth()
{
    const int w = ui->frameView->width();
    const WidthMode mode = w >= modeWidths[2]   ? WidthMode::Wide
                           : w >= modeWidths[1] ? WidthMode::Medium
                                                : WidthMode::Narrow;
    if (mode != model->widthMode())
        model->setWidthMode(mode);
    // The room for the next widths changes with every size.
    updateButtons();
}

std::optional<int> BcWindow::widthFor(WidthMode mode) const
{
    return zor::gui::givableWidth(zor::gui::partWidths(this, ui->frameView), modeWidths[int(mode)]);
}

void BcWindow::resizeToMode(WidthMode mode)
{
    const std::optional<int> width = widthFor(mode);
    if (!width)
        return;
    givingWidth = true;
    zor::gui::givePartWidth(this, ui->frameView, *width);
    givingWidth = false;
    ui->frameView->scrollTo(ui->frameView->currentIndex());
}

void BcWindow::expand()
{
    if (editor->busy())
        return;
    const WidthMode mode = model->widthMode();
    if (mode != WidthMode::Wide)
        resizeToMode(wider(mode));
}

void BcWindow::shrink()
{
    if (editor->busy())
        return;
    const WidthMode mode = model->widthMode();
    if (mode != WidthMode::Narrow)
        resizeToMode(narrower(mode));
}

void BcWindow::detailsModeChanged(bool b)
{
    model->setDetails(b);
    model->refreshAll();
}

// Update lock and pause ------------------------------------------------------

void BcWindow::lockUpdates(bool release)
{
    updateLock += release ? -1 : 1;
    setUpdatesEnabled(updateLock == 0);
}

void BcWindow::pumpEvents()
{
    // The re-check of every message fits once at its end instead.
    if (editor->renormalizing())
        return;
    // Without user input: a click or key handled inside the pause would
    // edit, or delete, the message being shown.
    zor::gui::LongWork::pause(100);
}

// Factory --------------------------------------------------------------------

void createBcWindow(zor::core::SDWindow *&out, zor::core::ISDEquip *equip)
{
    out = zor::core::newRolePart<BcWindow>(equip);
}

void destroyBcWindow(zor::core::SDWindow *window)
{
    zor::core::deleteRolePart(window);
}
