/*
 * Shows a word as a fixed row of binary digits and reads it back in base 2. digitsNum_ is the
 * word's width, and mask, range and padding all follow from it. The constructors go through
 * setup(), which fills the fields before init() writes the first text.
 */
#include "BinWordEdit.h"
#include "qvodesignerdomxml.h"

#include <QtDebug>

namespace {

const QString &binDigits()
{
    static const QString digits = QStringLiteral("01");
    return digits;
}

// A width out of range stops a debug build; otherwise it is clamped, 0 to 1 and 40 to 32.
unsigned checkedBinBits(unsigned bits)
{
    Q_ASSERT_X(bits >= 1 && bits <= 32, "BinWordEdit", "bits must lie in 1..32");
    return qBound(1u, bits, 32u);
}

} // namespace

BinWordEdit::BinWordEdit(QWidget *parent) : IntEdit(0, 0, 0, false, false, parent)
{
    setup(16, 0);
}

BinWordEdit::BinWordEdit(unsigned value, QWidget *parent) : IntEdit(0, 0, 0, false, false, parent)
{
    setup(16, value);
}

BinWordEdit::BinWordEdit(unsigned bits, unsigned value, QWidget *parent) : IntEdit(0, 0, 0, false, false, parent)
{
    setup(bits, value);
}

BinWordEdit::~BinWordEdit() = default;

void BinWordEdit::setup(unsigned bits, unsigned value)
{
    bits = checkedBinBits(bits);
    digits_ = binDigits();
    digitsNum_ = static_cast<int>(bits);
    maxValue_ = mask_from_bits_num(bits);
    value_ = qlonglong(value) & maxValue_;
    init();
}

void BinWordEdit::setBitsNumber(unsigned bits)
{
    // The new mask cuts the old text to its leading digits and that text would
    // be read back as the value; the value is the low bits of the old one.
    const qlonglong keep = value_;
    // Going from 16 to 8 bits with 0x01A5, the cut text 00000001 would be read as 1; the kept
    // value gives 0xA5.
    digitsNum_ = static_cast<int>(checkedBinBits(bits));
    // An undefined text must not get the mask; setValueUndefined(false) applies the format later.
    if (!valueUndefined_)
        formatReset();
    rangeFlush();
    value_ = keep & maxValue_;
    if (!valueUndefined_)
        editReset();
    sizeHintAdjust();
    updateGeometry();
}

void BinWordEdit::textReset()
{
    const qlonglong mask = mask_from_bits_num(static_cast<unsigned>(digitsNum_));
    value_ &= mask;
    // Zeros fill every place of the mask: 5 in 8 bits becomes 00000101.
    setText(QString::number(value_, 2).rightJustified(digitsNum_, QLatin1Char('0')));
}

void BinWordEdit::textFlush()
{
    qDebug().noquote().nospace() << "BinWordEdit::textFlush"
                                 << ": text " << '`' << text() << '\'';
    bool ok = false;
    // The 64-bit type keeps a full 32-bit word positive. An empty text fails to convert and gives
    // 0.
    const qlonglong n = text().toLongLong(&ok, 2);
    value_ = ok ? n : 0;
}

void BinWordEdit::rangeFlush()
{
    minValue_ = 0;
    maxValue_ = mask_from_bits_num(static_cast<unsigned>(digitsNum_));
}

void BinWordEdit::formatReset()
{
    setMaxLength(digitsNum_);
    setInputMask(QString(digitsNum_, QLatin1Char('B')));
    sizeHintAdjust();
    updateGeometry();
}

const char *designerDomXml(DesignerTag<BinWordEdit>)
{
    return QVO_DESIGNER_DOM_XML("BinWordEdit", "hexWordEdit", 72, 16, "binary word editor",
                                "Widget to edit binary word");
}

const char *designerIncludeFile(DesignerTag<BinWordEdit>)
{
    return "BinWordEdit.h";
}
