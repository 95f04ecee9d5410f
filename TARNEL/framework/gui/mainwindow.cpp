#include "mainwindow.h"

#include "IHControl.h"
#include "IRtConfig.h"
#include "ISDConfig.h"
#include "ISDEquip.h"
#include "MdiChild.h"
#include "SDWindow.h"
#include "comcfg.h"
#include "config.h"
#include "device_actions.h"
#include "devicesession.h"
#include "devicetreemodel.h"
#include "formscroll.h"
#include "frameicons.h"
#include "kd4window.h"
#include "messagebox.h"
#include "mainwindowform.h"
#include "newrtdlg.h"
#include "savefilechoice.h"
#include "syshelpers.h"
#include "systemerror.h"
#include "terminalhooks.h"
#include "tracewindowfactory.h"
#include "txcfg.h"

#include <libzor/karzor.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <exception>

using zor::core::IConfig;
using zor::core::IHControl;
using zor::gui::execMessageBox;
using zor::core::IRtConfig;
using zor::core::ISDConfig;
using zor::core::ISDEquip;
using zor::core::SDWindow;
using zor::device::CommonConfig;
using zor::device::RtConfig;

namespace zor::gui {

MainWindow *mainWindow = nullptr;

namespace {

const char kConfigExtension[] = ".zorcfg";

DeviceSession &session()
{
    return DeviceSession::instance();
}

// Once a change of files is over, held or refused, only the file the
// session ends with stays held: the old one after a change, the new one
// after a failure, would otherwise stay barred to every other workbench.
struct KeepOnlyCurrentFileHeld
{
    ~KeepOnlyCurrentFileHeld() { session().releaseOtherConfigFiles(); }
};

// The last words of a refused "Открыть ..." or "Новый": the workbench keeps
// its file, and a device that was working has been stopped on the way.  Not
// "loaded": that word is the module's, and a refusal after the stop leaves
// the devices rebuilt with nothing loaded into it.
QString keptText(bool stopped)
{
    const QString kept = QStringLiteral("Текущий файл конфигурации остаётся открытым.");
    return stopped ? QStringLiteral("Работавшие устройства остановлены. ") + kept : kept;
}

// The configuration file to write for "new" and "save as", ".zorcfg" added
// to a name without it; empty when the operator cancelled.
QString chooseConfigurationFile(QWidget *parent, const QString &caption, const QString &start)
{
    const zor::core::SaveFileKind configuration{QStringLiteral("Файлы конфигураций (*.zorcfg)"),
                                                {QLatin1String(kConfigExtension)}};
    return zor::core::chooseSaveFile(parent, caption, start, {configuration}).path;
}

CommonConfig &common()
{
    return session().config()->common;
}

void showSubWindow(QWidget *window)
{
    if (auto *child = qobject_cast<MdiChild *>(window)) {
        child->bringIntoView();
    } else {
        window->show();
        window->raise();
    }
    window->setFocus();
}

void hideSubWindow(MdiChild *child)
{
    if (child == nullptr)
        return;
    if (QMdiSubWindow *sub = child->subWindow())
        sub->hide();
    else
        child->hide();
}

bool subWindowVisible(MdiChild *child)
{
    QMdiSubWindow *sub = child->subWindow();
    return sub != nullptr ? sub->isVisible() : child->isVisible();
}

// Shows or hides a settings window and keeps its action's mark in step.
void toggleSettingsWindow(MdiChild *window, QAction *action)
{
    if (window == nullptr)
        return;
    if (subWindowVisible(window)) {
        hideSubWindow(window);
        action->setChecked(false);
    } else {
        showSubWindow(window);
        action->setChecked(true);
    }
}

QPixmap *paintIdlePixmap()
{
    auto *pixmap = new QPixmap(20, 20);
    pixmap->fill(Qt::transparent);
    QPainter painter(pixmap);
    painter.setPen(QPen(Qt::black));
    painter.setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    painter.drawRect(0, 0, 19, 19);
    return pixmap;
}

QPixmap *paintActivePixmap(const QPixmap &idle)
{
    auto *pixmap = new QPixmap(idle);
    QPainter painter(pixmap);
    painter.setPen(QPen(Qt::black));
    painter.setBrush(QBrush(Qt::green, Qt::SolidPattern));
    painter.drawRect(4, 4, 11, 11);
    return pixmap;
}

// Connects the action to the window's slot when the window has it; the
// action is offered only then.
void connectBySignature(QAction *action, QObject *window, const char *slotSignature, const char *slot)
{
    const bool has = window != nullptr && window->metaObject()->indexOfSlot(slotSignature) >= 0;
    if (has)
        QObject::connect(action, SIGNAL(triggered(bool)), window, slot);
    action->setEnabled(has);
}

// The width the rows under parent need, depth levels in.
int contentWidth(QTreeView *view, const QModelIndex &parent, int depth)
{
    int width = 0;
    QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        width = std::max(width, depth * view->indentation() + view->sizeHintForIndex(index).width());
        width = std::max(width, contentWidth(view, index, depth + 1));
    }
    return width;
}

} // namespace

MainWindow::MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), ui(new Ui_MainWindow), treeModel(new DeviceTreeModel(this)),
      sortProxy(new QSortFilterProxyModel(this)), registerViewer(new Kd4Window(this, Qt::Window)),
      pollTimer(new QTimer(this))
{
    initFrameIcons();
    ui->setupUi(this);
    baseTitle = windowTitle();

    mainWindow = this;
    session().replaceQuestion() = [this](const std::string &text) { return askReplaceChanged(text); };
    sharedMdiArea = ui->mdiArea;
    deviceTreeModel = treeModel;
    actionBlock = actionBlockOf(*ui);
    deviceActionBlock = &actionBlock;

    ui->mdiArea->cascadeSubWindows();

    sortProxy->setSourceModel(treeModel);
    sortProxy->setSortRole(DeviceTreeModel::kSortRole);
    sortProxy->sort(0, Qt::AscendingOrder);
    sortProxy->setDynamicSortFilter(true);
    ui->devices->setModel(sortProxy);
    ui->devices->expandAll();

    const QRect available = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(available.width() * 3 / 4, available.height() * 3 / 4);
    // The tree as wide as its rows, so that no row's text is cut off.
    const int treeWidth = contentWidth(ui->devices, QModelIndex(), 1) + 2 * ui->devices->frameWidth()
                          + ui->devices->verticalScrollBar()->sizeHint().width();
    ui->splitter->setSizes({treeWidth, width() - treeWidth});

    deviceActions = new DeviceActions(this);

    QItemSelectionModel *selection = ui->devices->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, deviceActions, &DeviceActions::enableActionsShortly);
    connect(selection, &QItemSelectionModel::currentChanged, this, &MainWindow::enableActions);
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::focusChanged, Qt::QueuedConnection);
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::childSelected);

    hookConfiguration();
    pushCommonSettings();

    connect(ui->devices, &QTreeView::doubleClicked, this, &MainWindow::deviceDoubleClicked);
    connect(ui->devices, &QTreeView::clicked, this, &MainWindow::deviceClicked);
    connect(ui->devices, &QTreeView::customContextMenuRequested, this, &MainWindow::deviceMenuRequested);
    connect(ui->acAddDevice, &QAction::triggered, this, qOverload<bool>(&MainWindow::addDevice));
    connect(ui->acRemoveDevice, &QAction::triggered, this, qOverload<bool>(&MainWindow::removeDevice));
    connect(ui->acOpenWin, &QAction::triggered, this, &MainWindow::openWindow);
    ui->devices->setContextMenuPolicy(Qt::CustomContextMenu);

    registerViewer->attach_device(session().carrierSession(), session().driverSession());

    connect(ui->acInspect, &QAction::triggered, this, [this](bool show) {
        if (show)
            placeOver(registerViewer, this);
        registerViewer->setVisible(show);
    });
    connect(ui->acComSettings, &QAction::triggered, this, &MainWindow::showSettings);
    connect(ui->acTxCfg, &QAction::triggered, this, &MainWindow::showTxCfg);
    connect(registerViewer, &Kd4Window::visibleChanged, ui->acInspect, &QAction::setChecked);
    connect(ui->acNew, &QAction::triggered, this, &MainWindow::new_);
    connect(ui->acOpen, &QAction::triggered, this, &MainWindow::open);
    connect(ui->acSave, &QAction::triggered, this, &MainWindow::save);
    connect(ui->acSaveAs, &QAction::triggered, this, &MainWindow::saveAs);
    connect(ui->acShowTrace, &QAction::triggered, this, &MainWindow::showtrace);
    connect(ui->acCloseTrace, &QAction::triggered, this, &MainWindow::closetrace);
    connect(ui->acSaveTrace_file, &QAction::triggered, this, &MainWindow::savetrace_file);
    // Trace files are opened only through the trace window's factory.
    ui->acShowTrace->setEnabled(traceWindowFactory().create != nullptr);

    busIdlePixmap = paintIdlePixmap();
    busActivePixmap = paintActivePixmap(*busIdlePixmap);
    busLabel = new QLabel(this);
    busLabel->setObjectName(QStringLiteral("busLabel"));
    busLabel->setToolTip(QStringLiteral("Активность шины"));
    ui->mainToolBar->addSeparator();
    ui->mainToolBar->addWidget(busLabel);
    busLabel->setPixmap(*busIdlePixmap);
    busActive = false;

    connect(pollTimer, &QTimer::timeout, this, &MainWindow::checkDeviceState);
    pollTimer->start(200);
}

MainWindow::~MainWindow()
{
    pollTimer->stop();
    // The trace windows unregister through the tree model in their
    // destructors; left to the MDI area, they would die after the model.
    destroyTraceWindows();
    // A window destroyed without its close event: the MDI area would delete
    // the equipments' windows behind their backs.
    if (session().config()->bc.equip()->control() != nullptr)
        session().destroyGui();
    if (mainWindow == this) {
        mainWindow = nullptr;
        session().replaceQuestion() = nullptr;
        sharedMdiArea = nullptr;
        deviceActionBlock = nullptr;
        deviceTreeModel = nullptr;
    }
    delete busActivePixmap;
    delete busIdlePixmap;
    delete ui;
}

QTreeView *MainWindow::deviceView() const
{
    return ui->devices;
}

QModelIndex MainWindow::rowOf(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return QModelIndex();
    return sortProxy->data(proxyIndex, DeviceTreeModel::kIndexRole).toModelIndex();
}

QModelIndex MainWindow::currentRow() const
{
    return rowOf(ui->devices->currentIndex());
}

void MainWindow::hookConfiguration()
{
    session().createGui();

    session().forEachEquip([](ISDEquip *e) { hideSubWindow(e->window()); });
    hideSubWindow(common().com_cfg_dlg());
    hideSubWindow(common().tx_cfg());

    session().forEachEquip([this](ISDEquip *e) {
        connect(e->control(), &IHControl::running_changed, treeModel, &DeviceTreeModel::allDataChanged);
        connect(e->config(), &IConfig::was_modified, treeModel, &DeviceTreeModel::allDataChanged);
        if (auto *rt = dynamic_cast<IRtConfig *>(e->config()))
            connect(rt, &IRtConfig::rtNumberChanged, sortProxy, &QSortFilterProxyModel::invalidate);
    });
    treeModel->allDataChanged();

    // A settings window that is not installed is not offered.
    if (ComCfgDlg *settings = common().com_cfg_dlg())
        connect(settings, &ComCfgDlg::visibilityChanged, this, &MainWindow::showSettings);
    if (TxCfg *transmitters = common().tx_cfg())
        connect(transmitters, &TxCfg::visibilityChanged, this, &MainWindow::showTxCfg);
    ui->acComSettings->setEnabled(common().com_cfg_dlg() != nullptr);
    ui->acComSettings->setChecked(false);
    ui->acTxCfg->setEnabled(common().tx_cfg() != nullptr);
    ui->acTxCfg->setChecked(false);

    deviceActions->hookAll();
    deviceActions->enableActions();
    enableActions();

    connectBySignature(ui->acSaveFrame, session().config()->bc.equip()->window(), "exportFrame()", SLOT(exportFrame()));
    connectBySignature(ui->acSaveTrace, session().config()->mt.equip()->window(), "exportTrace()", SLOT(exportTrace()));
}

void MainWindow::pushCommonSettings()
{
    if (ComCfgDlg *settings = common().com_cfg_dlg())
        settings->pushToDevice();
    if (TxCfg *transmitters = common().tx_cfg())
        transmitters->load_from_config();
}

void MainWindow::refreshTitle()
{
    restoreTitle();
    const QString title = windowTitle();
    setWindowTitle(QStringLiteral("---"));
    setWindowTitle(title);
}

void MainWindow::checkDeviceState()
{
    if (!pollTimer->isActive())
        return;
    if (terminalHooks().syncRunningFlags != nullptr)
        terminalHooks().syncRunningFlags();
    checkBusActive();
}

void MainWindow::checkBusActive()
{
    ViUInt32 value = 0;
    if (karzor_reg_read(currentDriverSession(), KARZOR_REG_CREG, &value) < VI_SUCCESS)
        return;
    const bool active = (value & 0x80000000u) != 0;
    if (active == busActive)
        return;
    busActive = active;
    busLabel->setPixmap(active ? *busActivePixmap : *busIdlePixmap);
}

void MainWindow::enableActions()
{
    const QModelIndex row = currentRow();
    const bool trace = treeModel->traceOf(row) != nullptr;
    ui->acOpenWin->setEnabled(qobject_cast<ISDConfig *>(treeModel->configOf(row)) != nullptr || trace);
    ui->acCloseTrace->setEnabled(trace);
    ui->acSaveTrace_file->setEnabled(trace && traceWindowFactory().exportTrace != nullptr);
}

void MainWindow::childSelected(QMdiSubWindow *w)
{
    if (w == nullptr) {
        // A maximised window that went with its configuration leaves its
        // name in the title.
        restoreTitle();
        return;
    }
    if (w->widget() == nullptr || !w->widget()->isVisible())
        return;
    QModelIndex row;
    if (auto *window = qobject_cast<SDWindow *>(w->widget())) {
        IConfig *config = nullptr;
        if (window == common().com_cfg_dlg() || window == common().tx_cfg())
            config = &common();
        else if (window->equip() != nullptr)
            config = window->equip()->config();
        row = treeModel->indexOf(config);
    } else {
        // A trace window: its row, so that the trace commands act on the
        // trace the operator works in.
        row = traceRowOf(w->widget());
    }
    if (!row.isValid())
        return;
    ui->devices->setCurrentIndex(sortProxy->mapFromSource(row));
    deviceActions->enableActionsShortly();
}

QModelIndex MainWindow::traceRowOf(const QWidget *window) const
{
    const TraceWindowFactory &factory = traceWindowFactory();
    if (factory.mdiChild == nullptr)
        return QModelIndex();
    const QModelIndex folder = treeModel->index(1, 0);
    for (int r = 0; r < treeModel->rowCount(folder); ++r) {
        const QModelIndex row = treeModel->index(r, 0, folder);
        if (TraceWindow *trace = treeModel->traceOf(row)) {
            if (factory.mdiChild(trace) == window)
                return row;
        }
    }
    return QModelIndex();
}

void MainWindow::restoreTitle()
{
    for (QMdiSubWindow *sub : ui->mdiArea->subWindowList()) {
        // A sub-window whose window is gone is only waiting to be deleted.
        if (sub->widget() != nullptr && sub->isVisible() && sub->isMaximized())
            return;
    }
    if (windowTitle() != baseTitle)
        setWindowTitle(baseTitle);
}

void MainWindow::focusChanged(QWidget *old, QWidget *)
{
    if (old != nullptr && old == ui->devices && ui->mdiArea->activeSubWindow() != nullptr)
        childSelected(ui->mdiArea->activeSubWindow());
}

void MainWindow::openWindow()
{
    deviceDoubleClicked(ui->devices->currentIndex());
}

void MainWindow::deviceDoubleClicked(const QModelIndex &index)
{
    const QModelIndex row = rowOf(index);
    IConfig *config = treeModel->configOf(row);
    if (auto *equipConfig = qobject_cast<ISDConfig *>(config)) {
        if (SDWindow *window = equipConfig->equip()->window())
            showSubWindow(window);
        return;
    }
    if (config != nullptr && config == &common()) {
        if (ComCfgDlg *settings = common().com_cfg_dlg()) {
            showSubWindow(settings);
            ui->acComSettings->setChecked(true);
        }
        return;
    }
    if (TraceWindow *trace = treeModel->traceOf(row)) {
        if (traceWindowFactory().mdiChild != nullptr)
            showSubWindow(traceWindowFactory().mdiChild(trace));
    }
}

void MainWindow::deviceClicked(const QModelIndex &index)
{
    const QModelIndex row = rowOf(index);
    if (treeModel->isActionRow(row, 0))
        addDevice(false);
    else if (treeModel->isActionRow(row, 1) && ui->acShowTrace->isEnabled())
        ui->acShowTrace->trigger();
}

bool MainWindow::fillDeviceMenu(QMenu *menu) const
{
    const QModelIndex row = currentRow();
    if (!row.isValid())
        return false;
    IConfig *config = treeModel->configOf(row);
    if (auto *equipConfig = qobject_cast<ISDConfig *>(config)) {
        ISDEquip *e = equipConfig->equip();
        if (e == nullptr || e->window() == nullptr)
            return false;
        menu->addAction(ui->acOpenWin);
        menu->addSeparator();
        menu->addAction(ui->acLoad);
        menu->addAction(ui->acStart);
        menu->addAction(ui->acStop);
        if (dynamic_cast<IRtConfig *>(config) != nullptr) {
            menu->addSeparator();
            menu->addAction(ui->acRemoveDevice);
        }
        menu->addSeparator();
        menu->addAction(ui->acInspect);
        return true;
    }
    if (config != nullptr) { // the module row
        menu->addAction(ui->acTxCfg);
        menu->addAction(ui->acComSettings);
        menu->addSeparator();
        menu->addAction(ui->acInspect);
        return true;
    }
    if (treeModel->traceOf(row) != nullptr) {
        menu->addAction(ui->acOpenWin);
        menu->addAction(ui->acSaveTrace_file);
        menu->addAction(ui->acCloseTrace);
        return true;
    }
    switch (treeModel->folderKind(row)) {
    case 2:
        menu->addAction(ui->acAddDevice);
        menu->addSeparator();
        menu->addAction(ui->acInspect);
        return true;
    case 3:
        menu->addAction(ui->acShowTrace);
        return true;
    default:
        return false;
    }
}

void MainWindow::deviceMenuRequested(const QPoint &pos)
{
    const QModelIndex row = currentRow();
    if (!row.isValid() || treeModel->isActionRow(row, 0) || treeModel->isActionRow(row, 1)) {
        deviceClicked(ui->devices->currentIndex());
        return;
    }
    QMenu menu;
    if (fillDeviceMenu(&menu))
        menu.exec(ui->devices->mapToGlobal(pos));
}

void MainWindow::addDevice(bool)
{
    NewRtDlg dialog(this);
    dialog.setWindowTitle(QStringLiteral("Добавить ОУ"));
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (!session().rtNumberInUse(unsigned(dialog.value())))
            break;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Неудача"), QStringLiteral("ОУ с таким номером уже есть"),
                        QMessageBox::Ok, this);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    }

    auto *config = new RtConfig;
    config->RT_Number = std::uint16_t(dialog.value());
    treeModel->addRt(config);

    ISDEquip *e = config->equip();
    e->create();
    if (terminalHooks().terminalAdded != nullptr)
        terminalHooks().terminalAdded(e);
    if (SDWindow *window = e->window()) {
        window->fitSubWindow();
        showSubWindow(window);
    }
    deviceActions->hook(e);
    deviceActions->enableActions();
    connect(e->control(), &IHControl::running_changed, treeModel, &DeviceTreeModel::allDataChanged);
    connect(static_cast<IRtConfig *>(config), &IRtConfig::rtNumberChanged, sortProxy,
            &QSortFilterProxyModel::invalidate);
    // Left to the next rebuild, the terminal's group icon would go stale
    // after its first edit.
    connect(static_cast<IConfig *>(config), &IConfig::was_modified, treeModel, &DeviceTreeModel::allDataChanged);
    save();
}

void MainWindow::removeDevice(bool)
{
    const QModelIndex row = currentRow();
    auto *config = dynamic_cast<RtConfig *>(treeModel->configOf(row));
    if (config == nullptr || row.row() >= int(session().config()->rt.size()))
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Удаление ОУ"),
                    QStringLiteral("Вы действительно хотите удалить ОУ %1 ?").arg(config->rt_number()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() == QMessageBox::No)
        return;

    ISDEquip *e = config->equip();
    e->destroy();
    treeModel->removeRt(row.row());
    deviceActions->enableActions();
    save();
    ui->devices->viewport()->update();
}

void MainWindow::showSettings(bool)
{
    toggleSettingsWindow(common().com_cfg_dlg(), ui->acComSettings);
}

void MainWindow::showTxCfg(bool)
{
    toggleSettingsWindow(common().tx_cfg(), ui->acTxCfg);
}

QString MainWindow::currentFile() const
{
    return fromLocal8BitString(session().confFile()->file_name());
}

void MainWindow::showFileError(const std::exception &e, const QString &after)
{
    const QString text = fromCString(e.what());
    execMessageBox(this, QMessageBox::Critical, QStringLiteral("Ошибка"),
                   after.isEmpty() ? text : text + QStringLiteral("\n\n") + after);
}

void MainWindow::rememberFile(const QString &path)
{
    QSettings().setValue(QString::fromStdString(session().configFileKey()), path);
    QGuiApplication::setApplicationDisplayName(
        QStringLiteral("VXI#%1#%2 - %3").arg(session().crate()).arg(session().slot()).arg(path));
    refreshTitle();
}

bool MainWindow::askReplaceChanged(const std::string &text)
{
    return execMessageBox(this, QMessageBox::Warning, QStringLiteral("Файл изменён"), fromCString(text.c_str()),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool MainWindow::holdFile(const QString &path, const QString &after)
{
    // Checked before anything is stopped or saved: the file of another
    // running workbench is not to be read or written, and this one goes on
    // as it was.
    try {
        session().holdConfigFile(toLocal8BitString(path));
    } catch (const std::exception &e) {
        showFileError(e, after);
        return false;
    }
    return true;
}

bool MainWindow::nameFits(const QString &path)
{
    // Said before the lock's or the save's system error, which tells neither
    // which name nor by how much.
    const QString tooLong = zor::files::nameTooLongText(path);
    if (tooLong.isEmpty())
        return true;
    execMessageBox(this, QMessageBox::Critical, QStringLiteral("Ошибка"),
                   QStringLiteral("Файл %1 не сохранён.\n%2.").arg(path, tooLong));
    return false;
}

void MainWindow::rebuildInterface()
{
    treeModel->endReset();
    hookConfiguration();
    pushCommonSettings();
    ui->devices->expandAll();
    restoreTitle();
}

// Replaces the session's configuration by a fresh one written to path, or by
// the file at path.  The old one is saved first; a failing save stops
// before anything is torn down.  When the new one cannot be had, the session
// keeps the old configuration and file, and the interface is built again
// for it.
void MainWindow::replaceConfiguration(const QString &path, bool fresh)
{
    // A file that does not open leaves the workbench on its file, unlike the
    // start, which ends: the box says so, and what was stopped on the way.
    if (!holdFile(path, keptText(false)))
        return;
    const KeepOnlyCurrentFileHeld keep;
    const QString kept = keptText(deviceActions->stopAll());
    try {
        session().saveConfig();
    } catch (const std::exception &e) {
        showFileError(e, kept);
        return;
    }
    session().destroyGui();
    treeModel->beginReset();
    const std::string oldFile = session().confFile()->file_name();
    try {
        if (fresh) {
            session().config()->reset();
            // Asks nothing while the interface is down.
            session().saveConfigFileAs(toLocal8BitString(path), DeviceSession::Ask::Never);
        } else {
            // Reads into a scratch first: a refused file changes nothing.
            session().confFile()->load(toLocal8BitString(path));
        }
    } catch (const std::exception &e) {
        if (fresh) {
            // The old file was saved just now: it holds the old configuration.
            try {
                session().confFile()->load(oldFile);
            } catch (const std::exception &again) {
                // The fresh configuration stands: the box must not say the
                // old one stays.
                showFileError(e);
                showFileError(again);
                rebuildInterface();
                return;
            }
        }
        showFileError(e, kept);
        rebuildInterface();
        return;
    }
    rebuildInterface();
    rememberFile(path);
}

void MainWindow::new_()
{
    const QString path = chooseConfigurationFile(this, QStringLiteral("Создать новый файл конфигурации"),
                                                 QFileInfo(currentFile()).canonicalPath());
    if (path.isEmpty() || !nameFits(path))
        return;
    replaceConfiguration(path, true);
}

void MainWindow::open()
{
    // The dialog returns an existing file: its name is used as chosen.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл конфигурации"),
                                                      QFileInfo(currentFile()).canonicalPath(),
                                                      QStringLiteral("Файлы конфигураций (*.zorcfg)"));
    if (path.isEmpty())
        return;
    replaceConfiguration(path, false);
}

void MainWindow::save()
{
    try {
        session().saveConfig();
    } catch (const qvo::io::ReplaceDeclined &) {
        // The operator's own "Нет": the question said what it keeps.
    } catch (const std::exception &e) {
        showFileError(e);
    }
}

void MainWindow::saveAs()
{
    const QString path = chooseConfigurationFile(this, QStringLiteral("Сохранить файл конфигурации как"),
                                                 QFileInfo(currentFile()).canonicalFilePath());
    if (path.isEmpty() || !nameFits(path))
        return;
    const std::string target = toLocal8BitString(path);
    // Another name of the loaded file (a link, its target, a path through
    // "..") is that file: one save, which asks as a save there asks, and
    // whose "Нет" writes nothing.
    const bool sameFile = session().confFile()->sameFile(target);
    if (!sameFile && !holdFile(path))
        return;
    const KeepOnlyCurrentFileHeld keep;
    // The old file may be the one that cannot be written, or hold another
    // program's change the operator keeps: saving under the new name is then
    // the way out, so its failure does not stop here.
    if (!sameFile)
        save();
    try {
        session().saveConfigFileAs(target);
    } catch (const qvo::io::ReplaceDeclined &) {
        return;
    } catch (const std::exception &e) {
        showFileError(e);
        return;
    }
    if (sameFile)
        session().clearAllModified();
    rememberFile(path);
}

void MainWindow::showtrace()
{
    const TraceWindowFactory &factory = traceWindowFactory();
    if (factory.create == nullptr)
        return;
    QString folder = QSettings().value(QStringLiteral("opentracepath")).toString();
    if (folder.isEmpty())
        folder = QFileInfo(currentFile()).path();
    // The dialog returns an existing file: its name is used as chosen.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл трассы"), folder,
                                                      QStringLiteral("Файлы трасс (*.zort)"));
    if (path.isEmpty())
        return;
    TraceWindow *window = factory.create(path);
    if (window != nullptr && factory.mdiChild != nullptr)
        showSubWindow(factory.mdiChild(window));
    QSettings().setValue(QStringLiteral("opentracepath"), QFileInfo(path).canonicalPath());
}

void MainWindow::closetrace()
{
    if (TraceWindow *trace = treeModel->traceOf(currentRow())) {
        if (traceWindowFactory().destroy != nullptr)
            traceWindowFactory().destroy(trace);
    }
}

void MainWindow::savetrace_file()
{
    if (TraceWindow *trace = treeModel->traceOf(currentRow())) {
        if (traceWindowFactory().exportTrace != nullptr)
            traceWindowFactory().exportTrace(trace);
    }
}

void MainWindow::destroyTraceWindows()
{
    const TraceWindowFactory &factory = traceWindowFactory();
    if (factory.destroy == nullptr)
        return;
    for (;;) {
        const QModelIndex folder = treeModel->index(1, 0);
        TraceWindow *trace = treeModel->traceOf(treeModel->index(0, 0, folder));
        if (trace == nullptr)
            return;
        factory.destroy(trace);
        // A window that did not unregister would be met again forever.
        if (treeModel->traceOf(treeModel->index(0, 0, folder)) == trace)
            return;
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    pollTimer->stop();
    deviceActions->stopAll();
    try {
        // Saved as they stand: the modified flags stay set.
        session().saveConfigFile();
    } catch (const std::exception &e) {
        if (execMessageBox(this, QMessageBox::Critical, QStringLiteral("Ошибка"),
                           QStringLiteral("%1\n\nЗакрыть без сохранения?").arg(fromCString(e.what())),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
            event->ignore();
            pollTimer->start(200);
            return;
        }
    }
    session().destroyGui();
    event->accept();
}

} // namespace zor::gui
