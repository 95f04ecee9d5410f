/*
 * Presents the equipment configuration and the open trace windows as a tree of one column for Qt's
 * views. Each index carries a node id made of a kind and a row, and nearly every method branches
 * on that kind instead of following pointers. Terminals are read from the current configuration at
 * each call and traces from the model's own list; both folders end in an extra row that stands for
 * an action. Row texts and pictures come from the state read at that moment. Changes to either
 * list must go through the add and remove methods, which tell the views.
 */
#include "devicetreemodel.h"

#include "IBCControl.h"
#include "IHControl.h"
#include "ISDConfig.h"
#include "config.h"
#include "devicesession.h"
#include "frameicons.h"
#include "syshelpers.h"
#include "tracewindowfactory.h"

#include <QFileInfo>
#include <QIcon>

#include <algorithm>

using zor::core::IBCControl;
using zor::core::IConfig;
using zor::core::IHControl;
using zor::core::ISDConfig;
using zor::core::ISDEquip;
using zor::device::Config;
using zor::device::RtConfig;

namespace zor::gui {

DeviceTreeModel *deviceTreeModel = nullptr;

namespace {

// The row texts, in Windows-1251 as the program's other texts are.  The bus
// controller's running text has a Latin A ("РAБ"), the module's name a Latin
// T and K ("ЗОР-TK"); both are shown as they have always been.
const char kModuleText[] = "\xC7\xCE\xD0-TK";                                // ЗОР-TK
const char kBcWaitingText[] = "\xCA\xD8\n\xC6\xC4\xC5\xD2 \xD1\xC8\xC3\xCD"; // КШ\nЖДЕТ СИГН
const char kBcRunningText[] = "\xCA\xD8\n\xD0"
                              "A\xC1";                              // КШ\nРAБ
const char kBcStoppedText[] = "\xCA\xD8\n\xD1\xD2\xCE\xCF";         // КШ\nСТОП
const char kRtFolderText[] = "\xCE\xD3";                            // ОУ
const char kRtRunningText[] = "\xCE\xD3 %1\n\xD0\xC0\xC1";          // ОУ %1\nРАБ
const char kRtStoppedText[] = "\xCE\xD3 %1\n\xD1\xD2\xCE\xCF";      // ОУ %1\nСТОП
const char kAddRtText[] = "\xC4\xEE\xE1\xE0\xE2\xE8\xF2\xFC";       // Добавить
const char kMtRunningText[] = "\xCC\xD8\n\xD0\xC0\xC1";             // МШ\nРАБ
const char kMtStoppedText[] = "\xCC\xD8\n\xD1\xD2\xCE\xCF";         // МШ\nСТОП
const char kTraceFolderText[] = "\xCF\xF0\xEE\xF1\xEC\xEE\xF2\xF0"; // Просмотр
const char kOpenTraceText[] = "\xCE\xF2\xEA\xF0\xFB\xF2\xFC";       // Открыть

// What the row of an equipment shows.
struct EquipState
{
    bool running = false;
    bool waiting = false; // running, but waiting for the external start signal
    bool group = false;   // member of the group start
};

EquipState stateOf(ISDConfig *config)
{
    EquipState s;
    if (config == nullptr)
        return s;
    // Group membership comes from the configuration alone, so it shows even for equipment that has
    // no control.
    s.group = config->common_start();
    ISDEquip *equip = config->equip();
    IHControl *control = equip != nullptr ? equip->control() : nullptr;
    if (control != nullptr && control->is_running()) {
        s.running = true;
        // Only a bus controller can wait for a signal; for any other control the cast gives null
        // and waiting stays false.
        auto *bc = qobject_cast<IBCControl *>(control);
        s.waiting = bc != nullptr && bc->waiting_for_start();
    }
    return s;
}

// The picture of a running or stopped equipment; "_cs" marks the group.
QString equipIconPath(const char *role, const EquipState &s)
{
    // Waiting is looked at only within running. A waiting bus controller in the group gives
    // ":/icons/devices/bc_waiting_cs.png".
    const char *state = s.running ? (s.waiting ? "waiting" : "running") : "paused";
    return QStringLiteral(":/icons/devices/%1_%2%3.png")
        .arg(QLatin1String(role), QLatin1String(state), s.group ? QStringLiteral("_cs") : QString());
}

Config &config()
{
    // The pointer is dereferenced untested, so a current configuration must exist before the model
    // is asked for its rows.
    return *currentConfig();
}

int rtCount()
{
    return int(config().rt.size());
}

// The terminal of a terminal row; null for a row beyond the list.
RtConfig *rtOf(const QModelIndex &index)
{
    // The terminal's row is taken from the node id rather than from index.row(). A view may still
    // hold an index whose terminal is gone, hence the bound.
    const int i = DeviceTreeModel::nodeRowOfId(index.internalId());
    return i < rtCount() ? config().rt[std::size_t(i)] : nullptr;
}

} // namespace

DeviceTreeModel::DeviceTreeModel(QObject *parent) : QAbstractItemModel(parent)
{
    initFrameIcons();
}

DeviceTreeModel::~DeviceTreeModel() = default;

int DeviceTreeModel::nodeKind(const QModelIndex &index)
{
    // The invalid index stands for the invisible root, as is usual in Qt models.
    return index.isValid() ? nodeKindOfId(index.internalId()) : RootNode;
}

QModelIndex DeviceTreeModel::moduleIndex() const
{
    return createIndex(0, 0, makeNodeId(ModuleNode, 0));
}

QModelIndex DeviceTreeModel::rtFolderIndex() const
{
    // Row 1 under the module, matching the position of RtFolderNode in the kinds table of index().
    return createIndex(1, 0, makeNodeId(RtFolderNode, 0));
}

QModelIndex DeviceTreeModel::traceFolderIndex() const
{
    // Also row 1, but at the top level beside the module; the kind in the id tells it from the
    // terminal folder.
    return createIndex(1, 0, makeNodeId(TraceFolderNode, 0));
}

QModelIndex DeviceTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks the row against rowCount, which keeps the kinds table below within its three
    // entries and admits only rows 0 and 1 at the top.
    if (!hasIndex(row, column, parent) || column != 0)
        return QModelIndex();
    switch (nodeKind(parent)) {
    case RootNode:
        return row == 0 ? moduleIndex() : traceFolderIndex();
    case ModuleNode: {
        // The order is the display order and is repeated as fixed rows in rtFolderIndex and
        // indexOf; change all of them together.
        static const int kinds[] = {BcNode, RtFolderNode, MtNode};
        return createIndex(row, 0, makeNodeId(kinds[row], 0));
    }
    case RtFolderNode:
        // With three terminals, rows 0 to 2 are terminals and row 3 is the row that adds one.
        return row < rtCount() ? createIndex(row, 0, makeNodeId(RtNode, row))
                               : createIndex(row, 0, makeNodeId(AddRtNode, 0));
    case TraceFolderNode:
        // Trace ids carry row 0 whatever the trace, so a trace is told from its neighbours by
        // index.row(), as traceOf does.
        return createIndex(row, 0, makeNodeId(row < int(traces.size()) ? TraceNode : OpenTraceNode, 0));
    default:
        return QModelIndex();
    }
}

QModelIndex DeviceTreeModel::parent(const QModelIndex &child) const
{
    // Must be the exact inverse of index(): the module and the trace folder fall to the default
    // and get the invalid parent, which puts them at the top level.
    switch (nodeKind(child)) {
    case BcNode:
    case RtFolderNode:
    case MtNode:
        return moduleIndex();
    case RtNode:
    case AddRtNode:
        return rtFolderIndex();
    case TraceNode:
    case OpenTraceNode:
        return traceFolderIndex();
    default:
        return QModelIndex();
    }
}

int DeviceTreeModel::rowCount(const QModelIndex &parent) const
{
    switch (nodeKind(parent)) {
    case RootNode:
        return 2;
    case ModuleNode:
        return 3;
    case RtFolderNode:
        // The extra row is the action row, present even when the list is empty.
        return rtCount() + 1;
    case TraceFolderNode:
        return int(traces.size()) + 1;
    default:
        return 0;
    }
}

int DeviceTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

Qt::ItemFlags DeviceTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant DeviceTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    // Hands the index itself out as a value, so that code holding only a model's data can get back
    // to this model's index.
    case kIndexRole:
        return QVariant::fromValue(index);
    case kSortRole:
        switch (nodeKind(index)) {
        case RtNode: {
            const RtConfig *rt = rtOf(index);
            // A row whose terminal is missing sorts from 33 upward, behind the add row's 32; the
            // others sort by terminal number, not by their place in the list.
            return rt != nullptr ? int(rt->rt_number()) : index.row() + 33;
        }
        case AddRtNode:
            return 32;
        default:
            return index.row();
        }
    case Qt::DisplayRole:
        return display(index);
    case Qt::DecorationRole:
        return decoration(index);
    default:
        return QVariant();
    }
}

QVariant DeviceTreeModel::display(const QModelIndex &index) const
{
    switch (nodeKind(index)) {
    case ModuleNode:
        return fromCp1251(kModuleText);
    case BcNode: {
        const EquipState s = stateOf(&config().bc);
        // Waiting is tested first because a waiting controller also counts as running.
        return fromCp1251(s.waiting ? kBcWaitingText : s.running ? kBcRunningText : kBcStoppedText);
    }
    case RtFolderNode:
        return fromCp1251(kRtFolderText);
    case RtNode: {
        RtConfig *rt = rtOf(index);
        const EquipState s = stateOf(rt);
        // The texts for terminals hold the place marker %1. A missing terminal reads as stopped,
        // with the number -1.
        return fromCp1251(s.running ? kRtRunningText : kRtStoppedText).arg(rt != nullptr ? int(rt->rt_number()) : -1);
    }
    case AddRtNode:
        return fromCp1251(kAddRtText);
    case MtNode:
        return fromCp1251(stateOf(&config().mt).running ? kMtRunningText : kMtStoppedText);
    case TraceFolderNode:
        return fromCp1251(kTraceFolderText);
    case TraceNode: {
        TraceWindow *w = traceOf(index);
        // The file name is asked for through the factory's function, so the model needs no
        // knowledge of the window class; with no function set the row has no text.
        const auto fileName = traceWindowFactory().fileName;
        if (w == nullptr || fileName == nullptr)
            return QVariant();
        const QFileInfo file(fileName(w));
        // Both parts are filled in by one call, so a file name that itself contains "%2" is not
        // replaced a second time.
        return QStringLiteral("%1\n%2").arg(file.fileName(), file.absolutePath());
    }
    case OpenTraceNode:
        return fromCp1251(kOpenTraceText);
    default:
        return QVariant();
    }
}

QVariant DeviceTreeModel::decoration(const QModelIndex &index) const
{
    switch (nodeKind(index)) {
    case ModuleNode:
        return icon(QStringLiteral(":/icons/devices/vxi_ready.png"));
    case BcNode:
        return icon(equipIconPath("bc", stateOf(&config().bc)));
    case RtFolderNode:
        return icon(QStringLiteral(":/icons/devices/ready.png"));
    case RtNode:
        // A terminal beyond the list gives a null configuration, for which stateOf reports stopped
        // and outside the group.
        return icon(equipIconPath("rt", stateOf(rtOf(index))));
    case AddRtNode:
        return icon(QStringLiteral(":/icons/add_device.png"));
    case MtNode:
        return icon(equipIconPath("mt", stateOf(&config().mt)));
    case TraceFolderNode:
    case TraceNode:
    case OpenTraceNode:
        return icon(QStringLiteral(":/icons/opentrace.png"));
    default:
        return QVariant();
    }
}

QIcon DeviceTreeModel::icon(const QString &path) const
{
    // A new icon decodes its picture again whenever a view measures or
    // paints its row; the tree measures every row at each change.
    auto it = icons.constFind(path);
    // Each path is stored once, on first use. There are only a few combinations of role, state and
    // group, so the cache stays small.
    if (it == icons.constEnd())
        it = icons.insert(path, QIcon(path));
    return *it;
}

void DeviceTreeModel::allDataChanged()
{
    const QModelIndex m = moduleIndex();
    // The empty role list says that any role may have changed: text, picture and sort key alike.
    emit dataChanged(index(0, 0, m), index(rowCount(m) - 1, 0, m), {});
}

IConfig *DeviceTreeModel::configOf(const QModelIndex &index) const
{
    switch (nodeKind(index)) {
    case ModuleNode:
        // The module row stands for the settings common to all equipment, so it has a
        // configuration although it is shown as a folder.
        return &config().common;
    case BcNode:
        return &config().bc;
    case MtNode:
        return &config().mt;
    case RtNode:
        if (RtConfig *rt = rtOf(index))
            return rt;
        return nullptr;
    default:
        return nullptr;
    }
}

TraceWindow *DeviceTreeModel::traceOf(const QModelIndex &index) const
{
    // Checks the kind first, because a row number alone would also match terminals or folders; the
    // action row after the last trace is refused by its kind too.
    if (nodeKind(index) != TraceNode || index.row() < 0 || index.row() >= int(traces.size()))
        return nullptr;
    return traces[std::size_t(index.row())];
}

int DeviceTreeModel::folderKind(const QModelIndex &index) const
{
    switch (nodeKind(index)) {
    case ModuleNode:
        return 1;
    case RtFolderNode:
        return 2;
    case TraceFolderNode:
        return 3;
    default:
        // 0 means that the row is no folder; the other values are fixed numbers that callers
        // compare with.
        return 0;
    }
}

bool DeviceTreeModel::isActionRow(const QModelIndex &index, int which) const
{
    const int kind = nodeKind(index);
    // The value of which selects the action asked about: 0 for adding a terminal, 1 for opening a
    // trace. Any other value gives false.
    return (kind == AddRtNode && which == 0) || (kind == OpenTraceNode && which == 1);
}

QModelIndex DeviceTreeModel::indexOf(IConfig *cfg) const
{
    if (cfg == nullptr)
        return QModelIndex();
    // Configurations are matched by address, not by content, so a copy of a configuration is not
    // found.
    Config &c = config();
    if (cfg == &c.common)
        return moduleIndex();
    // Rows 0 and 2 here have to agree with the kinds table in index(), or the tree would select
    // the wrong row.
    if (cfg == &c.bc)
        return createIndex(0, 0, makeNodeId(BcNode, 0));
    if (cfg == &c.mt)
        return createIndex(2, 0, makeNodeId(MtNode, 0));
    // The position in the list becomes both the row and the number inside the id, the same pair
    // that index() builds.
    for (std::size_t i = 0; i < c.rt.size(); ++i)
        if (static_cast<IConfig *>(c.rt[i]) == cfg)
            return createIndex(int(i), 0, makeNodeId(RtNode, int(i)));
    return QModelIndex();
}

void DeviceTreeModel::addRt(RtConfig *cfg)
{
    // The session's list never holds a null terminal.
    if (cfg == nullptr)
        return;
    // The new terminal takes the place of the add row, which moves down: with two terminals it is
    // inserted at row 2 and the add row goes from 2 to 3.
    const int n = rtCount();
    // Views must hear of the insertion before the list grows, because rowCount reads the list
    // directly; the matching end call follows the change.
    beginInsertRows(rtFolderIndex(), n, n);
    config().rt.push_back(cfg);
    endInsertRows();
    connect(static_cast<zor::core::IRtConfig *>(cfg), &zor::core::IRtConfig::rtNumberChanged, this,
            &DeviceTreeModel::allDataChanged);
}

void DeviceTreeModel::removeRt(int row)
{
    // A row outside the list would erase past its end.
    if (row < 0 || row >= rtCount())
        return;
    beginRemoveRows(rtFolderIndex(), row, row);
    std::vector<RtConfig *> &rt = config().rt;
    // The pointer is kept because erase only drops it from the list. The terminal leaves the list
    // before it is deleted, so no lookup can reach it while it is being destroyed.
    RtConfig *gone = rt[std::size_t(row)];
    rt.erase(rt.begin() + row);
    // The model ends the terminal's life here, so pointers to it held elsewhere must not be used
    // after this call.
    delete gone;
    endRemoveRows();
}

void DeviceTreeModel::addTrace(TraceWindow *window)
{
    if (window == nullptr)
        return;
    // As with terminals, the new row goes in front of the action row, which moves down by one.
    const int m = int(traces.size());
    beginInsertRows(traceFolderIndex(), m, m);
    traces.push_back(window);
    endInsertRows();
}

void DeviceTreeModel::removeTrace(TraceWindow *window)
{
    // A window that is not in the list, null included, is ignored, so a repeated removal does no
    // harm.
    const auto it = std::find(traces.begin(), traces.end(), window);
    if (it == traces.end())
        return;
    const int i = int(it - traces.begin());
    beginRemoveRows(traceFolderIndex(), i, i);
    // Only the pointer is dropped; unlike a removed terminal, the window is not deleted here.
    traces.erase(it);
    endRemoveRows();
}

} // namespace zor::gui

// Kept out of the library's shared moc object, so that a program using
// another class of this library does not need the trace window's unit.
#include "moc_devicetreemodel.cpp"
