#ifndef HEXEDITOR_H
#define HEXEDITOR_H

#include <QColor>
#include <QVector>
#include <QWidget>

#include <cstddef>

#include "qvodesignertag.h"
#include "qvowidgets_global.h"

class QFontMetrics;

// Shows and edits, in place, an array of 16-bit words that belongs to the
// caller: four upper-case hexadecimal digits a word, four words a line.
// Typed digits go straight into the caller's array.
//
// Ownership: the editor keeps only a raw pointer to the array and reads it at
// every paint.  A caller that frees or reallocates its array must first detach
// it with setBuffer(nullptr, 0) (or destroy the editor); otherwise the next
// paint or keystroke touches freed memory.
class QVOWIDGETS_EXPORT HexEditor : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor cursorColor READ cursorColor WRITE setCursorColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(bool readOnly READ Readonly WRITE setReadonly)

public:
    enum AutoResizeMode_t {
        AutoResizeNone = 0,    // room for 32 words whatever the buffer
        AutoResizeFull = 1,    // room for every word of the buffer
        AutoResizeLimited = 2  // room for the buffer, at most 32 words
    };
    Q_ENUM(AutoResizeMode_t)

    explicit HexEditor(QWidget *parent = nullptr);
    ~HexEditor() override;

    // Attaches the caller's array (nullptr and 0 detach).  A null pointer is
    // an empty buffer whatever nwords says.  See the ownership note above.
    void setBuffer(ushort *buf, uint nwords);

    void setReadonly(bool ro);
    bool Readonly() const;

    void setCursorColor(const QColor &c);
    QColor cursorColor() const;

    void setTextColor(const QColor &c);
    QColor textColor() const;

    // Word indexes at or beyond the number of words are ignored.
    void selectWordWithColor(uint word, const QColor &c);
    void setDefaultColorForWord(uint word);

    uint lastClickedWordNR() const;
    void setCursorAtHead();

    void setAutoResizeMode(AutoResizeMode_t mode);
    AutoResizeMode_t AutoResizeMode() const;

    void setModified(bool modified);
    bool isModified() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void editingFinished();
    void focusChanged(bool hasFocus);
    void isModifiedChanged(bool is_modified);
    void wordClick(size_t word_idx, int x, int y);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static const uint DIGITS_PER_NUM = 4;

    bool isEmptyBuffer() const;
    ushort readWord(uint idx) const;
    void writeWord(uint idx, ushort value);

    uint lastLine() const;
    uint lastPosAtCurrentLine(uint last) const;
    int cursorX() const;
    int cursorY() const;
    void calcMaxCharWidth(const QFontMetrics &fm) const;
    void incCursor();
    void decCursor();
    void incCursorLine();
    void decCursorLine();
    bool insertCharAtCursor(const QString &text);
    void setCharAtCursor(uint digit);
    void onCursorPosChanged();
    void signalAboutCursorPos();
    void setRightSize();
    void setupCursorTimer();

    ushort *data_ = nullptr;
    uint count_ = 0;
    bool readOnly_ = false;
    bool modified_ = false;
    AutoResizeMode_t autoResizeMode_ = AutoResizeNone;
    uint cursorPos_ = 0;
    uint cursorLine_ = 0;
    int timerId_ = 0;
    QColor cursorColor_;
    QColor shownCursorColor_;
    mutable int cellWidth_ = 0;
    QColor textColor_;
    QVector<QColor> wordColors_;
    uint lastReportedWord_ = 0;
};

QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<HexEditor>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<HexEditor>);

#endif
