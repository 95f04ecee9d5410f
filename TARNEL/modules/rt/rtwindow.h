#pragma once

#include "ISDEquip.h"
#include "SDWindow.h"
#include "dlgnewnavitem.h"
#include "rtcontrol.h"
#include "rtresponseeditor.h"
#include "rtresponsetree.h"
#include "rt_strip.h"
#include "rtterminalmodel.h"
#include "rtwordbuffers.h"
#include "rtwordsview.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QTreeWidgetItem;
class Ui_RtWindow;
class Ui_TopPanel;
class Ui_BottomPanel;
class BigNumPad;

namespace zor::device {
class RtConfig;
class RtResponse;
class RtResponseTable;
} // namespace zor::device

// The editing window of one simulated remote terminal: the tree of its
// responses (receive and transmit subaddresses, mode codes of subaddress 0
// and of subaddress 31) on the left, the editors of the selected response on
// the right, between the role windows' status and button strips.
class RtWindow : public zor::core::SDWindow
{
    Q_OBJECT
public:
    // Throws std::bad_cast when the equipment is not a remote terminal's.
    explicit RtWindow(zor::core::ISDEquip *e);
    ~RtWindow() override;

    void fitSubWindow() override;

    Ui_RtWindow *form() const { return ui; }
    Ui_TopPanel *topForm() const { return topUi; }
    Ui_BottomPanel *bottomForm() const { return bottomUi; }
    zor::device::RtConfig *config() const { return rtConfig; }
    RtControl *control() const { return rtControl; }
    bool modeCommandsDisabled() const { return commonMcDis; }

    QTreeWidgetItem *terminalItem() const { return tree.terminalItem(); }
    // A section's item by its number in RtSection's order, or by the section.
    QTreeWidgetItem *sectionItem(int index) const { return tree.section(index); }
    QTreeWidgetItem *sectionItem(RtSection section) const { return tree.section(section); }
    // The section a section's item stands for; none for the other items.
    std::optional<RtSection> sectionNamed(const QTreeWidgetItem *item) const { return tree.sectionNamed(item); }
    // Whether the section of a section's item already holds the response
    // whose tag field (tag >> shift, five bits) is value in direction tx:
    // the terminal's one rule (RtTerminalEditor::exists), each comparison
    // printed and told to report.  Any other item holds none.
    bool responseExists(const QTreeWidgetItem *section, unsigned value, int shift, unsigned tx,
                        const RtTerminalEditor::Comparison &report);
    // The data words the hexadecimal editor shows for a response item.
    WordBuffer *wordBuffer(QTreeWidgetItem *item) const { return he_data.value(item, nullptr); }

    // The configuration's response of an entry tag, searched in the table of
    // item's section (null item: the current one).  Throws rt_exception.
    zor::device::RtResponse *findResponse(std::uint16_t tag, QTreeWidgetItem *item = nullptr);
    RtTerminalModel *terminalModel() const { return model; }

    // The response editors' slots: each a call into the model.
public slots:
    void rtNumChanged(int n);
    void editSW(bool on);
    void addNavItem(QTreeWidgetItem *item, int column);
    void doAddNavItem(DlgNewNavItem *dlg, DlgNewNavItem::Status *status);
    void btnAddClicked();
    void btnConfAllClicked();
    void btnDeleteClicked();
    void cbDiffer0031Toggled(bool on);
    void updateGUI();
    void currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void ci_toggled(bool on);
    void sw_dis_toggled(bool on);
    void wrong_ch_toggled(bool on) { model->editFlag(rt_response::WRONG_CH, on); }
    void n_swb_sav_toggled(bool on) { model->editFlag(rt_response::SWB_SAV, on); }
    void dbca_bcstart_toggled(bool on);
    void dbca_toggled(bool on) { model->editFlag(rt_response::DBCA, on); }
    void enable_rt_des_widgets();
    void lcmd_dw_toggled(bool on) { model->editFlag(rt_response::LCMD_DW, on); }
    void wa_toggled(bool on) { model->editFlag(rt_response::WA, on); }
    void brwarx_toggled(bool on) { model->editFlag(rt_response::BRWARX, on); }
    void navItemDoubleClicked(QTreeWidgetItem *item, int column);
    void dw_cou_cb_toggled(bool on) { model->setCountFromCommand(on); }
    void comstartStateChanged(int state) { model->setCommonStart(state == Qt::Checked); }
    void cfg_loaded(bool loaded) { rt_strip::printConfigLoaded(loaded); }
    void comCfgToggled(bool on, QCheckBox *box);
    void dw_cou_ne_changed(int n);
    void dw_cou_edFin();
    void restoreNPad();
    void nPadChanged(const std::bitset<32> &allowed) { model->setAllowedCounts(allowed); }
    void editingFinished();
    void ltrb_toggled(bool on);
    void wordClick(size_t word, int x, int y);
    void he_focus_changed(bool focused);
    void codDataChanged(uint value);
    void wgPwChanged(uint value);
    void btnResetCodeClicked();
    void editSW_got_focus();
    void editSW_loose_focus() {}
    void editSWvalueEdited(qlonglong value);
    void editSWvalueEdited(const QString &text);
    void config_state_changed();
    void pause_set_btn_clicked();
    void showDumpRangeDlg();
    void modified_changed(bool modified);
    void loaded_changed(bool loaded);

public:
    // The gap before a status word (ticks) of the terminal's pause.
    std::uint32_t responseGap() const { return model->responseGap(); }
    // The smallest status-word gap (ticks) the minimum pause in force allows.
    std::uint32_t min_silence() const { return model->minGap(); }
    // A terminal just added gets at least the common minimum pause, and never
    // less than 6 us.
    void raisePauseToCommonMinimum();

    // A status or data word's coding word and transmission-control word, told
    // apart by type for the word checks.
    struct CodData
    {
        std::uint32_t i;
    };
    struct WgPw
    {
        std::uint32_t i;
    };
    // Writes one field of the current response (rt_response's
    // selectors); an unknown selector is refused with a box.
    void set_rtdes_val(int selector, int value) { model->setField(selector, value); }
    // The field's value; -1 without a response or for an unknown selector.
    int get_rtdes_val(int selector) { return model->field(selector).value_or(-1); }
    // Unbinds every response editor, clears it and binds it again, each
    // connection once.  Edits still only in the data-word buffer are stored first.
    void resetEditors();
    // The word checks (RtWordChecker) with the pause and timeout in force;
    // a failing word's fields are printed.
    bool test_c9s(bool statusWord, const CodData *value) const
    {
        return value != nullptr && model->checkCodData(statusWord, value->i);
    }
    bool test_c9s(bool statusWord, const WgPw *value) const
    {
        return value != nullptr && model->checkWgPw(statusWord, value->i);
    }
    // How many data words an item's response sends by default (0: none).
    int defaultWordCount(QTreeWidgetItem *item);
    BigNumPad *numPad() const { return wcNumPad; }
    // Bit i: the count i + 1 is allowed, as the pad shows it.
    const std::bitset<32> &allowedCounts() const { return model->allowedCounts(); }
    bool statusWordEditing() const { return model->statusWordEditing(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The window's current item, told to the model, which holds it.
    void setCurrent(QTreeWidgetItem *item);
    QTreeWidgetItem *currentItem() const { return static_cast<QTreeWidgetItem *>(model->currentItem()); }
    // Takes a response item out of the tree and destroys it, its word
    // buffer freed, detached from the editor first.
    void destroyResponseItem(QTreeWidgetItem *item);
    void configureAll(DlgNewNavItem *dlg);
    // Loads the editors from a response without writing to it.
    void showResponse(QTreeWidgetItem *item, zor::device::RtResponse &r);
    void showFlags(const zor::device::RtResponse &r);
    void showCount(int count, bool fromCommand, bool locked);
    void showLegalTable(const zor::device::RtResponse &r);
    void showWords(QTreeWidgetItem *item, zor::device::RtResponse &r);
    // Unbinds the editors, clears them and binds them again.
    void clearEditors();
    // Binds the editors' signals to their slots, each once.
    void connectEditors();
    void connectModel();
    void applyLegalEdit(QObject *from);
    void hexEditingFinished();
    void addResponseItems(RtSection section, const zor::device::RtResponseTable &table);
    // "ОУ n": the window title and the terminal item's text.
    static QString terminalTitle(unsigned address) { return QStringLiteral("ОУ %1").arg(address); }
    void connectBottomPanel();
    void onRunningChanged(bool running) { showStrip(rt_strip::runningChanged(running)); }
    void showStrip(const rt_strip::Strip &strip);

    RtEquip *rtEquip = nullptr;
    zor::device::RtConfig *rtConfig = nullptr;
    // The terminal as edited here: the state and rules of its editors.
    RtTerminalModel *model = nullptr;
    // One data-word buffer per response item, and the one the hexadecimal
    // editor shows: the model's, which alone gives and frees them.
    const RtWordBuffers &he_data;
    Ui_RtWindow *ui = nullptr;
    Ui_TopPanel *topUi = nullptr;
    Ui_BottomPanel *bottomUi = nullptr;
    RtControl *rtControl = nullptr;
    bool commonMcDis = false;
    bool commonBrcstDis = false;
    RtResponseTree tree;
    std::unique_ptr<RtWordsView> words;
    // The minimum pause before the status word in force (0.25 us ticks), as
    // the model has it and min_pqnr_sb shows it.
    std::uint32_t m_min_pqnr = 0;
    BigNumPad *wcNumPad = nullptr;
    bool syncQueued = false;
    bool sizedWhenShown = false;
    // The responses have items: the constructor has built the tree.
    bool treeFilled = false;
};

// The terminal equipment's window factory and deleter.
RtWindow *createRtWindow(zor::core::ISDEquip *equip, RtWindow **out);
void destroyRtWindow(RtWindow *window);
zor::core::SDWindow *asSDWindow(RtWindow *window);
