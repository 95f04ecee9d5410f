#pragma once

#include "deviceactionblock.h"

#include <QMainWindow>
#include <QModelIndex>

#include <string>

class Kd4Window;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QPixmap;
class QSortFilterProxyModel;
class QTimer;
class QTreeView;
class Ui_MainWindow;

namespace zor::gui {

class DeviceActions;
class DeviceTreeModel;

// The workbench's one main window: the device tree (through a sorting
// proxy) beside the MDI area of the role, settings and trace windows, the
// menus and tool bar with a bus-activity indicator, and the register viewer
// as a window of its own.  It binds the session's configuration to the user
// interface at construction and after every new or opened file, carries
// the file commands, adding and removing terminals and the orderly
// shut-down, and checks the module every 200 ms.
//
// Built once, after the device session is open and its configuration file
// loaded; the roles', settings windows' and trace window's factories and the
// terminal's hooks are installed before.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainWindow() override;

    // Builds the session's user interface for its configuration and binds
    // it to this window.
    void hookConfiguration();
    // Writes the loaded common settings into the module.
    void pushCommonSettings();
    // Lets the title bar pick up a new application display name.
    void refreshTitle();

    QTreeView *deviceView() const;
    DeviceTreeModel *deviceModel() const { return treeModel; }
    QSortFilterProxyModel *proxyModel() const { return sortProxy; }
    const Ui_MainWindow *form() const { return ui; }
    Kd4Window *viewer() const { return registerViewer; }
    bool isBusActive() const { return busActive; }
    QLabel *busIndicator() const { return busLabel; }
    // The tree model's index of the tree's current row.
    QModelIndex currentRow() const;
    // Fills the context menu of the current row; false when the row gets
    // none (the command rows, no row, an equipment without its window).
    bool fillDeviceMenu(QMenu *menu) const;

public slots:
    void enableActions();
    void childSelected(QMdiSubWindow *w);
    void focusChanged(QWidget *old, QWidget *now);
    void checkDeviceState();
    void checkBusActive();
    void openWindow();
    void deviceDoubleClicked(const QModelIndex &index);
    void deviceClicked(const QModelIndex &index);
    void deviceMenuRequested(const QPoint &pos);
    void addDevice(bool b = false);
    void removeDevice(bool b = false);
    void showSettings(bool);
    void showTxCfg(bool);
    void new_();
    void open();
    void save();
    void saveAs();
    void showtrace();
    void closetrace();
    void savetrace_file();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QModelIndex rowOf(const QModelIndex &proxyIndex) const;
    QString currentFile() const;
    void replaceConfiguration(const QString &path, bool fresh);
    // Holds the file at path for this workbench beside its own; false, the
    // operator told, when another running workbench holds it (after: a
    // paragraph the box ends with).
    bool holdFile(const QString &path, const QString &after = QString());
    // Whether the name at path fits its folder's file system; false, the
    // operator told by how much, when it is too long.
    bool nameFits(const QString &path);
    // Whether a save may replace the configuration file that another program
    // changed (text names it); "Нет", the default, keeps that file.
    bool askReplaceChanged(const std::string &text);
    void rebuildInterface();
    void rememberFile(const QString &path);
    // The failure's text, and after it a paragraph of after where given.
    void showFileError(const std::exception &e, const QString &after = QString());
    void destroyTraceWindows();
    // The tree model's row of the trace window shown by window, else invalid.
    QModelIndex traceRowOf(const QWidget *window) const;
    // Gives the title back its form's text when no maximised window shows
    // its name in it.
    void restoreTitle();

    Ui_MainWindow *ui;
    DeviceTreeModel *treeModel;
    QSortFilterProxyModel *sortProxy;
    Kd4Window *registerViewer;
    QTimer *pollTimer;
    bool busActive = false;
    QLabel *busLabel = nullptr;
    QPixmap *busActivePixmap = nullptr;
    QPixmap *busIdlePixmap = nullptr;
    DeviceActionBlock actionBlock;
    DeviceActions *deviceActions = nullptr;
    QString baseTitle;
};

// Set while the main window lives.
extern MainWindow *mainWindow;

} // namespace zor::gui
