#include "rtwindow.h"

#include "BigNumPad.h"
#include "common_config.h"
#include "config.h"
#include "deviceactionblock.h"
#include "devicesession.h"
#include "dlgdumprange.h"
#include "MdiChild.h"
#include "panelforms.h"
#include "pausesetdialog.h"
#include "formscroll.h"
#include "rolefactories.h"
#include "rt_config.h"
#include "ui_rtwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QCoreApplication>
#include <QIntValidator>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSplitter>

#include <cstdio>
#include <typeinfo>

static void initRtWindowResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(rtwindow);
        return true;
    }();
    Q_UNUSED(done);
}

static RtEquip *rtEquipOf(zor::core::ISDEquip *e)
{
    if (auto *equip = dynamic_cast<RtEquip *>(e))
        return equip;
    throw std::bad_cast();
}

RtWindow::RtWindow(zor::core::ISDEquip *e)
    : zor::core::SDWindow(e), rtEquip(rtEquipOf(e)), rtConfig(rtEquip->cfg()),
      model(new RtTerminalModel(*rtConfig, this)), he_data(model->wordBuffers())
{
    initRtWindowResources();
    ui = new Ui_RtWindow;
    topUi = new Ui_TopPanel;
    bottomUi = new Ui_BottomPanel;

    const zor::device::CommonConfig &common = currentConfig()->common;
    commonMcDis = common.mc_dis;
    commonBrcstDis = common.rt_brcst_dis;

    ui->setupUi(this);
    topUi->setupUi(ui->topPanel);
    bottomUi->setupUi(ui->bottomPanel);
    words = std::make_unique<RtWordsView>(ui, model);

    if (QCoreApplication::arguments().contains(QStringLiteral("--dump")))
        connect(bottomUi->btnDump, &QPushButton::clicked, this, &RtWindow::showDumpRangeDlg);
    else
        bottomUi->btnDump->hide();

    ui->wgPwEdit->rt_mode();
    ui->hexEditor->setAutoResizeMode(HexEditor::AutoResizeLimited);
    ui->splitter->setStretchFactor(1, 4);

    rtControl = rtEquip->ctl();
    connectModel();

    const QString title = terminalTitle(rtConfig->rt_number());
    setWindowTitle(title);
    tree.addTo(ui->treeWidget, title);

    cbDiffer0031Toggled(rtConfig->differ00and31mc);
    ui->cbDiffer0031->setChecked(rtConfig->differ00and31mc);
    topUi->comstart_cb->setChecked(rtConfig->common_start);
    topUi->rtnr_edt->setValue(rtConfig->rt_number());

    connect(ui->treeWidget, &QTreeWidget::itemDoubleClicked, this, &RtWindow::navItemDoubleClicked);
    connect(ui->treeWidget, &QTreeWidget::currentItemChanged, this, &RtWindow::currentItemChanged);
    connect(ui->btnAdd, &QPushButton::clicked, this, &RtWindow::btnAddClicked);
    connect(ui->btnConfAll, &QPushButton::clicked, this, &RtWindow::btnConfAllClicked);
    connect(ui->btnDelete, &QPushButton::clicked, this, &RtWindow::btnDeleteClicked);
    connect(ui->cbDiffer0031, &QCheckBox::toggled, this, &RtWindow::cbDiffer0031Toggled);
    connect(ui->btnEditSW, &QToolButton::clicked, this, qOverload<bool>(&RtWindow::editSW));
    connect(topUi->rtnr_edt, &Num5BitEdit::valueEdited, this, &RtWindow::rtNumChanged);
    connect(topUi->comstart_cb, &QCheckBox::stateChanged, this, &RtWindow::comstartStateChanged);
    connect(&currentConfig()->common, &zor::core::ICComHelper::was_saved, this, &RtWindow::updateGUI);

    connect(ui->rb_WC_exactly, &QRadioButton::toggled, ui->le_WC_exactly, &QWidget::setEnabled);
    connect(ui->rb_WC_from, &QRadioButton::toggled, ui->le_WC_from, &QWidget::setEnabled);
    connect(ui->rb_WC_from, &QRadioButton::toggled, ui->le_WC_to, &QWidget::setEnabled);
    connect(ui->rb_WC_given, &QRadioButton::toggled, ui->bt_WC_set, &QWidget::setEnabled);
    connect(ui->dw_cou_ne, &Num5BitEdit::valueEdited, this, &RtWindow::dw_cou_ne_changed);
    connect(ui->dw_cou_ne, &Num5BitEdit::editingFinished, this, &RtWindow::dw_cou_edFin);

    model->adoptCommonTiming(common);
    ui->min_pqnr_cb->setEnabled(false);
    ui->resp_tout_cb->setEnabled(false);
    ui->min_pqnr_cb->setChecked(rtConfig->min_pqnr_common);
    ui->resp_tout_cb->setChecked(rtConfig->resp_tout_common);
    model->followCommon(common);
    ui->pause_set_sb->setValue(double(rtConfig->resp_pause) * 0.25);

    connect(ui->pause_set_btn, &QPushButton::clicked, this, &RtWindow::pause_set_btn_clicked);
    connect(ui->bt_WC_set, &QPushButton::clicked, this, &RtWindow::restoreNPad);

    auto *validator = new QIntValidator(1, 32, this);
    ui->le_WC_exactly->setValidator(validator);
    ui->le_WC_from->setValidator(validator);
    ui->le_WC_to->setValidator(validator);

    addResponseItems(RtSection::Transmit, rtConfig->responsies);
    addResponseItems(RtSection::ModeCodes0, rtConfig->mc00responsies);
    if (rtConfig->mc31responsies != nullptr)
        addResponseItems(RtSection::ModeCodes31, *rtConfig->mc31responsies);
    treeFilled = true;

    wcNumPad = new BigNumPad(ui->bt_WC_set, int(model->allowedCounts().size()), 8, this);
    connect(wcNumPad, &BigNumPad::flagsChanged, this, &RtWindow::nPadChanged);
    ui->hexEditor->installEventFilter(this);

    connectEditors();
    connect(ui->btnResetCode, &QPushButton::clicked, this, &RtWindow::btnResetCodeClicked);

    ui->editSW->setStyleSheet(QStringLiteral("QLineEdit#editSW{color:blue}"));
    // The style draws group titles bold but gives them the width of the plain
    // text: without a bold font of its own the title loses its last letters.
    // Its children keep the plain font.
    QFont titleFont = ui->legal_table_gb->font();
    titleFont.setBold(true);
    ui->legal_table_gb->setFont(titleFont);
    QFont plain = titleFont;
    plain.setBold(false);
    for (QWidget *child : ui->legal_table_gb->findChildren<QWidget *>())
        child->setFont(plain);

    connectBottomPanel();

    bottomUi->btnStop->setEnabled(false);
    ui->dw_cou_ne->setMaxValue(62);

    model->startEditing();

    connect(rtConfig, &zor::core::IConfig::modified_changed, this, &RtWindow::modified_changed);
    if (rtControl != nullptr) {
        connect(rtControl, &zor::core::IHControl::loaded_changed, this, &RtWindow::loaded_changed);
        connect(rtControl, &zor::core::IHControl::running_changed, this,
                [this](bool running) { onRunningChanged(running); });
        rtControl->setWindow(this);
    } else {
        std::printf("ERROR: No RT control!\n");
    }

    fitSubWindow();

    for (const RtSection section : kRtSections)
        tree.sortSection(section);

    ui->stackedWidget->setCurrentIndex(0);
    ui->bselWgPw->setChecked(true);
    connect(ui->bselCodData, &QPushButton::toggled, this,
            [this](bool on) { ui->stackedWidget->setCurrentIndex(on ? 1 : 0); });
}

RtWindow::~RtWindow()
{
    // The configuration belongs to the device session: a window torn down
    // before a new file replaces it must leave it whole, or a failed open
    // would rebuild the windows on a configuration without its responses.
    ui->hexEditor->setBuffer(nullptr, 0);
    delete bottomUi;
    delete topUi;
    delete ui;
}

void RtWindow::showEvent(QShowEvent *event)
{
    SDWindow::showEvent(event);
    if (sizedWhenShown)
        return;
    sizedWhenShown = true;
    // Only once polished for the screen do the editors know their texts'
    // size; fitted before, the window would open too low.
    fitSubWindow();
}

void RtWindow::fitSubWindow()
{
    // The words page raises its own minimum to what its editors take, but
    // only once its layout runs; hidden behind the first tab it would not
    // run before the window is fitted.
    ui->rw_tab->ensurePolished();
    ui->rw_tab->layout()->activate();
    SDWindow::fitSubWindow();
    // Inside its sub-window the window is no top-level widget, so its layout
    // does not raise it to the size the editors need: the sub-window is
    // asked for it, through the rule that keeps it inside the area (resized
    // here itself, it would be resized a second time to fit the area).
    QMdiSubWindow *sub = subWindow();
    if (sub == nullptr)
        return;
    zor::gui::resizeWindow(sub, sub->size().expandedTo(sub->sizeHint()));
    // Mode-code names are long: the tree's pane opens wide enough to show
    // them whole, the window growing by what the pane lacks.
    const int lack = tree.textWidth(ui->treeWidget, style()) - ui->treeWidget->width();
    if (lack <= 0)
        return;
    ui->layoutWidget->setMinimumWidth(ui->layoutWidget->width() + lack);
    ui->splitter->updateGeometry();
    formLayout()->invalidate();
    formLayout()->activate();
    zor::gui::resizeWindow(sub, sub->size().expandedTo(sub->minimumSizeHint()));
}

void RtWindow::connectBottomPanel()
{
    // The buttons act on the device tree's current row, as the tool bar does.
    if (zor::gui::DeviceActionBlock *actions = zor::gui::deviceActionBlock) {
        connect(bottomUi->btnLoad, &QPushButton::clicked, actions->acLoad, &QAction::trigger);
        connect(bottomUi->btnStart, &QPushButton::clicked, actions->acStart, &QAction::trigger);
        connect(bottomUi->btnStop, &QPushButton::clicked, actions->acStop, &QAction::trigger);
    }
    connect(bottomUi->btnHide, &QPushButton::clicked, this, [this] {
        if (QMdiSubWindow *sub = subWindow())
            sub->hide();
        else
            hide();
    });
}

void RtWindow::showDumpRangeDlg()
{
    if (rtControl == nullptr)
        return;
    if (!rtControl->is_loaded()
        && QMessageBox::warning(this, QStringLiteral("Warning"),
                                QStringLiteral("Конфигурация выбранного ОУ не загружена.\nПродолжить?"),
                                QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::No)
        return;
    DlgDumpRange dlg(this, 0x480000, 0x4FFFFF);
    if (dlg.exec() == QDialog::Accepted) {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        dlg.getRange(start, end);
        rtControl->dump(start, end, dlg.isOverall());
    }
}

// ---- strips and common settings ---------------------------------------------

void RtWindow::showStrip(const rt_strip::Strip &strip)
{
    if (!strip.confStatus.isNull())
        topUi->confStatus_lbl->setText(strip.confStatus);
    if (!strip.devStatus.isNull())
        topUi->devStatus_lbl->setText(strip.devStatus);
    const std::pair<QWidget *, std::optional<bool>> flags[] = {{bottomUi->btnLoad, strip.load},
                                                               {bottomUi->btnStart, strip.start},
                                                               {bottomUi->btnStop, strip.stop},
                                                               {topUi->rtnr_edt, strip.address}};
    for (const auto &flag : flags) {
        if (flag.second)
            flag.first->setEnabled(*flag.second);
    }
}

void RtWindow::modified_changed(bool modified)
{
    const bool loaded = rtControl != nullptr && rtControl->is_loaded();
    showStrip(rt_strip::modifiedChanged(modified, rtConfig->is_modified(), loaded));
}

void RtWindow::loaded_changed(bool loaded)
{
    showStrip(rt_strip::loadedChanged(loaded, rtControl != nullptr && rtControl->is_running()));
}

void RtWindow::comCfgToggled(bool on, QCheckBox *box)
{
    if (box == ui->min_pqnr_cb)
        model->useCommonMinPause(on, currentConfig()->common);
    else if (box == ui->resp_tout_cb)
        model->useCommonTimeout(on, currentConfig()->common);
}

void RtWindow::config_state_changed()
{
    rt_strip::printConfigState(rtConfig->is_modified(), rtControl != nullptr && rtControl->is_loaded());
}

// ---- the pause before the status word ----------------------------------------

void RtWindow::pause_set_btn_clicked()
{
    PauseSetDialog dlg(this);
    dlg.pause_set_sb->setValue(ui->pause_set_sb->value());
    QPoint p = ui->pause_set_btn->mapToGlobal(QPoint(0, 0));
    p += QPoint(ui->pause_set_btn->width(), -4);
    p -= QPoint(dlg.width() + 8, dlg.height() + 28);
    dlg.move(p);
    zor::gui::fitToScreen(&dlg);
    // Only a response has a status word to show: with a section current the
    // lookup would fail and report an error after a good change.
    if (dlg.exec() != QDialog::Accepted || !model->setPause(dlg.pause_set_sb->value()) || !model->statusWordEditing()
        || !tree.isResponseItem(currentItem()))
        return;
    if (const zor::device::RtResponse *r = model->response()) {
        ui->wgPwEdit->setValue(r->statusword.wg_pw);
        wgPwChanged(r->statusword.wg_pw);
    }
}

void RtWindow::raisePauseToCommonMinimum()
{
    model->raisePauseToFloor(currentConfig()->common.min_pqnr);
}

RtWindow *createRtWindow(zor::core::ISDEquip *equip, RtWindow **out)
{
    return zor::core::newRolePart(equip, out);
}

void destroyRtWindow(RtWindow *window)
{
    zor::core::deleteRolePart(window);
}

zor::core::SDWindow *asSDWindow(RtWindow *window)
{
    return window;
}
