#pragma once

#include "SDWindow.h"
#include "common_config.h"

class DeviceSession;
class QCloseEvent;
class Ui_ComCfgDlg;

// Copies every field of the common configuration but the four transmitter
// fields, which belong to the transmitter settings window; the modified flag
// and the window pointers stay.  Returns the destination.
zor::device::CommonConfig &copySettings(zor::device::CommonConfig &destination,
                                        const zor::device::CommonConfig &source);

// The window in which the operator edits the module-wide settings: the bits
// of com_cfg, the monitor's and the sync outputs' rules (rt_bm_rules,
// bm_mask), the internal generators' periods and the common timing values.
// Edits go to a working copy; Apply commits it to the live configuration,
// saves the file and writes com_cfg, rt_bm_rules, bm_mask and wg_bc_pt; Reset
// shows the live configuration again.  Closing only hides the window.
class ComCfgDlg : public zor::core::SDWindow
{
    Q_OBJECT
public:
    // The third argument is what the device session passes for a parent it
    // never has; it is accepted and not used.
    ComCfgDlg(DeviceSession *session, zor::device::CommonConfig *common, int unused = 0);
    ~ComCfgDlg() override;

    // Commits the working copy (right after a load it equals the loaded
    // settings), saves the file, writes the registers, and shows the values
    // as not modified.
    void pushToDevice();

signals:
    void visibilityChanged(bool visible);

public slots:
    void checkBoxToggled(bool checked);
    void editBoxEdited(qlonglong value);
    void editBoxEdited(int value);
    void comboIndexChanged(int index);
    void spinIndexChanged(double value);
    void spinIndexChanged(int value);
    void apply();
    void reset();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void store();
    void updateCaption(bool m);
    void markEdited();
    void setEditButtonsEnabled(bool enabled);

    bool modified_ = false; // the caption shows the modified marks
    DeviceSession *session_;
    zor::device::CommonConfig *common_; // the live settings
    // The working copy: only a holder of values, never saved, its signals
    // connected to nothing.
    zor::device::CommonConfig working_;
    Ui_ComCfgDlg *ui_;
};
