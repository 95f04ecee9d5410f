#include "bcwindow.h"

#include "ISDEquip.h"
#include "bccontrol.h"
#include "bcmessagetext.h"
#include "bcwindowform.h"
#include "devicesession.h"
#include "frameitemdelegate.h"
#include "framemodel.h"
#include "panelforms.h"
#include "rolefactories.h"
#include "stdslots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

using zor::device::BcConfig;
using zor::device::BcMessage;
using zor::device::CommonConfig;

namespace {

constexpr std::uint32_t kBusChangeBit = 1u << 3; // cou_alt_same_
constexpr std::uint32_t kWaitBit = 1u << 2;      // cou_aact

CommonConfig &common()
{
    return DeviceSession::instance().config()->common;
}

// Counts a running list operation, fill or re-check for its scope.
class BusyScope
{
public:
    explicit BusyScope(int &depth) : depth_(depth) { ++depth_; }
    ~BusyScope() { --depth_; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    int &depth_;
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
    delegate = new FrameItemDelegate(this);

    initBcIcons();
    ui->setupUi(this);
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
    connect(control, SIGNAL(running_changed(bool)), ui->bStopFrame, SLOT(setEnabled(bool)));
    connect(ui->bStopFrame, SIGNAL(clicked(bool)), this, SLOT(bStopFrameClicked(bool)));

    stdSlots->setup(topUi, bottomUi, equip);

    bcBrcstDis = common().bc_brcst_dis;
    mcDis = common().mc_dis;
    connect(&common(), SIGNAL(modified_changed(bool)), this, SLOT(common_config_modified()));

    delegate->html = true;
    for (int k = 0; k < 3; ++k)
        modeWidths[k] = modeWidth(k);

    ui->frameView->setItemDelegate(delegate);
    ui->frameView->setModel(model);
    ui->frameView->setMinimumWidth(modeWidths[0]);
    connect(ui->frameView->selectionModel(), SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
            SLOT(current_msg_changed(QModelIndex, QModelIndex)));

    setCurrentMessage(-1);

    connect(bottomUi->btnHide, &QPushButton::clicked, this, [this] {
        if (QWidget *p = parentWidget())
            p->hide();
    });

    topUi->comstart_cb->setChecked(config->common_start);
    connect(topUi->comstart_cb, SIGNAL(clicked(bool)), this, SLOT(common_start_changed(bool)));

    ui->boxWordParam->setCurrentIndex(0);
    ui->bselWgPw->setChecked(true);
    connect(ui->bselCodData, &QAbstractButton::toggled, ui->boxWordParam,
            [this](bool checked) { ui->boxWordParam->setCurrentIndex(checked ? 1 : 0); });

    hexCount = 1;
    ui->hexEditor->setAutoResizeMode(HexEditor::AutoResizeFull);
    ui->hexEditor->setBuffer(hexBuffer, 1);

    connect(ui->cbxFormat, SIGNAL(currentIndexChanged(int)), this, SLOT(msg_format_changed(int)));
    setFormatPage(1);
    selectWord(0, -1);

    connect(ui->selChnA, SIGNAL(clicked(bool)), this, SLOT(selChnClicked(bool)));
    connect(ui->selChnB, SIGNAL(clicked(bool)), this, SLOT(selChnClicked(bool)));
    connect(ui->edGap, SIGNAL(valueEdited(qlonglong)), this, SLOT(edGapEdited(qlonglong)));
    connect(ui->bCorrectGap, SIGNAL(clicked(bool)), this, SLOT(correctGap(bool)));
    connect(ui->cbOverlay, SIGNAL(clicked(bool)), this, SLOT(cbOverlayClicked(bool)));
    connect(ui->cbWaitResponse, SIGNAL(clicked(bool)), this, SLOT(cbWaitResponseClicked(bool)));
    connect(ui->rxRt, SIGNAL(valueEdited(int)), this, SLOT(RtSaEdited(int)));
    connect(ui->rxSa, SIGNAL(valueEdited(int)), this, SLOT(RtSaEdited(int)));
    connect(ui->txRt, SIGNAL(valueEdited(int)), this, SLOT(RtSaEdited(int)));
    connect(ui->txSa, SIGNAL(valueEdited(int)), this, SLOT(RtSaEdited(int)));
    connect(ui->grp, SIGNAL(clicked(bool)), this, SLOT(grpClicked(bool)));
    connect(ui->srvModeSelect, SIGNAL(currentIndexChanged(int)), this, SLOT(servModeSelected(int)));
    connect(ui->wc, SIGNAL(valueEdited(int)), this, SLOT(wcEdited(int)));
    connect(ui->dw_cou_cb, SIGNAL(clicked(bool)), this, SLOT(dw_cou_cbClicked(bool)));
    connect(ui->dw_cou_ne, SIGNAL(valueEdited(int)), this, SLOT(dw_cou_neEdited(int)));
    connect(ui->hexEditor, SIGNAL(editingFinished()), this, SLOT(hexEditingFinished()));
    connect(ui->srvCmd_b, SIGNAL(clicked(bool)), this, SLOT(srvCmd_bCkicked(bool)));
    connect(ui->cw1, SIGNAL(textEdited(QString)), this, SLOT(cmdWordEdited(QString)));
    connect(ui->new_msg, SIGNAL(clicked(bool)), this, SLOT(New()));
    connect(ui->del_msg, SIGNAL(clicked(bool)), this, SLOT(Delete()));
    connect(ui->copy_msg, SIGNAL(clicked(bool)), this, SLOT(copy()));
    connect(ui->paste_msg, SIGNAL(clicked(bool)), this, SLOT(paste()));
    connect(ui->msg_up, SIGNAL(clicked(bool)), this, SLOT(moveup()));
    connect(ui->msg_down, SIGNAL(clicked(bool)), this, SLOT(movedown()));
    connect(ui->frameIncrement, SIGNAL(clicked(bool)), this, SLOT(expand()));
    connect(ui->frameDecrement, SIGNAL(clicked(bool)), this, SLOT(shrink()));
    connect(qApp, SIGNAL(focusChanged(QWidget *, QWidget *)), this, SLOT(focusChanged(QWidget *, QWidget *)));
    connect(ui->hexEditor, SIGNAL(wordClick(size_t, int, int)), this, SLOT(hexWordClick(size_t, int, int)));
    connect(ui->wgPwEdit, SIGNAL(valueChanged(uint)), this, SLOT(wgPwChanged(uint)));
    connect(ui->codDataEdit, SIGNAL(valueChanged(uint)), this, SLOT(codDataChanged(uint)));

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

    connect(ui->singleFrame, SIGNAL(clicked(bool)), this, SLOT(frameCountClicked(bool)));
    connect(ui->limitedRepeat, SIGNAL(clicked(bool)), this, SLOT(frameCountClicked(bool)));
    connect(ui->unlimitedRepeat, SIGNAL(clicked(bool)), this, SLOT(frameCountClicked(bool)));
    connect(ui->framecount, SIGNAL(valueEdited(qlonglong)), this, SLOT(frameCountValueEdited(qlonglong)));
    connect(ui->frametime, SIGNAL(valueEdited(qlonglong)), this, SLOT(framePeriodValueEdited(qlonglong)));
    connect(ui->deferred_start_cb, SIGNAL(clicked(bool)), this, SLOT(deferredStartClicked(bool)));
    connect(ui->cbDetails, SIGNAL(clicked(bool)), this, SLOT(detailsModeChanged(bool)));
}

BcWindow::~BcWindow()
{
    // The hex editor keeps a pointer into this window's buffer.
    ui->hexEditor->setBuffer(nullptr, 0);
    delete stdSlots;
    delete bottomUi;
    delete topUi;
    delete ui;
    delete clipboard;
}

void BcWindow::fitSubWindow()
{
    QMdiSubWindow *sub = subWindow();
    if (sub != nullptr && sub->isMinimized())
        return;
    MdiChild::fitSubWindow();
    QLayout *form = formLayout();
    if (sub == nullptr || form == nullptr)
        return;
    updateGeometry();
    form->activate();
    QSize size = QLayout::closestAcceptableSize(sub, form->minimumSize());
    size.setWidth(qMax(size.width(), sub->width()));
    sub->resize(size);
}

// Current message ------------------------------------------------------

BcMessage *BcWindow::currentMessage() const
{
    return currentIndex < 0 ? nullptr : config->messages[currentIndex];
}

int BcWindow::count() const
{
    return static_cast<int>(config->messages.size());
}

void BcWindow::setCurrentMessage(int i)
{
    BusyScope scope(busyDepth);
    currentIndex = i;
    ui->gboxMdgEd->setEnabled(i >= 0);
    ui->boxWordParam->setEnabled(i >= 0);
    updateButtons();
    if (i >= 0)
        fillEditor();
}

void BcWindow::selectMessage(int i)
{
    selecting = true;
    QItemSelectionModel *sel = ui->frameView->selectionModel();
    sel->clearSelection();
    if (i >= 0 && i < count()) {
        sel->setCurrentIndex(model->index(i), QItemSelectionModel::ClearAndSelect);
    } else {
        i = -1;
    }
    setCurrentMessage(i);
    selecting = false;
}

void BcWindow::current_msg_changed(const QModelIndex &current, const QModelIndex &)
{
    if (!selecting)
        setCurrentMessage(current.isValid() ? current.row() : -1);
}

void BcWindow::updateButtons()
{
    const int mode = model->widthMode();
    ui->del_msg->setEnabled(currentIndex >= 0);
    ui->copy_msg->setEnabled(currentIndex >= 0);
    ui->paste_msg->setEnabled(clipboard != nullptr);
    ui->msg_up->setEnabled(currentIndex > 0);
    ui->msg_down->setEnabled(currentIndex >= 0 && currentIndex < count() - 1);
    ui->frameIncrement->setEnabled(mode < 2);
    ui->frameDecrement->setEnabled(mode > 0);
    ui->new_msg->setEnabled(true);
}

void BcWindow::refreshCurrent(bool propagate)
{
    if (currentIndex < 0)
        return;
    model->refreshRow(currentIndex);
    markModified();
    if (propagate) {
        const int n = (currentIndex + 1) % count();
        applyState(n, nextState);
        nextState = captureState(n);
    }
}

void BcWindow::markModified()
{
    config->set_modified(true);
}

// Neighbour rules -----------------------------------------------------------

std::uint64_t BcWindow::idleCredit(int i) const
{
    if (i != 0)
        return 0;
    const std::uint64_t frame = control->frameTime();
    const std::uint64_t period = config->full_period();
    // period x 4 in ticks; a period beyond 2^62 us leaves no doubt.
    if (period > (UINT64_MAX >> 2))
        return UINT64_MAX - frame;
    const std::uint64_t ticks = period * 4;
    return ticks > frame ? ticks - frame : 0;
}

NeighbourState BcWindow::captureState(int i) const
{
    NeighbourState s{false, false, false};
    if (i < 0 || i >= count())
        return NeighbourState{};
    BcMessage *m = config->messages[i];
    const BcMessage *p = config->messages[i == 0 ? count() - 1 : i - 1];
    const std::uint64_t total = std::uint64_t(m->gap) + idleCredit(i);
    const std::uint64_t credit = idleCredit(i);
    s.gapOk = credit > UINT64_MAX - m->gap || total >= control->minimumGap(i, true);
    if (const zor::device::wgword *w = m->first_word()) {
        s.busBitOk = ((w->wg_pw & kBusChangeBit) != 0) == (m->chn != p->chn);
        s.waitCase = p->format == gost::MF_RT_RT && (w->wg_pw & kWaitBit) != 0;
    }
    return s;
}

void BcWindow::applyState(int i, const NeighbourState &s)
{
    if (i < 0 || i >= count())
        return;
    BcMessage *m = config->messages[i];
    zor::device::wgword *first = m->first_word();
    if (first == nullptr)
        return;
    const BcMessage *p = config->messages[i == 0 ? count() - 1 : i - 1];
    const bool busChanges = m->chn != p->chn;
    std::uint32_t &w = first->wg_pw;
    bool changed = false;
    if (s.busBitOk && ((w & kBusChangeBit) != 0) != busChanges) {
        w = busChanges ? (w | kBusChangeBit) : (w & ~kBusChangeBit);
        changed = true;
    }
    if (((w & kBusChangeBit) != 0) == busChanges) {
        if ((w & kWaitBit) != 0 && p->format == gost::MF_RT_RT) {
            if (!s.waitCase && !m->wait_1rt) {
                m->wait_1rt = true;
                changed = true;
            }
        } else if (m->wait_1rt) {
            m->wait_1rt = false;
            changed = true;
        }
        if (s.gapOk) {
            const std::uint16_t g = control->minimumGap(i, true);
            const std::uint64_t credit = idleCredit(i);
            const bool covered = credit > UINT64_MAX - m->gap;
            if (!covered && std::uint64_t(m->gap) + credit < g) {
                m->gap = g;
                w = (w & 0xFFFFu) | (std::uint32_t(g) << 16);
                changed = true;
            }
        }
    }
    if (changed) {
        model->refreshRow(i);
        markModified();
        if (i == currentIndex) {
            selectWord(wordSection, wordIndex);
            ui->edGap->setValue(m->gap);
        }
    }
}

// List operations ---------------------------------------------------------

void BcWindow::insertMessage(BcMessage *m, const NeighbourState &s, bool selectNext)
{
    int pos = currentIndex >= 0 ? currentIndex : count();
    const NeighbourState sn = currentIndex >= 0 && currentIndex < count() ? captureState(currentIndex)
                                                                          : NeighbourState{};
    // The new message takes row pos.
    model->beginInsertAfter(pos - 1);
    config->messages.insert(config->messages.begin() + pos, m);
    markModified();
    applyState(pos, s);
    model->endInsert();
    const int n = pos < count() - 1 ? pos + 1 : 0;
    applyState(n, sn);
    model->refreshRow(n);
    if (selectNext && pos < count() - 1)
        ++pos;
    selectMessage(pos);
}

void BcWindow::New()
{
    if (busy())
        return;
    BusyScope scope(busyDepth);
    BcMessage *m = nullptr;
    NeighbourState s;
    if (BcMessage *cur = currentMessage()) {
        m = new BcMessage(*cur);
        s = captureState(currentIndex);
    } else {
        m = new BcMessage;
        const std::uint16_t g = static_cast<std::uint16_t>(qMin<std::uint32_t>(config->min_pause_gap(), 0xFFFF));
        m->format = gost::MF_BC_RT;
        zor::device::wgword cw;
        cw.co_da = 0x10021;
        cw.wg_pw = 0x21u | (std::uint32_t(g) << 16);
        m->commandwords.push_back(cw);
        zor::device::wgword dw;
        dw.wg_pw = 0x21;
        dw.co_da = 0;
        m->datawords.push_back(dw);
        m->gap = g;
        m->chn = false;
        m->overlay = false;
        m->wait_1rt = false;
    }
    insertMessage(m, s, true);
}

void BcWindow::Delete()
{
    if (busy() || currentIndex < 0)
        return;
    BusyScope scope(busyDepth);
    const int k = currentIndex;
    const int n = k < count() - 1 ? k + 1 : 0;
    const NeighbourState sn = captureState(n);
    // Clears the current index too: with only the selection cleared, Qt
    // moves the current row during the removal and the editor would refill.
    ui->frameView->selectionModel()->clear();
    model->beginRemove(k);
    delete config->messages[k];
    config->messages.erase(config->messages.begin() + k);
    markModified();
    if (count() > 0)
        applyState(n > 0 ? n - 1 : 0, sn);
    model->endRemove();
    selectMessage(k < count() ? k : count() - 1);
}

void BcWindow::copy()
{
    if (busy() || currentIndex < 0)
        return;
    delete clipboard;
    clipboard = new BcMessage(*currentMessage());
    clipboardState = captureState(currentIndex);
    updateButtons();
}

void BcWindow::paste()
{
    if (busy() || clipboard == nullptr)
        return;
    BusyScope scope(busyDepth);
    insertMessage(new BcMessage(*clipboard), clipboardState, false);
}

void BcWindow::moveup()
{
    if (busy() || currentIndex < 1)
        return;
    BusyScope scope(busyDepth);
    const int k = currentIndex;
    const int n = k < count() - 1 ? k + 1 : 0;
    const NeighbourState sa = captureState(k - 1);
    const NeighbourState sb = captureState(k);
    const NeighbourState sc = captureState(n);
    model->beginMoveUp(k);
    std::swap(config->messages[k - 1], config->messages[k]);
    markModified();
    model->endMove();
    applyState(k - 1, sb);
    applyState(k, sa);
    // In a two-message frame n is one of the pair, already restored.
    if (n != k - 1 && n != k)
        applyState(n, sc);
    selectMessage(k - 1);
}

void BcWindow::movedown()
{
    if (busy() || currentIndex < 0 || currentIndex >= count() - 1)
        return;
    BusyScope scope(busyDepth);
    const int k = currentIndex;
    const int n = k < count() - 2 ? k + 2 : 0;
    const NeighbourState sa = captureState(k);
    const NeighbourState sb = captureState(k + 1);
    const NeighbourState sc = captureState(n);
    model->beginMoveDown(k);
    std::swap(config->messages[k], config->messages[k + 1]);
    markModified();
    model->endMove();
    applyState(k, sb);
    applyState(k + 1, sa);
    if (n != k && n != k + 1)
        applyState(n, sc);
    selectMessage(k + 1);
}

// Frame settings -----------------------------------------------------------

void BcWindow::common_start_changed(bool cs)
{
    config->common_start = cs;
    markModified();
}

void BcWindow::frameCountClicked(bool)
{
    QObject *s = sender();
    if (s == ui->singleFrame)
        config->repeat = 1;
    else if (s == ui->limitedRepeat)
        config->repeat = static_cast<std::uint32_t>(ui->framecount->value());
    else if (s == ui->unlimitedRepeat)
        config->repeat = 0;
    markModified();
}

void BcWindow::frameCountValueEdited(qlonglong v)
{
    config->repeat = static_cast<std::uint32_t>(v);
    ui->singleFrame->setChecked(v == 1);
    ui->limitedRepeat->setChecked(v > 1);
    ui->unlimitedRepeat->setChecked(v == 0);
    markModified();
}

void BcWindow::framePeriodValueEdited(qlonglong v)
{
    const bool any = count() > 0;
    const NeighbourState s = any ? captureState(0) : NeighbourState{};
    config->set_period(static_cast<std::uint64_t>(v));
    if (any)
        applyState(0, s);
    markModified();
    // Only the first row's text depends on the period.
    if (any)
        model->refreshRow(0);
}

void BcWindow::deferredStartClicked(bool b)
{
    config->deferred_start = b;
    markModified();
}

void BcWindow::minPause_cbClicked(bool b)
{
    config->min_pause_common = b;
    ui->minPause->setEnabled(!b);
    if (b)
        showMinPause();
    markModified();
}

void BcWindow::timeout_cbClicked(bool b)
{
    config->response_timeout_common = b;
    ui->timeout->setEnabled(!b);
    if (b)
        showTimeout();
    markModified();
}

void BcWindow::minPauseValueChanged(double x)
{
    if (config->min_pause_common)
        return;
    config->min_pause = static_cast<std::uint32_t>(x * 4);
    markModified();
}

void BcWindow::timeoutValueChanged(int v)
{
    if (config->response_timeout_common)
        return;
    config->response_timeout = static_cast<std::uint16_t>(v);
    markModified();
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
    connect(ui->minPause_cb, SIGNAL(clicked(bool)), this, SLOT(minPause_cbClicked(bool)));
    connect(ui->timeout_cb, SIGNAL(clicked(bool)), this, SLOT(timeout_cbClicked(bool)));
    connect(ui->minPause, SIGNAL(valueChanged(double)), this, SLOT(minPauseValueChanged(double)));
    connect(ui->timeout, SIGNAL(valueChanged(int)), this, SLOT(timeoutValueChanged(int)));
}

void BcWindow::bStopFrameClicked(bool)
{
    control->stopAtEndOfFrame();
}

void BcWindow::common_config_modified()
{
    const CommonConfig &c = common();
    if (c.bc_brcst_dis != bcBrcstDis || c.mc_dis != mcDis) {
        bcBrcstDis = c.bc_brcst_dis;
        mcDis = c.mc_dis;
        BusyScope scope(busyDepth);
        renormalizing = true;
        lockUpdates(false);
        const int current = currentIndex;
        // Showing each message's editor page in turn cost a layout pass per
        // message; only the page of the message shown at the end is built.
        pageDeferred = true;
        for (int i = 0; i < count(); ++i)
            setCurrentMessage(i);
        pageDeferred = false;
        setCurrentMessage(current < count() ? current : -1);
        lockUpdates(true);
        renormalizing = false;
        // The fills skipped their pauses: one fit for the whole pass.
        fitSubWindow();
        model->refreshAll();
    }
    if (config->min_pause_common && c.min_pqnc != config->min_pause) {
        showMinPause();
        markModified();
    }
    if (config->response_timeout_common && c.resp_tout != config->response_timeout) {
        showTimeout();
        markModified();
    }
}

// Width modes ----------------------------------------------------------------

int BcWindow::modeWidth(int k) const
{
    return delegate->textWidth(BcMessageText::widthSample(k), ui->frameView->width())
           + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

void BcWindow::resizeEvent(QResizeEvent *event)
{
    SDWindow::resizeEvent(event);
    const int w = ui->frameView->width();
    const int mode = w >= modeWidths[2] ? 2 : w >= modeWidths[1] ? 1 : 0;
    if (mode != model->widthMode()) {
        model->setWidthMode(mode);
        updateButtons();
    }
}

void BcWindow::resizeToMode(int mode)
{
    QWidget *target = subWindow() != nullptr ? static_cast<QWidget *>(subWindow()) : this;
    target->resize(target->width() + modeWidths[mode] - ui->frameView->width(), target->height());
    ui->frameView->scrollTo(ui->frameView->currentIndex());
}

void BcWindow::expand()
{
    if (busy())
        return;
    const int mode = model->widthMode();
    if (mode < 2)
        resizeToMode(mode + 1);
}

void BcWindow::shrink()
{
    if (busy())
        return;
    const int mode = model->widthMode();
    if (mode > 0)
        resizeToMode(mode - 1);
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
    if (renormalizing)
        return;
    // Without user input: a click or key handled inside the pause would
    // edit, or delete, the message being shown.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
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
