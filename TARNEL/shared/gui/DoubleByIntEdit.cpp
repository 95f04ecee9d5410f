#include "DoubleByIntEdit.h"

#include <QLocale>
#include <QtDebug>

#include <cmath>

DoubleByIntEdit::DoubleByIntEdit(QWidget *parent)
    : IntEdit(0, 0, 99, false, false, parent)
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
    if (ok)
        value_ = static_cast<qlonglong>(std::floor(x / factor_ + 0.5));
}

void DoubleByIntEdit::rangeFlush()
{
    // A negative factor turns the range round; the validator needs it in order.
    const double a = double(minValue_) * factor_;
    const double b = double(maxValue_) * factor_;
    setDoubletFormat(qMin(a, b), qMax(a, b));
    sizeHintAdjust();
    updateGeometry();
}

void DoubleByIntEdit::formatReset()
{
    rangeFlush();
}

const char *designerDomXml(DesignerTag<DoubleByIntEdit>)
{
    return "<widget class=\"DoubleByIntEdit\" name=\"doubleByIntEdit\">\n"
           " <property name=\"geometry\">\n"
           "  <rect>\n"
           "   <x>0</x>\n"
           "   <y>0</y>\n"
           "   <width>72</width>\n"
           "   <height>16</height>\n"
           "  </rect>\n"
           " </property>\n"
           " <property name=\"toolTip\" >\n"
           "  <string>hex word editor</string>\n"
           " </property>\n"
           " <property name=\"whatsThis\" >\n"
           "  <string>Widget to edit hex word</string>\n"
           " </property>\n"
           "</widget>\n";
}

const char *designerIncludeFile(DesignerTag<DoubleByIntEdit>)
{
    return "DoubleByIntEdit.h";
}
