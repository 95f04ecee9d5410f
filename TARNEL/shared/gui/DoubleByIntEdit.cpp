#include "DoubleByIntEdit.h"
#include "qvodesignerdomxml.h"

#include <QLocale>
#include <QtDebug>

#include <cmath>

DoubleByIntEdit::DoubleByIntEdit(QWidget *parent) : IntEdit(0, 0, 99, false, false, parent)
{
    decimals_ = 2;
    init();
}

DoubleByIntEdit::~DoubleByIntEdit() = default;

double DoubleByIntEdit::factor() const
{
    return factor_;
}

void DoubleByIntEdit::setFactor(double f)
{
    // A factor of (nearly) zero would map every value to one text and make
    // reading back divide by zero: keep a usable scale instead.
    if (std::fabs(f) < 1e-10) {
        qWarning() << "DoubleByIntEdit::setFactor: factor" << f << "is too close to zero, 1.0 is used";
        f = 1.0;
    }
    factor_ = f;
    rangeFlush();
    textReset();
}

int DoubleByIntEdit::floatingDecimals() const
{
    return decimals_;
}

void DoubleByIntEdit::setFloatingDecimals(int k)
{
    decimals_ = qMax(k, 0);
    rangeFlush();
    textReset();
}

void DoubleByIntEdit::textReset()
{
    setText(QLocale().toString(double(value_) * factor_, 'f', decimals_));
}

void DoubleByIntEdit::textFlush()
{
    bool ok = false;
    const double x = QLocale().toDouble(text(), &ok);
    if (ok) {
        // A range end shown rounded to the decimals reads back one step
        // beyond the range; it stands for that end.
        const qlonglong n = static_cast<qlonglong>(std::floor(x / factor_ + 0.5));
        value_ = qBound(minValue_, n, maxValue_);
    }
}

namespace {

// The number as the editor shows it: rounded to the decimals.
double shown(double x, int decimals)
{
    const QLocale loc;
    return loc.toDouble(loc.toString(x, 'f', decimals));
}

} // namespace

void DoubleByIntEdit::rangeFlush()
{
    // A negative factor turns the range round; the validator needs it in order.
    const double a = double(minValue_) * factor_;
    const double b = double(maxValue_) * factor_;
    const double bottom = qMin(a, b);
    const double top = qMax(a, b);
    // The ends are shown rounded to the decimals and may round outward (24.75
    // shown as 25); the validator must take the shown text of every value in
    // the range, or the text would stay behind while the value moves on.
    setDoubletFormat(qMin(bottom, shown(bottom, decimals_)), qMax(top, shown(top, decimals_)));
    sizeHintAdjust();
    updateGeometry();
}

void DoubleByIntEdit::formatReset()
{
    rangeFlush();
}

const char *designerDomXml(DesignerTag<DoubleByIntEdit>)
{
    return QVO_DESIGNER_DOM_XML("DoubleByIntEdit", "doubleByIntEdit", 72, 16, "hex word editor",
                                "Widget to edit hex word");
}

const char *designerIncludeFile(DesignerTag<DoubleByIntEdit>)
{
    return "DoubleByIntEdit.h";
}
