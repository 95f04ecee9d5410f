#pragma once

// What the main window's tests share: the device session open on a fresh
// simulated module through the real driver library with a configuration
// file of the test's own, role factories whose controls record what they
// are asked to do, a file dialog answerer, and ways to pick tree rows.

#include "HControl.h"
#include "ISDEquip.h"
#include "config.h"

#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;
class QWidget;

namespace zor::core {
class IConfig;
}
namespace zor::gui {
class MainWindow;
}

namespace mainwindow_test {

constexpr char kResource[] = "VXI0::5::INSTR";

// A fresh world, an empty configuration written to <dir>/start.zorcfg as
// the session's file, and the module opened; false when it does not open.
bool openSession(const QString &dir);
// Closes the module, clears the faults and empties the configuration.
void closeSession();

// A terminal appended to the session's configuration.
zor::device::RtConfig *addTerminal(unsigned rt, bool inGroup = true);

// "bc", "mt" or "rt<number>".
QString nameOf(zor::core::ISDEquip *e);

// Every load, start and stop the recording controls were asked for, as
// "load rt5" and so on.  A control named in failingLoads reports its load
// failed: it stays not loaded.
struct Recorder
{
    QStringList log;
    QSet<QString> failingLoads;
};
Recorder &recorder();

// The controls the three roles get from installRecordingRoles.
class RecordingControl : public zor::core::HControl
{
    Q_OBJECT
public:
    explicit RecordingControl(zor::core::ISDEquip *equip) : HControl(equip), equip_(equip) {}
    void load() override;
    void start() override;
    void stop() override;

private:
    zor::core::ISDEquip *equip_;
};

void installRecordingRoles();
void removeRoles();
// The session's two settings windows are built (or not) by the real ones.
void installSettings(bool on);

// The proxy index of the configuration's row, made the tree's current row.
void selectRow(zor::gui::MainWindow &window, zor::core::IConfig *config);
// The proxy index of a model row (kind and row as DeviceTreeModel keeps them).
QModelIndex proxyIndexOf(zor::gui::MainWindow &window, const QModelIndex &modelIndex);
// Rows of the trees's folders: the terminals' folder and its command row,
// the traces' folder and its command row.
QModelIndex rtFolder(zor::gui::MainWindow &window);
QModelIndex addRow(zor::gui::MainWindow &window);
QModelIndex traceFolder(zor::gui::MainWindow &window);
QModelIndex openRow(zor::gui::MainWindow &window);

// Answers a file dialog with the path typed into its name field.
std::function<void(QWidget *)> chooseFile(const QString &path);

// The display text of the configuration's row.
QString rowText(zor::gui::MainWindow &window, zor::core::IConfig *config);

// A path whose save always fails: a folder stands where the file would be.
QString unwritablePath(const QString &dir);

QByteArray readFile(const QString &path);

} // namespace mainwindow_test
