#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QString>

#include <vector>

namespace zor::core {
class IConfig;
}
namespace zor::device {
class RtConfig;
}

// The window of an open trace file; the device tree lists it by its file,
// which it asks of traceWindowFactory().fileName.
class TraceWindow;

namespace zor::gui {

// The device tree of the main window: the module with its bus controller,
// the folder of simulated remote terminals and the bus monitor, then the
// folder of open trace files.  Each folder ends with a command row
// ("Добавить", "Открыть").  Equipment rows show two lines and an icon that
// follow the running state and the membership in the group start.
//
// The model copies nothing of the configuration: it reads the device
// session's configuration on every call, so its terminal rows are exactly
// the session's list of terminals.  It owns only the list of open trace
// windows (not the windows).  The main window shows it through a proxy
// sorted by kSortRole; role Qt::UserRole gives every view the model's own
// index of a proxy row.  Every index that goes in and out of the public
// operations below is an index of this model, not of the proxy.
class DeviceTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The kind of a node, kept in its internal id as kind + 20 x row (only
    // terminal rows put their row there).
    enum NodeKind {
        RootNode = 1,
        ModuleNode = 2,
        BcNode = 3,
        RtFolderNode = 4,
        RtNode = 5,
        AddRtNode = 6,
        MtNode = 7,
        TraceFolderNode = 8,
        TraceNode = 9,
        OpenTraceNode = 10,
    };
    // data() with this role gives the index itself (a QModelIndex of this
    // model); with kSortRole the key the proxy sorts by: terminals by
    // address, then "Добавить", every other row in the model's order.
    static constexpr int kIndexRole = Qt::UserRole;
    static constexpr int kSortRole = Qt::UserRole + 1;

    explicit DeviceTreeModel(QObject *parent = nullptr);
    ~DeviceTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static quintptr makeNodeId(int kind, int row) { return quintptr(kind + 20 * row); }
    static int nodeKindOfId(quintptr id) { return int(id % 20); }
    static int nodeRowOfId(quintptr id) { return int(id / 20); }
    // The kind of a valid index; RootNode for the invalid one.
    static int nodeKind(const QModelIndex &index);

    // The configuration of the row: the common configuration for the
    // module, the bus controller's, a terminal's, the bus monitor's; null
    // for every other row.
    zor::core::IConfig *configOf(const QModelIndex &index) const;
    // The trace window of a trace row, else null.
    TraceWindow *traceOf(const QModelIndex &index) const;
    // 1 for the module row, 2 for the terminals' folder, 3 for the traces'
    // folder, 0 for every other row.
    int folderKind(const QModelIndex &index) const;
    // Whether the row is "Добавить" (which 0) or "Открыть" (which 1).
    bool isActionRow(const QModelIndex &index, int which) const;
    // The row of a configuration; invalid for null or one that is not in
    // the session's configuration.
    QModelIndex indexOf(zor::core::IConfig *config) const;

    // Appends the terminal to the session's list (which owns it from now
    // on) together with its row.
    void addRt(zor::device::RtConfig *config);
    // Deletes the terminal at that position of the session's list with its
    // row.  Its control and window must be gone already.
    void removeRt(int row);

    // The trace windows register while they live (through deviceTreeModel).
    void addTrace(TraceWindow *window);
    // A window that never registered changes nothing.
    void removeTrace(TraceWindow *window);

    // Around replacing the whole configuration: begin before the old one is
    // torn down, end when the new one is in place.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

public slots:
    // The rows of the bus controller, the terminals' folder and the bus
    // monitor changed; views repaint the terminal rows with them.
    void allDataChanged();

private:
    QModelIndex moduleIndex() const;
    QModelIndex rtFolderIndex() const;
    QModelIndex traceFolderIndex() const;
    QVariant display(const QModelIndex &index) const;
    QVariant decoration(const QModelIndex &index) const;
    // The icon of the picture at path, made at its first use.
    QIcon icon(const QString &path) const;

    std::vector<TraceWindow *> traces;   // not owned, in the order they registered
    mutable QHash<QString, QIcon> icons; // by picture path
};

// The main window's tree model, for the trace windows; null until the main
// window sets it.
extern DeviceTreeModel *deviceTreeModel;

} // namespace zor::gui
