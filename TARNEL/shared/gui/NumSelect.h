#pragma once

#include "qvodesignertag.h"
#include "qvowidgets_global.h"

#include <QLabel>
#include <QWidget>

class NumSelectAbstractPanel;

// One number of a selection panel: a framed label that highlights itself
// when it becomes the panel's current number.
class QVOWIDGETS_EXPORT NumSelectItem : public QLabel
{
    Q_OBJECT
public:
    NumSelectItem(int value, NumSelectAbstractPanel *parent);

    int value() const { return m_value; }
    void makeCurrent();

protected:
    NumSelectAbstractPanel *getParent() const;

    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

public:
    QSize minimumSizeHint() const override;

private:
    int m_value;
};

// Base of the panels: turns presses, drags and releases over its labels and
// the loss of focus into selection signals.
class QVOWIDGETS_EXPORT NumSelectAbstractPanel : public QWidget
{
    Q_OBJECT
public:
    explicit NumSelectAbstractPanel(int value, QWidget *parent = nullptr);

    virtual NumSelectItem *itemChildAt(const QPoint &pos) const;
    NumSelectItem *currentItem() const { return m_current; }

signals:
    void valueSelected(int);
    void selectingFinished();
    void selectingCanceled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    int m_value;
    NumSelectItem *m_current = nullptr;

private:
    void pickItemAt(const QPoint &pos);

    friend class NumSelectItem;
};

// The numbers 0..63 in rows of four; only the range min..max is shown, and the
// value stays inside it (clamped, or wrapped round when wrapping is on).
class QVOWIDGETS_EXPORT Num5BitSelectPanel : public NumSelectAbstractPanel
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool wrapping READ wrapping WRITE setWrapping)
public:
    static constexpr int ItemCount = 64;

    Num5BitSelectPanel(int value, int minValue, int maxValue, QWidget *parent = nullptr);
    explicit Num5BitSelectPanel(QWidget *parent = nullptr);
    // A panel whose number labels are made only when it is first shown or
    // one of them is asked for: until then it keeps the value, the range and
    // which labels are shown and current.  An editor that holds the panel
    // only for its value and range (Num5BitEdit) saves the 64 labels.
    struct DeferItems
    {};
    Num5BitSelectPanel(int value, int minValue, int maxValue, QWidget *parent, DeferItems);

    int value() const { return m_value; }
    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    bool wrapping() const { return m_wrapping; }
    NumSelectItem *item(int number) const;

public slots:
    void setValue(int value_);
    void setMinValue(int minValue_);
    void setMaxValue(int maxValue_);
    void setWrapping(bool wrapping_);
    void setRange(int minValue_, int maxValue_, bool need_sync = true);

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void init();
    void sync();
    void makeItems();
    void showItem(int number, bool shown);
    void makeItemCurrent(int number);

    int m_min;
    int m_max;
    NumSelectItem *m_items[ItemCount] = {};
    bool m_wrapping = false;
    // While the labels are not made: whether each is shown, and which one
    // is current (-1: none).
    bool m_itemsMade = false;
    bool m_itemShown[ItemCount] = {};
    int m_currentNumber = -1;
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<Num5BitSelectPanel>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<Num5BitSelectPanel>);
