#pragma once

#include "rt_section.h"

#include <QDialog>
#include <QList>

#include <cstdint>

class QTreeWidgetItem;
class RtWindow;

namespace Ui {
class DlgNewNavItem;
}

// Asks what a new response of the terminal answers: a receive or transmit
// subaddress, or a mode command on subaddress 0, 31 or both; refuses one the
// chosen section already holds, and packs the answer into a Status word.
class DlgNewNavItem : public QDialog
{
    Q_OBJECT
public:
    enum Type : unsigned { SEND = 0, RECV = 1, MC00 = 2, MC31 = 3, MC00N31 = 4 };

    // Bits 0-2 type, 3-7 subaddress, 8 tx (the terminal transmits), 9-13 mode
    // code, 14-31 reserved (1: the code was typed by number).
    struct Status
    {
        std::uint32_t word = 0;

        unsigned type() const { return word & 7u; }
        unsigned sa() const { return (word >> 3) & 31u; }
        unsigned tx() const { return (word >> 8) & 1u; }
        unsigned code() const { return (word >> 9) & 31u; }
        unsigned reserved() const { return word >> 14; }
        void setType(unsigned v) { word = (word & ~7u) | (v & 7u); }
        void setSa(unsigned v) { word = (word & ~(31u << 3)) | ((v & 31u) << 3); }
        void setTx(unsigned v) { word = (word & ~(1u << 8)) | ((v & 1u) << 8); }
        void setCode(unsigned v) { word = (word & ~(31u << 9)) | ((v & 31u) << 9); }
        void setReserved(unsigned v) { word = (word & 0x3FFFu) | (v << 14); }
    };

    explicit DlgNewNavItem(RtWindow *parent);
    ~DlgNewNavItem() override;

    // Stores the section the new response goes to and switches on its button.
    void selectSection(QTreeWidgetItem *item);
    Status status() const { return itemStatus; }
    QTreeWidgetItem *sectionItem() const { return section; }

    // The name of the mode command of a command word or entry tag: the
    // table's Russian name when the code is defined for the word's direction,
    // else "Резерв".
    static QString modeCodeName(std::uint16_t word);

    Ui::DlgNewNavItem *form() const { return ui; }

public slots:
    void RBactivated(bool on);
    void gostIndexChanged(int index);
    void okBtnClicked();

private:
    // The window's item of a section (null without a window).
    QTreeWidgetItem *windowSection(RtSection s) const;
    // The mode code the combo box shows.
    unsigned comboCode() const;
    // With "Резерв" off the combo gives the code, and the code its direction.
    void txFromCombo();

    Ui::DlgNewNavItem *ui;
    RtWindow *rtWindow;
    QList<QWidget *> mcWidgets;
    QTreeWidgetItem *section = nullptr;
    Status itemStatus;
};
