/*
 * Draws the caller's words as rows of hexadecimal digits and lets keyboard and mouse move a
 * one-digit cursor and overwrite digits in place. The cursor is a line plus a digit position in
 * it; the methods that move it end in onCursorPosChanged, which restores its colour and reports
 * the word under it through wordClick. A typed digit passes through insertCharAtCursor and
 * setCharAtCursor to writeWord, which stores into the array and enforces read-only mode. Painting,
 * hit testing and sizing share one grid of equal cells, whose width calcMaxCharWidth must measure
 * before any coordinate is computed.
 */
#include "hexeditor.h"
#include "qvodesignerdomxml.h"

#include <QDebug>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const int kMargin = 4; // left and top margin, pixels
const uint kWordsPerLine = 4;
// Must stay kWordsPerLine times DIGITS_PER_NUM. The literal 5 (four digits and a gap) in the
// coordinate code and the 19 in minimumSizeHint rest on the same layout.
const uint kPositionsPerLine = 16; // digit positions a line
const uint kFixedWords = 32;       // what sizing modes 0 and 2 make room for
const int kBlinkMs = 500;
// A digit's index is its value: entry looks characters up here and painting indexes it by nibble,
// so the order matters.
const char kHexDigits[] = "0123456789ABCDEF";

} // namespace

HexEditor::HexEditor(QWidget *parent)
    : QWidget(parent), cursorColor_(Qt::gray), shownCursorColor_(Qt::gray), textColor_(Qt::blue)
{
    // wordClick carries a size_t; register the name so queued connections
    // and signal recorders can carry it too.
    static const int sizeTypeId = qRegisterMetaType<size_t>("size_t");
    Q_UNUSED(sizeTypeId);

    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    // pointSize() is -1 for a font sized in pixels, and setPointSize needs a positive size; the
    // test below covers both, since the smallest size reduced is 5, giving 2.
    const int defaultPointSize = font().pointSize();
    if (defaultPointSize > 4)
        f.setPointSize(defaultPointSize - 3);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    setupCursorTimer();
    // Comes after setFont because the fixed size is computed from the metrics of the current font.
    setRightSize();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
}

HexEditor::~HexEditor()
{
    if (timerId_ != 0)
        killTimer(timerId_);
}

// ---- buffer access ---------------------------------------------------------

bool HexEditor::isEmptyBuffer() const
{
    return data_ == nullptr || count_ == 0;
}

ushort HexEditor::readWord(uint idx) const
{
    if (data_ == nullptr || idx >= count_)
        return 0;
    return data_[idx];
}

// Out-of-range, detached and read-only writes are dropped silently. The flag is set without a
// signal; setCharAtCursor compares it before and after to decide whether to emit one.
void HexEditor::writeWord(uint idx, ushort value)
{
    if (readOnly_ || data_ == nullptr || idx >= count_)
        return;
    data_[idx] = value;
    modified_ = true;
}

// ---- public interface ------------------------------------------------------

void HexEditor::setBuffer(ushort *buf, uint nwords)
{
    data_ = buf;
    count_ = buf ? nwords : 0;
    modified_ = false;
    // Gives each word its own colour entry, so highlights made for the previous buffer are lost
    // here.
    wordColors_ = QVector<QColor>(int(count_), textColor_);
    // In AutoResizeNone the size doesn't depend on the word count, so a new buffer needs no
    // resize.
    if (autoResizeMode_ != AutoResizeNone)
        setRightSize();
    cursorLine_ = 0;
    cursorPos_ = 0;
    shownCursorColor_ = cursorColor_;
    // Emits isModifiedChanged(false) on each attachment, even if nothing had been edited.
    setModified(false);
    setupCursorTimer();
    // Zero means that no word has been reported for this buffer; the cursor reset above emits no
    // wordClick.
    lastReportedWord_ = 0;
    update();
}

void HexEditor::setReadonly(bool ro)
{
    readOnly_ = ro;
    update();
}

bool HexEditor::Readonly() const
{
    return readOnly_;
}

void HexEditor::setReadOnly(bool ro)
{
    setReadonly(ro);
}

void HexEditor::setCursorColor(const QColor &c)
{
    cursorColor_ = c;
    shownCursorColor_ = c;
    update();
}

QColor HexEditor::cursorColor() const
{
    return cursorColor_;
}

void HexEditor::setTextColor(const QColor &c)
{
    // Words keep the colours they have; the new default reaches them at the
    // next setBuffer or setDefaultColorForWord.
    textColor_ = c;
    update();
}

QColor HexEditor::textColor() const
{
    return textColor_;
}

void HexEditor::selectWordWithColor(uint word, const QColor &c)
{
    if (word < uint(wordColors_.size()))
        wordColors_[int(word)] = c;
}

QColor HexEditor::wordColor(uint word) const
{
    return word < uint(wordColors_.size()) ? wordColors_[int(word)] : textColor_;
}

void HexEditor::setDefaultColorForWord(uint word)
{
    if (word < uint(wordColors_.size()))
        wordColors_[int(word)] = textColor_;
}

uint HexEditor::lastClickedWordNR() const
{
    // The number is one-based, unlike the index in wordClick. Before the first report it is 1, the
    // word where setBuffer puts the cursor.
    return lastReportedWord_ != 0 ? lastReportedWord_ : 1;
}

void HexEditor::setCursorAtHead()
{
    cursorLine_ = 0;
    cursorPos_ = 0;
    qDebug("%s: pos %zu, line %zu", "HexEditor::setCursorAtHead", size_t(cursorPos_), size_t(cursorLine_));
    onCursorPosChanged();
    update();
}

void HexEditor::setAutoResizeMode(AutoResizeMode_t mode)
{
    // Only stores the mode. The fixed size follows when setRightSize next runs, on a font change
    // or on a setBuffer in a mode other than AutoResizeNone.
    autoResizeMode_ = mode;
}

HexEditor::AutoResizeMode_t HexEditor::AutoResizeMode() const
{
    return autoResizeMode_;
}

void HexEditor::setModified(bool modified)
{
    modified_ = modified;
    emit isModifiedChanged(modified);
    update();
}

bool HexEditor::isModified() const
{
    return modified_;
}

// ---- geometry --------------------------------------------------------------

uint HexEditor::lastLine() const
{
    if (isEmptyBuffer())
        return 0;
    // Rounds up to whole lines, then turns the count into an index: 5 words give (5 + 3) / 4 - 1 =
    // 1.
    return (count_ + kWordsPerLine - 1) / kWordsPerLine - 1;
}

uint HexEditor::lastPosAtCurrentLine(uint last) const
{
    // An empty buffer has no digit at all; keep the cursor on position 0
    // rather than letting (0 - 1) wrap to the largest unsigned number.
    if (isEmptyBuffer())
        return 0;
    if (cursorLine_ == last)
        return (count_ - kWordsPerLine * cursorLine_) * DIGITS_PER_NUM - 1;
    return kPositionsPerLine - 1;
}

int HexEditor::cursorX() const
{
    // Adds one gap cell for each whole word to the left: position 5 lies in cell 5 + 5 / 4 = 6.
    // Uses the cached cell width, so calcMaxCharWidth must have run for the current font.
    return kMargin + cellWidth_ * int(cursorPos_ + cursorPos_ / DIGITS_PER_NUM);
}

int HexEditor::cursorY() const
{
    return kMargin + int(cursorLine_) * fontMetrics().lineSpacing();
}

// Takes the widest digit, so columns line up even if the font in use is not monospaced. The cache
// is mutable because const methods such as minimumSizeHint refresh it.
void HexEditor::calcMaxCharWidth(const QFontMetrics &fm) const
{
    int w = 0;
    for (const char *p = kHexDigits; *p; ++p)
        w = std::max(w, fm.horizontalAdvance(QLatin1Char(*p)));
    w = std::max(w, fm.horizontalAdvance(QLatin1Char(' ')));
    cellWidth_ = w;
}

// ---- cursor movement -------------------------------------------------------

void HexEditor::incCursor()
{
    const uint last = lastLine();
    const uint lp = lastPosAtCurrentLine(last);
    if (cursorPos_ >= lp) {
        if (cursorLine_ != last) {
            ++cursorLine_;
            cursorPos_ = 0;
        }
    } else {
        ++cursorPos_;
    }
    // Runs even when the cursor stayed at the very end, so wordClick is emitted again for the same
    // word.
    onCursorPosChanged();
}

void HexEditor::decCursor()
{
    if (cursorPos_ != 0) {
        --cursorPos_;
    } else if (cursorLine_ != 0) {
        --cursorLine_;
        // Only the last line can be short, so the line above has all its positions.
        cursorPos_ = kPositionsPerLine - 1;
    }
    onCursorPosChanged();
}

void HexEditor::incCursorLine()
{
    const uint last = lastLine();
    if (cursorLine_ != last)
        ++cursorLine_;
    const uint lp = lastPosAtCurrentLine(last);
    if (cursorPos_ > lp)
        cursorPos_ = lp;
    onCursorPosChanged();
}

void HexEditor::decCursorLine()
{
    if (cursorLine_ != 0)
        --cursorLine_;
    onCursorPosChanged();
}

void HexEditor::onCursorPosChanged()
{
    // Shows the cursor at once after a move, even if it was in the white half of its blink.
    shownCursorColor_ = cursorColor_;
    signalAboutCursorPos();
}

void HexEditor::signalAboutCursorPos()
{
    const uint idx = cursorLine_ * kWordsPerLine + cursorPos_ / DIGITS_PER_NUM;
    // Also taken for an empty buffer, where index 0 is not below a count of 0; no signal goes out
    // and the last reported word stays.
    if (idx >= count_) {
        std::printf("DEBUG: returning from HexEditor::signalAboutCursorPos "
                    "(word_idx(%lu) > buf_.size(%lu))\n",
                    static_cast<unsigned long>(idx), static_cast<unsigned long>(count_ - 1));
        std::fflush(stdout);
        return;
    }
    calcMaxCharWidth(fontMetrics());
    // The reported point is the left edge of the word, one line below its top, in widget
    // coordinates.
    const int x = kMargin + 5 * cellWidth_ * int(cursorPos_ / DIGITS_PER_NUM);
    const int y = kMargin + int(cursorLine_ + 1) * fontMetrics().lineSpacing();
    lastReportedWord_ = idx + 1;
    emit wordClick(size_t(idx), x, y);
}

// ---- digit entry -----------------------------------------------------------

bool HexEditor::insertCharAtCursor(const QString &text)
{
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const QChar c = text.toUpper().at(0);
    // Zero is excluded because strchr would match the terminating null of kHexDigits and yield a
    // digit value of 16. The limit of 128 keeps the cast to char from changing the character.
    const char *hit = (c.unicode() < 128 && c.unicode() != 0) ? std::strchr(kHexDigits, char(c.unicode())) : nullptr;
    if (hit == nullptr)
        return false;
    setCharAtCursor(uint(hit - kHexDigits));
    // True means that the text was a hex digit, not that it was stored: in read-only mode the
    // write is dropped, and keyPressEvent checks the mode itself before advancing.
    return true;
}

void HexEditor::setCharAtCursor(uint digit)
{
    const uint idx = cursorLine_ * kWordsPerLine + cursorPos_ / DIGITS_PER_NUM;
    if (idx >= count_)
        return;
    // Position 0 of a word is its highest nibble. Typing A at position 1 of 0x1234 gives shift (4
    // - 1 - 1) * 4 = 8 and the result 0x1A34.
    const uint shift = (DIGITS_PER_NUM - 1 - cursorPos_ % DIGITS_PER_NUM) * 4;
    const ushort old = readWord(idx);
    const ushort value = ushort((old & ~(0xFu << shift)) | ((digit & 0xFu) << shift));
    const bool wasModified = modified_;
    writeWord(idx, value);
    // Reports only the change from unmodified to modified, so further digits stay quiet. Retyping
    // the same digit also counts as a modification.
    if (modified_ && !wasModified)
        emit isModifiedChanged(true);
}

// ---- sizing ----------------------------------------------------------------

QSize HexEditor::minimumSizeHint() const
{
    uint n = kFixedWords;
    if (autoResizeMode_ == AutoResizeFull)
        n = count_;
    else if (autoResizeMode_ == AutoResizeLimited)
        n = std::min(kFixedWords, count_);
    const int lines = int((n + kWordsPerLine - 1) / kWordsPerLine);
    const QFontMetrics fm(font());
    calcMaxCharWidth(fm);
    // Sixteen digits and three gaps between four words make the 19 cells.
    return QSize(19 * cellWidth_ + 13, lines * fm.lineSpacing() + 8);
}

QSize HexEditor::sizeHint() const
{
    return minimumSizeHint();
}

void HexEditor::setRightSize()
{
    setFixedSize(sizeHint());
    updateGeometry();
}

void HexEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        setRightSize();
    QWidget::changeEvent(event);
}

// ---- blinking and focus ----------------------------------------------------

void HexEditor::setupCursorTimer()
{
    shownCursorColor_ = cursorColor_;
    if (hasFocus()) {
        update();
        // Checking for a running timer keeps repeated calls, for example from setBuffer while
        // focused, from starting a second one whose id would replace the first.
        if (timerId_ == 0)
            timerId_ = startTimer(kBlinkMs, Qt::CoarseTimer);
    } else {
        if (timerId_ != 0)
            killTimer(timerId_);
        timerId_ = 0;
        update();
    }
}

void HexEditor::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId_) {
        QWidget::timerEvent(event);
        return;
    }
    shownCursorColor_ = (shownCursorColor_ == cursorColor_) ? QColor(Qt::white) : cursorColor_;
    event->accept();
    update();
}

void HexEditor::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    setupCursorTimer();
    emit focusChanged(true);
}

void HexEditor::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    setupCursorTimer();
    const Qt::FocusReason r = event->reason();
    const bool leftOnPurpose = r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason;
    // Losing focus for other reasons, such as switching windows or opening a popup, does not end
    // the edit. The flag is not cleared here, so the signal can repeat until setModified(false) or
    // setBuffer is called.
    if (leftOnPurpose && modified_)
        emit editingFinished();
    emit focusChanged(false);
}

// ---- input -----------------------------------------------------------------

void HexEditor::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QFontMetrics fm(font());
    calcMaxCharWidth(fm);
    // The lower bounds of 1 here and below prevent a division by zero.
    const int spacing = std::max(1, fm.lineSpacing());
    const int w = std::max(1, cellWidth_);

    int line = (event->pos().y() - kMargin) / spacing;
    line = std::clamp(line, 0, int(lastLine()));
    // Must be set before the position is clamped, because lastPosAtCurrentLine reads cursorLine_.
    cursorLine_ = uint(line);

    int column = std::max(0, (event->pos().x() - kMargin) / w);
    // A click on a gap selects the first digit of the following word: columns 4 and 5 both give
    // position 4.
    uint pos = uint(column - column / 5); // every fifth cell is the gap between words
    pos = std::min(pos, lastPosAtCurrentLine(lastLine()));
    cursorPos_ = pos;

    qDebug("%s: pos %zu, line %zu", "HexEditor::mousePressEvent", size_t(cursorPos_), size_t(cursorLine_));
    onCursorPosChanged();
    event->accept();
    update();
}

void HexEditor::keyPressEvent(QKeyEvent *event)
{
    // Key events arrive accepted; the base class ignores those it doesn't handle, so an event
    // still accepted afterwards has been dealt with there.
    QWidget::keyPressEvent(event);
    if (event->isAccepted())
        return;
    if (event->modifiers() & ~Qt::KeypadModifier)
        return; // shortcuts with Shift, Ctrl, Alt or Meta belong to someone else

    switch (event->key()) {
    case Qt::Key_Backspace:
        // Steps back first, then clears the digit reached; at the very start it clears the first
        // digit. In read-only mode the cursor stays and the write below is dropped.
        if (!readOnly_)
            decCursor();
        setCharAtCursor(0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (modified_)
            emit editingFinished();
        return;
    case Qt::Key_Delete:
        setCharAtCursor(0);
        break;
    case Qt::Key_Left:
        decCursor();
        break;
    case Qt::Key_Right:
        incCursor();
        break;
    case Qt::Key_Up:
        decCursorLine();
        break;
    case Qt::Key_Down:
        incCursorLine();
        break;
    default:
        if (insertCharAtCursor(event->text()) && !readOnly_)
            incCursor();
        break;
    }
    event->accept();
    update();
}

// ---- painting --------------------------------------------------------------

void HexEditor::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);

    if (hasFocus()) {
        p.save();
        QPen frame(Qt::black, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect());
        p.restore();
    }

    const QFont f = font();
    const QFontMetrics fm(f);
    p.setFont(f);
    calcMaxCharWidth(fm);
    const int w = cellWidth_;
    const int spacing = fm.lineSpacing();

    const QColor blockColor = (isEmptyBuffer() || readOnly_) ? QColor(Qt::white) : shownCursorColor_;
    // Filled before the digits are drawn so that the digit under the cursor stays visible on top.
    p.fillRect(QRect(cursorX(), cursorY(), w, fm.overlinePos()), blockColor);

    if (modified_) {
        p.save();
        p.setPen(Qt::red);
        p.setBrush(Qt::red);
        p.drawEllipse(QRect(width() - 6, 2, 4, 4));
        p.restore();
    }

    p.setPen(textColor_);
    p.setBrush(textColor_);
    int x = kMargin;
    int y = kMargin;
    for (uint i = 0; i < count_; ++i) {
        if (i != 0 && i % kWordsPerLine == 0) {
            y += spacing;
            x = kMargin;
        } else if (x > kMargin) {
            // The gap takes a full cell, which cursorX and mousePressEvent count on.
            p.drawText(QRect(x, y, w, spacing), Qt::AlignCenter, QStringLiteral(" "));
            x += w;
        }
        const ushort word = readWord(i);
        p.setPen(i < uint(wordColors_.size()) ? wordColors_.at(int(i)) : textColor_);
        // The index is signed because an unsigned one would never drop below zero and end the
        // loop. It runs from the highest nibble down: for 0x1A2F, d = 2 yields A.
        for (int d = int(DIGITS_PER_NUM) - 1; d >= 0; --d) {
            const QChar c = QLatin1Char(kHexDigits[(word >> (4 * d)) & 0xF]);
            p.drawText(QRect(x, y, w, spacing), Qt::AlignCenter, QString(c));
            x += w;
        }
    }
}

// ---- Designer description --------------------------------------------------

const char *designerDomXml(DesignerTag<HexEditor>)
{
    return QVO_DESIGNER_DOM_XML("HexEditor", "hexEditor", 100, 100, "Heximal Editor",
                                "The hex editor widget allows edit heximal current time.");
}

const char *designerIncludeFile(DesignerTag<HexEditor>)
{
    return "hexeditor.h";
}
