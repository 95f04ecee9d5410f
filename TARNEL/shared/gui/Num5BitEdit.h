#pragma once

#include "qvodesignertag.h"
#include "qvowidgets_global.h"

#include <QWidget>

class QIntValidator;
class QLineEdit;
class QToolButton;
class Num5BitSelectPanel;

// Two-digit editor for small numbers (addresses, subaddresses, counts) with a
// down-arrow that opens a pad of number buttons.  Value, range and wrapping
// are kept by a hidden selection panel.
class QVOWIDGETS_EXPORT Num5BitEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool wrapping READ wrapping WRITE setWrapping)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
public:
    Num5BitEdit(int value, int minValue, int maxValue, QWidget *parent = nullptr);
    explicit Num5BitEdit(QWidget *parent = nullptr);
    ~Num5BitEdit() override;

    int value() const { return currentValue; }
    int minValue() const;
    int maxValue() const;
    bool wrapping() const;
    bool editable() const { return isEditable; }

    // The text field and the arrow at the sizes they were built with; a
    // smaller minimum set from outside cannot squeeze them.
    QSize sizeHint() const override;

public slots:
    void setValue(int num);
    void setRange(int minValue, int maxValue, bool need_sync = true);
    void setMinValue(int minValue);
    void setMaxValue(int maxValue);
    void setWrapping(bool wrapping);
    void setEditable(bool editable);

signals:
    void valueEdited(int n);
    void editingFinished();
    void highlighted(int);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void numSelected(int num);
    void numSelectingFinished();
    void numSelectingCanceled();
    void numSelectPopup();
    void numEdited(QString str);
    void numEditingFinished();

private:
    void syncFromPanel();
    static bool isPadKey(const QKeyEvent *event);

    int currentValue = 0;
    QIntValidator *numValidator = nullptr;
    QLineEdit *numEdit = nullptr;
    QToolButton *popupButton = nullptr;
    Num5BitSelectPanel *selectPanel = nullptr;
    bool isEditable = true;
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<Num5BitEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<Num5BitEdit>);
