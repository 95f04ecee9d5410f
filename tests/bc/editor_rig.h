#pragma once

// What the message editor's tests share: the bus controller window over a
// frame of the session's configuration, opened with the common settings
// given, and what its editor shows, read back field by field.

#include "bc_rig.h"

#include <QString>

#include <vector>

class BcWindow;
class Ui_BcWindow;
class BcControl;

namespace bctest {

struct EditorRig
{
    // The window over `frame` with bc_brcst_dis and mc_dis as given; shown
    // unless `hidden`.  Nothing is selected.
    void open(const std::vector<Msg> &frame, bool brcstDis = false, bool mcDis = false, bool hidden = false);
    // Destroys the window and resets the configuration.
    void close();
    // Makes row i current, as a click in the list does.
    void select(int row);
    // Changes the common settings; the window re-checks every message.
    void setCommon(bool brcstDis, bool mcDis);

    const Ui_BcWindow &ui() const;
    BcMessage *message(int i) const;
    BcControl *control() const;

    // What the editor shows for one key, in the form the tests write out:
    //   fmt      the current message's format      cw    its command words, hex
    //   dws      its data-word count               rows  the editor's rows shown
    //   rxRt, rxSa, txRt, txSa  value[min..max], "off" appended when disabled
    //   wc, wcc, cw1, cw2, srv  the texts          grp   on/off, "/dis" disabled
    //   raw      1 when cw1 is editable            dwcb  checked/unchecked(,dis)
    //   dwne     the data-word count editor's value
    //   label    the current word's label
    QString shows(const QString &key) const;
    // Every "key=value" of `expected` (separated by ";") against shows(key);
    // the differing ones, for QVERIFY2.
    QString differences(const QString &expected) const;

    BcWindow *window = nullptr;
};

} // namespace bctest
