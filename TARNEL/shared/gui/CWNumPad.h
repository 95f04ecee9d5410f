#pragma once

#include <QFrame>

class QEventLoop;
class QSignalMapper;
class QToolButton;

namespace qvo {
namespace gui {

// Pop-up pad of number buttons: one click picks a number.  Used by the 5-bit
// number editor; internal to the library.
class CWNumPad : public QFrame
{
    Q_OBJECT
public:
    // Flags: 1 starts the numbers at 1; the bits of mask 14 choose the page
    // (see the constructor).  Combine them with OR.
    typedef int DisplayMode;

    static constexpr int MaxButtons = 34;

    // Shows a pad at the global position and waits for it in a nested event
    // loop.  Returns the picked number, -2 for "Другие", -1 for a cancel.
    static int ask_number(const QPoint &position, DisplayMode mode, int current);
    static int ask_number_in_range(const QPoint &position, int min, int max, int current);
    static DisplayMode modeForRange(int min, int max);

    CWNumPad(QWidget *parent, DisplayMode mode, int initial_value);
    ~CWNumPad() override;

public slots:
    void accept_clicked(int n);
    void other_clicked();
    void reject();
    void accept();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void createButtons();
    QToolButton *addButton(const QString &text);

    QSignalMapper *mapper = nullptr;
    QToolButton *buttons[MaxButtons] = {};
    int buttonCount = 0;
    int m_number = -1;
    int low = 0;
    int high = 31;
    bool hasOthers = false;
    QEventLoop *loop = nullptr;
    bool accepted = false;
};

} // namespace gui
} // namespace qvo
