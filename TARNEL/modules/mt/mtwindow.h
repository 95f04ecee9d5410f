#pragma once

// The bus monitor's role window: the live trace of the monitor's recording
// in an embedded viewer, the shared status and button strips, and the three
// timing parameters the monitor decodes with and writes into each recording,
// each its own value or the module's common one.  The trace is exported only
// while the monitor is stopped.

#include "SDWindow.h"

class Tracewin;
class Ui_MtWindow;
class Ui_TopPanel;
class Ui_BottomPanel;
class StdSlots;
struct TraceInfo;

namespace zor::device {
class MtConfig;
}

class MtWindow : public zor::core::SDWindow
{
    Q_OBJECT

public:
    explicit MtWindow(zor::core::ISDEquip *equip);
    ~MtWindow() override;

    // For tests and looks: the form and the embedded viewer.
    const Ui_MtWindow *form() const { return ui; }
    const Ui_TopPanel *topForm() const { return topUi; }
    const Ui_BottomPanel *bottomForm() const { return bottomUi; }
    Tracewin *viewer() const { return tracewin; }

public slots:
    // Refused in a "Запрет" box while the monitor runs.
    void exportTrace();
    void common_start_changed(bool cs);
    void common_config_modified();
    void minPauseCw_cbClicked(bool);
    void minPauseSw_cbClicked(bool);
    void timeout_cbClicked(bool);
    void minPauseCwValueChanged(double);
    void minPauseSwValueChanged(double);
    void timeoutValueChanged(int);
    void running_changed(bool);

private:
    void setupParameterEditors();
    void refreshParameterEditors();

    Ui_MtWindow *ui = nullptr;
    Ui_TopPanel *topUi = nullptr;
    Ui_BottomPanel *bottomUi = nullptr;
    StdSlots *stdSlots = nullptr;
    Tracewin *tracewin = nullptr;
    // The common values of the last change seen, in the form of a trace's
    // info block: min_pqnc, min_pqnr, resp_tout and the two flags.
    TraceInfo *lastCommon = nullptr;
    zor::device::MtConfig *config = nullptr;
};

// The role window factory of the bus monitor's equipment.
MtWindow *createMtWindow(MtWindow **out, zor::core::ISDEquip *equip);
// Null is allowed.
void destroyMtWindow(MtWindow *window);
zor::core::SDWindow *asSDWindow(MtWindow *window);
