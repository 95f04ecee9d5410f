#include "HexWordEdit.h"
#include "qvodesignerdomxml.h"

namespace {

const QString &hexDigits()
{
    static const QString digits = QStringLiteral("0123456789aAbBcCdDeEfF");
    return digits;
}

unsigned checkedHexBits(unsigned bits)
{
    Q_ASSERT_X((bits % 4) == 0, "HexWordEdit", "(bits % 4) == 0");
    Q_ASSERT_X(bits >= 4 && bits <= 32, "HexWordEdit", "bits must lie in 4..32");
    return qBound(4u, bits - bits % 4, 32u);
}

} // namespace

HexWordEdit::HexWordEdit(QWidget *parent) : IntEdit(0, 0, 0, false, false, parent)
{
    setup(16, 0);
}

HexWordEdit::HexWordEdit(unsigned value, QWidget *parent) : IntEdit(0, 0, 0, false, false, parent)
{
    setup(16, value);
}

HexWordEdit::HexWordEdit(unsigned bits, unsigned value, QWidget *parent) : IntEdit(0, 0, 0, false, false, parent)
{
    setup(bits, value);
}

HexWordEdit::~HexWordEdit() = default;

void HexWordEdit::setup(unsigned bits, unsigned value)
{
    bits = checkedHexBits(bits);
    digits_ = hexDigits();
    digitsNum_ = static_cast<int>(bits / 4);
    maxValue_ = mask_from_bits_num(bits);
    value_ = qlonglong(value) & maxValue_;
    init();
}

void HexWordEdit::textReset()
{
    const qlonglong mask = mask_from_bits_num(static_cast<unsigned>(4 * digitsNum_));
    value_ &= mask;
    const QString txt = QString::number(value_, 16).rightJustified(digitsNum_, QLatin1Char('0'));
    Q_ASSERT_X(txt.length() == digitsNum_, "HexWordEdit::textReset", "txt.length() == digitsNum_");
    setText(txt);
}

void HexWordEdit::textFlush()
{
    bool ok = false;
    const qlonglong n = text().toLongLong(&ok, 16);
    value_ = ok ? n : 0;
}

void HexWordEdit::rangeFlush()
{
    minValue_ = 0;
    maxValue_ = mask_from_bits_num(static_cast<unsigned>(4 * digitsNum_));
}

void HexWordEdit::formatReset()
{
    setMaxLength(digitsNum_);
    setInputMask(QString(digitsNum_, QLatin1Char('H')));
    sizeHintAdjust();
    updateGeometry();
}

const char *designerDomXml(DesignerTag<HexWordEdit>)
{
    return QVO_DESIGNER_DOM_XML("HexWordEdit", "hexWordEdit", 72, 16, "Шестнадцатиричный редактор",
                                "Widget to edit hex word");
}

const char *designerIncludeFile(DesignerTag<HexWordEdit>)
{
    return "HexWordEdit.h";
}
