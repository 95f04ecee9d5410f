#pragma once

#include "qvowidgets_global.h"

#include <QLineEdit>
#include <QString>

// Base of the single-line number editors.  Keeps a number behind the text and
// follows one editing rule: an edit by the operator stays only when the whole
// new text is acceptable for the current format; otherwise text and cursor
// snap back at once to the last accepted state.  The number itself belongs to
// the subclasses, reached through the six virtual slots below.
class QVOWIDGETS_EXPORT AbstractNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool valueUndefined READ valueUndefined WRITE setValueUndefined)
    Q_PROPERTY(QString undefValueText READ undefValueText WRITE setUndefValueText)

public:
    // Space added on each side of the measured text by the size hints.
    static const int horizontalMargin = 5;
    static const int verticalMargin = 2;

    explicit AbstractNumEdit(QWidget *parent = nullptr);
    ~AbstractNumEdit() override;

    int digitsAmount() const;

    void setIntFormat(qlonglong min, qlonglong max);
    void setDoubletFormat(double bottom, double top);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool valueUndefined() const;
    QString undefValueText() const;

public slots:
    void setValueUndefined(bool valueUndef);
    void setUndefValueText(const QString &str);

signals:
    void firstDigitPassed();
    void lastDigitPassed();
    void getFocus();
    void looseFocus();

protected:
    // Called once by the most-derived constructor after its own members are set.
    void init();

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

protected slots:
    void editReset();

    virtual void textReset() = 0;   // write the text from the value
    virtual void textFlush() = 0;   // read the value from the text
    virtual void signalEdit() = 0;  // tell listeners the operator changed the value
    virtual void rangeFlush() = 0;  // apply the range to the format
    virtual void formatReset() = 0; // apply the number format
    virtual void sizeHintAdjust();  // measure hintWidth_/hintHeight_

private slots:
    void whenTextEdited(const QString &txt);
    void whenTextChanged(const QString &txt);
    void whenCurPosChange(int OldCurPos, int CurPos);

protected:
    bool signPlace_ = false;
    int digitsNum_ = 1;
    int decimals_ = 0;
    int hintWidth_ = 0;
    int hintHeight_ = 0;
    QString digits_;
    bool valueUndefined_ = false;
    QString undefValueText_;
    int savedCursor_ = 0;
    QString acceptedText_;

private:
    // True when the current text may stay: no validator or an Acceptable one.
    bool textAcceptable(const QString &txt) const;
    void restoreAccepted();
    void acceptCurrentText();
    void installValidator(QValidator *validator, int length);
};
