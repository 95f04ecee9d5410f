#pragma once

#include <QPushButton>
#include <QWidget>

#include <bitset>

class QAbstractButton;
class QButtonGroup;

// One numbered button of the allowed-count pad: checkable, flat, square,
// drawn with the picture of its state ("none", enabled, half enabled,
// disabled) and its busy mark.
class miniButton : public QPushButton
{
    Q_OBJECT
public:
    // state: 0 none, 1 enabled, 2 half enabled, 3 disabled; busy 0 or 1.
    miniButton(int number, int size, int state, int busy, QWidget *parent = nullptr);

    int state() const { return state_; }
    int busy() const { return busy_; }
    int number() const { return number_; }

signals:
    // The button got the focus by Tab or Backtab while it is busy.
    void gotFocus();

public slots:
    // On: the enabled picture, off: the disabled one.
    void setSEnabled(bool on);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLook();

    int number_ = 0;
    int state_ = 0;
    int busy_ = 0;
};

// The pop-up pad of the data-word counts a response accepts: count toggle
// buttons numbered from 1, "Применить" and "Отмена".  It shows the flags it
// is given (bit i: count i + 1 allowed) and hands the edited ones over on
// Apply only.
class BigNumPad : public QWidget
{
    Q_OBJECT
public:
    // button: the button the pad belongs to (its owner places the pad).
    BigNumPad(QAbstractButton *button, int count, int columns, QWidget *parent = nullptr);

    QAbstractButton *ownerButton() const { return button_; }
    QButtonGroup *buttons() const { return group_; }
    QPushButton *applyButton() const { return apply_; }
    QPushButton *cancelButton() const { return cancel_; }

signals:
    void flagsChanged(const std::bitset<32> &allowed);
    void needMoveWCNumPad();

public slots:
    void apply();
    void cancel();
    // Presses button i exactly when flags[i] is set and shows the pad.
    void restore(const std::bitset<32> &flags);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAbstractButton *button_ = nullptr;
    int count_ = 0;
    // Apply hands flags over only after a restore.
    bool restored_ = false;
    QButtonGroup *group_ = nullptr;
    QPushButton *apply_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
