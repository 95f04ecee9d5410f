#pragma once

#include "ISDEquip.h"
#include "SDWindow.h"
#include "dlgnewnavitem.h"
#include "rt_exception.h"
#include "rtcontrol.h"
#include "rtresponseeditor.h"
#include "rtstripstate.h"
#include "rtterminaleditor.h"
#include "rtwordbuffers.h"
#include "rtwordchecker.h"
#include "rtwordeditor.h"

#include <cstdint>
#include <optional>

class QCheckBox;
class QTreeWidgetItem;
class SATreeWidgetItem;
class MCTreeWidgetItem;
class Ui_RtWindow;
class Ui_TopPanel;
class Ui_BottomPanel;
class BigNumPad;

namespace zor::device {
class RtConfig;
class RtResponse;
class RtResponseTable;
class wgword;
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

    QTreeWidgetItem *terminalItem() const { return rtItem; }
    // Section 0 receive, 1 transmit, 2 mode codes of subaddress 0 (and 31
    // while the sets are not separate), 3 mode codes of subaddress 31.
    QTreeWidgetItem *sectionItem(int index) const;
    // The data words the hexadecimal editor shows for a response item.
    WordBuffer *wordBuffer(QTreeWidgetItem *item) const { return he_data.value(item, nullptr); }

    // The configuration's response of an entry tag, searched in the table of
    // item's section (null item: the current one).  Throws rt_exception.
    zor::device::RtResponse *findResponse(std::uint16_t tag, QTreeWidgetItem *item = nullptr);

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
    void wrong_ch_toggled(bool on);
    void n_swb_sav_toggled(bool on);
    void dbca_bcstart_toggled(bool on);
    void dbca_toggled(bool on);
    void enable_rt_des_widgets();
    void lcmd_dw_toggled(bool on);
    void wa_toggled(bool on);
    void brwarx_toggled(bool on);
    void navItemDoubleClicked(QTreeWidgetItem *item, int column);
    void dw_cou_cb_toggled(bool on);
    void comstartStateChanged(int state);
    void cfg_loaded(bool loaded);
    void comCfgToggled(bool on, QCheckBox *box);
    void dw_cou_ne_changed(int n);
    void dw_cou_edFin();
    void restoreNPad();
    void nPadChanged();
    void editingFinished();
    void ltrb_toggled(bool on);
    void wordClick(size_t word, int x, int y);
    void he_focus_changed(bool focused);
    void codDataChanged(uint value);
    void wgPwChanged(uint value);
    void btnResetCodeClicked();
    void editSW_got_focus();
    void editSW_loose_focus();
    void editSWvalueEdited(qlonglong value);
    void editSWvalueEdited(const QString &text);
    void config_state_changed();
    void pause_set_btn_clicked();
    void showDumpRangeDlg();
    void modified_changed(bool modified);
    void loaded_changed(bool loaded);

    // Adding, pause and state
public:
    // Whether the section already holds a response whose field (the tag
    // shifted right by shift, five bits) is value, in the status's
    // direction; makes the section the dialog's target first.
    bool responseExists(DlgNewNavItem *dlg, DlgNewNavItem::Status *status, QTreeWidgetItem *section, unsigned value,
                        int shift);
    // Takes the shown pause as the terminal's and writes its gap into every
    // response's status word.
    void applyPauseToAll();
    // The gap before a status word (ticks) of the terminal's pause.
    std::uint32_t responseGap() const;
    // The smallest status-word gap (ticks) the minimum pause in force allows.
    std::uint32_t min_silence() const;
    // A terminal just added gets at least the common minimum pause, and never
    // less than 6 us.
    void raisePauseToCommonMinimum();

private:
    // A response item: no children, inside a section, not its add item.
    bool isResponseItem(const QTreeWidgetItem *item) const;
    // Frees the item's word buffer, detached from the editor first.
    void freeWordBuffer(QTreeWidgetItem *item);
    // Takes a response item out of the tree and destroys it.
    void destroyResponseItem(QTreeWidgetItem *item);
    void configureAll(DlgNewNavItem *dlg);
    // Response editors
public:
    // Field selectors of set_rtdes_val and get_rtdes_val (the rules in
    // RtResponseEditor): 31 minus the bit of a one-bit field (WA excepted),
    // DW_COU the count in bits 0-5, BRWARX the response's brwarx flag.
    enum RtDesField {
        BRWARX = RtResponseEditor::BRWARX,
        WA = RtResponseEditor::WA,
        COM_ILLEGAL = RtResponseEditor::COM_ILLEGAL,
        LEGAL_TABLE = RtResponseEditor::LEGAL_TABLE,
        SW_DIS = RtResponseEditor::SW_DIS,
        WRONG_CH = RtResponseEditor::WRONG_CH,
        LCMD_DW = RtResponseEditor::LCMD_DW,
        SWB_SAV = RtResponseEditor::SWB_SAV,
        DBCA_BCSTART = RtResponseEditor::DBCA_BCSTART,
        DBCA = RtResponseEditor::DBCA,
        DW_COU = RtResponseEditor::DW_COU
    };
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

    // Writes one field of the current response; marks the configuration
    // modified only when the field changes.  An unknown selector is refused
    // with a box.
    void set_rtdes_val(int selector, int value);
    // The field's value, -1 when there is no response or the selector is unknown.
    int get_rtdes_val(int selector);
    // Unbinds every response editor, clears it and binds it again, each
    // connection once.  Edits still only in the data-word buffer are stored first.
    void resetEditors();
    // The word checks (RtWordChecker) with the pause and timeout in force;
    // a failing word's fields are printed.
    bool test_sw_c9s(const CodData *value) const;
    bool test_sw_c9s(const WgPw *value) const;
    bool test_dw_c9s(const CodData *value) const;
    bool test_dw_c9s(const WgPw *value) const;
    bool test_c9s(bool statusWord, const CodData *value) const
    {
        return statusWord ? test_sw_c9s(value) : test_dw_c9s(value);
    }
    bool test_c9s(bool statusWord, const WgPw *value) const
    {
        return statusWord ? test_sw_c9s(value) : test_dw_c9s(value);
    }
    // The default control words of a data word or of the status word.
    void resetWordCode(zor::device::wgword *word, bool dataWord);
    // How many data words an item's response sends by default
    // (RtResponseEditor::defaultWordCount); 0 for an item without one.
    int defaultWordCount(QTreeWidgetItem *item);
    // Stores the current response's legal table and its rt_des bit 16; true
    // when the table changed.
    bool updateLegalTable(int type, std::uint32_t value);
    BigNumPad *numPad() const;
    // Element i: the count i + 1 is allowed, as the pad shows it.
    const bool *allowedCounts() const { return legalFlags; }
    bool statusWordEditing() const { return swEditing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Loads the editors from a response without writing to it.
    void showResponse(QTreeWidgetItem *item, zor::device::RtResponse *r);
    RtWordChecker wordChecker() const;
    void showWordCount(QTreeWidgetItem *item, const zor::device::RtResponse *r);
    void showLegalTable(const zor::device::RtResponse *r);
    void showWords(QTreeWidgetItem *item, zor::device::RtResponse *r);
    // The shared word editors on a word (number: what wnr_lb says), or on
    // none; clearWgPw: the control-word editor shows 0 too.
    void showWord(const QString &number, const zor::device::wgword &word);
    void showNoWord(bool clearWgPw);
    // Binds the editors' signals to their slots, each once.
    void connectEditors();
    // The current item's response, or null after the "Error" box.
    zor::device::RtResponse *currentResponse();
    // The response of set_rtdes_val and get_rtdes_val; null after a line or
    // box saying why there is none or the selector is unknown.
    zor::device::RtResponse *fieldResponse(int selector, bool writing);
    // After dbca or lcmd_dw changed (on: the box's new state): the count box
    // follows, wa cleared for lcmd_dw; then the count and the enabling rules.
    void followCountLock(bool on, bool clearWa);
    // A response item (not a section, terminal or add item) with a buffer.
    bool hasWordBuffer(QTreeWidgetItem *item) const;
    // Attaches an item's buffer to the hexadecimal editor, words painted red
    // where they fail the data-word checks.
    void attachWords(WordBuffer *buffer, zor::device::RtResponse *r);
    // Resizes the response's data words and the item's buffer to n; added
    // words get the data-word defaults.  True when the number changed.
    bool resizeWords(WordBuffer *buffer, zor::device::RtResponse *r, int n);
    // Copies every buffer word of the item shown that differs from its
    // cod_data into it; marks the configuration modified when one did.
    void syncShownWords();
    // The word the shared word editors act on: the status word while it is
    // edited, else the data word last clicked in the hexadecimal editor.
    RtWordEditor editedWord(zor::device::RtResponse &r);
    // The current response's edited word for an edit in the shared word
    // editors; none while the window fills them or without a response.
    std::optional<RtWordEditor> wordToEdit();
    // Blue when the word passes its checks, red when not.
    void paintWord(const RtWordEditor &word, bool ok);
    void applyLegalEdit(QObject *from);
    void hexEditingFinished();
    void markModified();

    bool showing = false;
    bool syncQueued = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Width the tree needs to show every item's text whole.
    int treeTextWidth() const;
    void addResponseItems(int section, const zor::device::RtResponseTable &table);
    // A response's item of a section, not yet in the tree.
    QTreeWidgetItem *makeResponseItem(int section, std::uint16_t tag);
    // The terminal's responses: the configuration's tables, which the tree
    // shows.
    RtTerminalEditor terminal() const;
    MCTreeWidgetItem *takeReservedItems(int section);
    void putBackReservedItems(int section, MCTreeWidgetItem *holder);
    void renumberResponses(unsigned oldAddress, unsigned newAddress);
    // Sorts a section and gives it a new add item as its last child.
    void sortSection(int section);
    // The table that holds the responses of a section (null: none yet).
    zor::device::RtResponseTable *sectionTable(int section) const;
    // "ОУ n": the window title and the terminal item's text.
    static QString terminalTitle(unsigned address);
    // "rt-tx-sa-code name" of a mode-code response item.
    static QString modeCodeText(std::uint16_t tag);
    void showError(const rt_exception &e);
    void connectBottomPanel();
    void onRunningChanged(bool running);
    void showStrip(const RtStripState::Strip &strip);

    int legalFlagCount = 32;
    Ui_RtWindow *ui = nullptr;
    Ui_TopPanel *topUi = nullptr;
    Ui_BottomPanel *bottomUi = nullptr;
    zor::device::RtConfig *rtConfig = nullptr;
    RtControl *rtControl = nullptr;
    RtEquip *rtEquip = nullptr;
    bool commonMcDis = false;
    bool commonBrcstDis = false;
    QTreeWidgetItem *currentItem = nullptr;
    QTreeWidgetItem *rtItem = nullptr;
    SATreeWidgetItem *rxSection = nullptr;
    QTreeWidgetItem *rxAddItem = nullptr;
    SATreeWidgetItem *txSection = nullptr;
    QTreeWidgetItem *txAddItem = nullptr;
    MCTreeWidgetItem *mc00Section = nullptr;
    QTreeWidgetItem *mc00AddItem = nullptr;
    MCTreeWidgetItem *mc31Section = nullptr;
    QTreeWidgetItem *mc31AddItem = nullptr;
    bool dwCountEdited = false;
    int comboIndex = -1;
    std::uint32_t m_min_pqnr = 0;
    std::uint32_t respTout = 0;
    // One data-word buffer per response item, and the one the hexadecimal
    // editor shows.
    RtWordBuffers he_data;
    QWidget *wcNumPad = nullptr;
    std::uint32_t legalSetValue = 0;
    bool *legalFlags = nullptr;
    bool swEditing = false;
    bool sizedWhenShown = false;
    // The responses have items: the constructor has built the tree.
    bool treeFilled = false;
};

// The terminal equipment's window factory and deleter.
RtWindow *createRtWindow(zor::core::ISDEquip *equip, RtWindow **out);
void destroyRtWindow(RtWindow *window);
zor::core::SDWindow *asSDWindow(RtWindow *window);
