/*
 * Edits a 16-bit word through widgets that each show some of its bits. m_value holds the word:
 * setValue() spreads it over the widgets, and each operator edit replaces its own bits, refreshes
 * the other widgets that show them and then emits valueModified(). The low five bits appear three
 * times, as a count, as a list row and, for bit 4, as a check box, so these must be kept in step.
 */
#include "CmdWordFieldsEdit.h"
#include "qvodesignerdomxml.h"

#include "qvo_form_fit.h"

namespace {
bool isModeSubAddress(int sa)
{
    return sa == 0 || sa == 31;
}
} // namespace

CmdWordFieldsEdit::CmdWordFieldsEdit(ushort value, QWidget *parent) : QWidget(parent, Qt::WindowFlags())
{
    init(value);
}

CmdWordFieldsEdit::CmdWordFieldsEdit(QWidget *parent) : CmdWordFieldsEdit(0, parent) {}

CmdWordFieldsEdit::~CmdWordFieldsEdit() = default;

void CmdWordFieldsEdit::init(ushort value)
{
    setupUi(this);
    setValue(value);
    qvo::gui::fitFixedRowsToContents(this);
    setGeometry(childrenRect());
    setMinimumSize(size());

    // Check boxes report through clicked and combo boxes through activated,
    // so values set by the program never come back as edits.
    connect(rtAddressEdit, &Num5BitEdit::valueEdited, this, &CmdWordFieldsEdit::rtAddressModified);
    connect(subAddressEdit, &Num5BitEdit::valueEdited, this, &CmdWordFieldsEdit::subAddressModified);
    connect(dataCntEdit, &Num5BitEdit::valueEdited, this, &CmdWordFieldsEdit::dataCntModified);
    connect(modeCmdChBox, &QCheckBox::clicked, this, &CmdWordFieldsEdit::modeCmdChBox_clicked);
    connect(modeCmdWithDataChBox, &QCheckBox::clicked, this, &CmdWordFieldsEdit::modeCmdWithDataChBox_clicked);
    connect(trCmBox, QOverload<int>::of(&QComboBox::activated), this, &CmdWordFieldsEdit::trCmBox_activated);
    connect(modeCmdCmBox, QOverload<int>::of(&QComboBox::activated), this, &CmdWordFieldsEdit::modeCmdCmBox_activated);
}

// Subaddresses 0 and 31 turn the low five bits from a count into a mode code, so either the count
// editor or the two mode code widgets are enabled.
void CmdWordFieldsEdit::showModeCmdState(int subAddress)
{
    const bool mode = isModeSubAddress(subAddress);
    modeCmdChBox->setChecked(mode);
    dataCntEdit->setEnabled(!mode);
    modeCmdWithDataChBox->setEnabled(mode);
    modeCmdCmBox->setEnabled(mode);
}

// A count of 32 is stored as 0 in five bits. The list row is the code itself, so the order of the
// rows matters: 17 selects row 17 and, having bit 4 set, checks the box.
void CmdWordFieldsEdit::showCountAndCode(int n)
{
    dataCntEdit->setValue(n == 0 ? 32 : n);
    modeCmdWithDataChBox->setChecked((n >> 4) & 1);
    modeCmdCmBox->setCurrentIndex(n);
}

// For example, 0x0C25 splits into address 1, bit 10 set, subaddress 1 and count 5. valueModified()
// is not emitted here.
void CmdWordFieldsEdit::setValue(ushort value_)
{
    m_value = value_;
    rtAddressEdit->setValue((value_ >> 11) & 31);
    trCmBox->setCurrentIndex((value_ >> 10) & 1);
    const int sa = (value_ >> 5) & 31;
    subAddressEdit->setValue(sa);
    showModeCmdState(sa);
    showCountAndCode(value_ & 31);
}

// Keeps the low 11 bits and puts the number above them: 3 becomes 0x1800.
void CmdWordFieldsEdit::rtAddressModified(int num)
{
    m_value = ushort((m_value & 0x07FF) | ((num << 11) & 0xFFFF));
    emit valueModified(m_value);
}

void CmdWordFieldsEdit::trCmBox_activated(int index)
{
    m_value = ushort((m_value & 0xFBFF) | ((index & 1) << 10));
    emit valueModified(m_value);
}

void CmdWordFieldsEdit::subAddressModified(int num)
{
    m_value = ushort((m_value & 0xFC1F) | ((num & 31) << 5));
    showModeCmdState(num);
    emit valueModified(m_value);
}

void CmdWordFieldsEdit::modeCmdChBox_clicked(bool checked)
{
    // The box has no bit of its own, so a click changes the subaddress: to 31 when checked, to 1
    // when unchecked. The earlier subaddress is not remembered. If the subaddress already agrees
    // with the box, nothing is emitted.
    const int sa = (m_value >> 5) & 31;
    if (checked && !isModeSubAddress(sa)) {
        m_value = ushort(m_value | 0x03E0);
        subAddressEdit->setValue(31);
        showModeCmdState(31);
    } else if (!checked && isModeSubAddress(sa)) {
        m_value = ushort((m_value & 0xFC1F) | 0x0020);
        subAddressEdit->setValue(1);
        showModeCmdState(1);
    } else {
        return;
    }
    emit valueModified(m_value);
}

void CmdWordFieldsEdit::dataCntModified(int num)
{
    // 32 becomes 0 here, the reverse of what showCountAndCode() displays.
    const int n = num & 31;
    m_value = ushort((m_value & 0xFFE0) | n);
    modeCmdWithDataChBox->setChecked((n >> 4) & 1);
    modeCmdCmBox->setCurrentIndex(n);
    emit valueModified(m_value);
}

// Only bit 4 changes, so code 2 becomes 18 and back. The count editor is updated even while
// disabled, so it is right when enabled again.
void CmdWordFieldsEdit::modeCmdWithDataChBox_clicked(bool checked)
{
    if (checked)
        m_value = ushort(m_value | 0x0010);
    else
        m_value = ushort(m_value & ~0x0010);
    const int n = m_value & 31;
    dataCntEdit->setValue(n == 0 ? 32 : n);
    modeCmdCmBox->setCurrentIndex(n);
    emit valueModified(m_value);
}

void CmdWordFieldsEdit::modeCmdCmBox_activated(int index)
{
    const int n = index & 31;
    m_value = ushort((m_value & 0xFFE0) | n);
    dataCntEdit->setValue(n == 0 ? 32 : n);
    modeCmdWithDataChBox->setChecked((n >> 4) & 1);
    emit valueModified(m_value);
}

const char *designerDomXml(DesignerTag<CmdWordFieldsEdit>)
{
    return QVO_DESIGNER_DOM_XML("CmdWordFieldsEdit", "cmdWordEdit", 211, 182, "command word fields editor",
                                "Widget to edit command word fields");
}

const char *designerIncludeFile(DesignerTag<CmdWordFieldsEdit>)
{
    return "CmdWordFieldsEdit.h";
}
