#pragma once

#include "qvodesignertag.h"
#include "qvowidgets_global.h"

#include <QWidget>

class BinWordEdit;
class HexWordEdit;
class QGridLayout;
class QToolButton;

// One unsigned word of 4 to 32 bits edited either in hexadecimal or in binary:
// a HexWordEdit and a BinWordEdit of the same width share one place, the
// buttons "16" and "2" switch between them, and both always hold the same value.
class QVOWIDGETS_EXPORT MultiBaseIntEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(WeightEnum weight READ weight WRITE setWeight)

public:
    enum WeightEnum { B4 = 4, B8 = 8, B12 = 12, B16 = 16, B20 = 20, B24 = 24, B28 = 28, B32 = 32 };
    Q_ENUM(WeightEnum)

    explicit MultiBaseIntEdit(QWidget *parent = nullptr, WeightEnum weight = B32);
    ~MultiBaseIntEdit() override;

    WeightEnum weight() const;
    void setWeight(WeightEnum weight);
    // Rounds toward zero to a multiple of 4; the result must lie in 4..32.
    void setWeight(int weight);

    qlonglong value() const;
    void setValue(qlonglong value);

signals:
    void valueEdited(qlonglong n);

private slots:
    void onValueEdited(qlonglong n);

private:
    void create(int weight);

    HexWordEdit *m_hexEdit = nullptr;
    BinWordEdit *m_binEdit = nullptr;
    QGridLayout *m_layout = nullptr;
    QToolButton *m_hexButton = nullptr;
    QToolButton *m_binButton = nullptr;
    int m_weight = B32;
};

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<MultiBaseIntEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<MultiBaseIntEdit>);
