#pragma once

#include "qvodesignertag.h"
#include "qvowidgets_global.h"

#include <QButtonGroup>
#include <QFrame>
#include <QPushButton>

// A flat, checkable button showing its number with two digits.  Its check
// strategy decides whether one click or two clicks uncheck it.
class QVOWIDGETS_EXPORT SelNumBtn : public QPushButton
{
    Q_OBJECT
public:
    enum CheckedStrategy { enSetCheckedTwoClicks = 0, enSetCheckedOneClick = 1 };
    Q_ENUM(CheckedStrategy)

    explicit SelNumBtn(QWidget *parent = nullptr, int val = -1, CheckedStrategy strategy = enSetCheckedOneClick);

    int val() const { return m_val; }
    CheckedStrategy checkedStrategy() const { return m_strategy; }
    void setCheckedStrategy(CheckedStrategy strategy) { m_strategy = strategy; }
    // Forgets a first click of the two-click strategy; the check state stays.
    void unSelect() { m_clickCount = 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void nextCheckState() override;

private:
    int m_val;
    int m_clickCount = 0;
    CheckedStrategy m_strategy;
};

// 32 numbered toggle buttons 00..31 in eight rows of four; its state is read
// and written as 32 flags.
class QVOWIDGETS_EXPORT SelNumTable : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(SelNumBtn::CheckedStrategy checkedStrategy READ checkedStrategy WRITE setCheckedStrategy)
public:
    static constexpr int Count = 32;

    explicit SelNumTable(QWidget *parent = nullptr);

    int size() const { return Count; }
    void setState(const bool state[Count]);
    void getState(bool state[Count]) const;
    void choose(int number);
    SelNumBtn::CheckedStrategy checkedStrategy() const;
    void setCheckedStrategy(SelNumBtn::CheckedStrategy strategy);
    void setBackgroundBtnColor(int number, const QColor &color);
    SelNumBtn *button(int number) const;

signals:
    void selected(int id);
    void clicked(int id, bool checked);

private slots:
    void clicked(bool checked);

private:
    QButtonGroup m_group;
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<SelNumTable>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<SelNumTable>);
