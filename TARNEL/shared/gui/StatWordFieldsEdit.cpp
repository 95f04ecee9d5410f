/*
 * Splits a 16-bit word into a 5-bit address and eleven check boxes, and packs user edits back into
 * it. m_value holds the whole word: setValue spreads it over the controls, while the edit slots
 * change just their own bits and emit valueModified with the result.
 */
#include "StatWordFieldsEdit.h"
#include "qvodesignerdomxml.h"

#include "qvo_form_fit.h"

StatWordFieldsEdit::StatWordFieldsEdit(ushort value, QWidget *parent) : QWidget(parent, Qt::WindowFlags())
{
    init(value);
}

StatWordFieldsEdit::StatWordFieldsEdit(QWidget *parent) : StatWordFieldsEdit(0, parent) {}

StatWordFieldsEdit::~StatWordFieldsEdit() = default;

// The array position is the bit number, so its order must match the numbers the click slots pass
// to setBit: terminalChBox is 0, errorChBox is 10.
QCheckBox *StatWordFieldsEdit::boxOfBit(int bit) const
{
    QCheckBox *const boxes[11] = {terminalChBox,  dynBCAcceptChBox, subsysChBox,  busyChBox,
                                  broadcastChBox, reserv3ChBox,     reserv2ChBox, reserv1ChBox,
                                  srvReqChBox,    instrChBox,       errorChBox};
    return (bit >= 0 && bit < 11) ? boxes[bit] : nullptr;
}

void StatWordFieldsEdit::init(ushort value)
{
    // setupUi creates the controls, so it must run before setValue and the connections use them.
    setupUi(this);
    setValue(value);
    qvo::gui::fitFixedRowsToContents(this);
    // The widget shrinks to its children first, as the next line takes that size for the minimum.
    setGeometry(childrenRect());
    setMinimumSize(size());

    connect(rtAddressEdit, &Num5BitEdit::valueEdited, this, &StatWordFieldsEdit::rtAddressModified);
    // clicked is used because setChecked does not emit it; loading a word into the boxes therefore
    // does not report them as edits.
    connect(errorChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::errorChBox_clicked);
    connect(instrChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::instrChBox_clicked);
    connect(srvReqChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::srvReqChBox_clicked);
    connect(reserv1ChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::reserv1ChBox_clicked);
    connect(reserv2ChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::reserv2ChBox_clicked);
    connect(reserv3ChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::reserv3ChBox_clicked);
    connect(broadcastChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::broadcastChBox_clicked);
    connect(busyChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::busyChBox_clicked);
    connect(subsysChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::subsysChBox_clicked);
    connect(dynBCAcceptChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::dynBCAcceptChBox_clicked);
    connect(terminalChBox, &QCheckBox::clicked, this, &StatWordFieldsEdit::terminalChBox_clicked);
}

// The address sits in bits 11 to 15 and the flags in bits 0 to 10. For 0x2C01 the address is 5,
// and the boxes of bits 10 and 0 are checked.
void StatWordFieldsEdit::setValue(ushort value_)
{
    m_value = value_;
    rtAddressEdit->setValue((value_ >> 11) & 31);
    for (int bit = 0; bit < 11; ++bit)
        boxOfBit(bit)->setChecked((value_ >> bit) & 1);
}

// Changes one bit and keeps the rest: bit 3 switched on in 0x2800 gives 0x2808. The box already
// shows the new state, so no control is updated.
void StatWordFieldsEdit::setBit(int bit, bool on)
{
    if (on)
        m_value = ushort(m_value | (1u << bit));
    else
        m_value = ushort(m_value & ~(1u << bit));
    emit valueModified(m_value);
}

void StatWordFieldsEdit::rtAddressModified(int num)
{
    // Keeps the eleven flag bits and replaces the address: 0x2C01 with num 3 becomes 0x0401 |
    // 0x1800 = 0x1C01. The 0xFFFF mask drops bits shifted beyond the word.
    m_value = ushort((m_value & 0x07FF) | ((num << 11) & 0xFFFF));
    emit valueModified(m_value);
}

void StatWordFieldsEdit::errorChBox_clicked(bool checked_)
{
    setBit(10, checked_);
}
void StatWordFieldsEdit::instrChBox_clicked(bool checked_)
{
    setBit(9, checked_);
}
void StatWordFieldsEdit::srvReqChBox_clicked(bool checked_)
{
    setBit(8, checked_);
}
void StatWordFieldsEdit::reserv1ChBox_clicked(bool checked_)
{
    setBit(7, checked_);
}
void StatWordFieldsEdit::reserv2ChBox_clicked(bool checked_)
{
    setBit(6, checked_);
}
void StatWordFieldsEdit::reserv3ChBox_clicked(bool checked_)
{
    setBit(5, checked_);
}
void StatWordFieldsEdit::broadcastChBox_clicked(bool checked_)
{
    setBit(4, checked_);
}
void StatWordFieldsEdit::busyChBox_clicked(bool checked_)
{
    setBit(3, checked_);
}
void StatWordFieldsEdit::subsysChBox_clicked(bool checked_)
{
    setBit(2, checked_);
}
void StatWordFieldsEdit::dynBCAcceptChBox_clicked(bool checked_)
{
    setBit(1, checked_);
}
void StatWordFieldsEdit::terminalChBox_clicked(bool checked_)
{
    setBit(0, checked_);
}

const char *designerDomXml(DesignerTag<StatWordFieldsEdit>)
{
    return QVO_DESIGNER_DOM_XML("StatWordFieldsEdit", "statWordEdit", 208, 217, "status word fields editor",
                                "Widget to edit status word fields");
}

const char *designerIncludeFile(DesignerTag<StatWordFieldsEdit>)
{
    return "StatWordFieldsEdit.h";
}
