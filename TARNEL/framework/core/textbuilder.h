#pragma once

// Builds one text for a person to read, either plain or as a single HTML
// <pre> element, while counting the column of the current line, so that
// exports and message texts can lay out fixed columns, pad, indent and wrap.

#include <QColor>
#include <QFlags>
#include <QString>

namespace zor::core {

// Which of bold and colour are on, and which colour.  No flag set is the
// default format (the colour then means nothing).
class TextFormat
{
public:
    enum Flag { Colored = 1, Bold = 2 };
    Q_DECLARE_FLAGS(Flags, Flag)

    TextFormat(Flags flags = {}, const QColor &colour = Qt::black);

    bool isSet() const { return flags_ != Flags(); }
    bool isColored() const { return flags_.testFlag(Colored); }
    bool isBold() const { return flags_.testFlag(Bold); }
    Flags masked(Flags mask) const { return flags_ & mask; }
    QColor color() const { return colour_; }

    void setColor(const QColor &colour);
    // Clears Colored and puts the colour back to black.
    void clearColor();

    // CSS declarations: "font-weight: bold;" and/or "color: #rrggbb", with
    // no blank between them and no semicolon after the colour; "" for none.
    QString styleSheet() const;

private:
    Flags flags_;
    QColor colour_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TextFormat::Flags)

// Usage: construct; setHtml; setBaseFormat; optionally setCrLf; append;
// text().  setHtml and setBaseFormat empty the text, so they come first.
// Tags and line ends never count toward the column; appended text counts
// one column per UTF-16 unit.  Nothing is escaped: callers append digits
// and fixed texts, and some deliberately pass markup through.
class TextBuilder
{
public:
    TextBuilder();

    // 1 selects HTML, any other value plain text (true and false work too);
    // empties the text.
    void setHtml(int mode);
    bool isHtml() const { return mode_ == 1; }
    // Line end "\r\n" when true, "\n" when false; the text is not changed.
    void setCrLf(bool crLf);
    // Style of the whole <pre> element; resets the current format and
    // empties the text.
    void setBaseFormat(const TextFormat &format);
    // Empties the text and puts the column to 0; the current format stays.
    void clear();

    // Returns the new column.
    int append(const QString &text);
    int append(QLatin1String text);
    void appendSpace();
    // Blanks up to the target column; with atLeastOne, one blank when the
    // column is already there or beyond.
    void padTo(int target, bool atLeastOne);
    // Ends the line; a non-zero indent pads the new line to it.
    void newLine(int indent);
    // Appends the words of text (separated by U+0020 only), wrapping so that
    // lines reach at most column right and continuation lines are indented
    // to left.  The first word never gets a blank in front.
    void appendWrapped(const QString &text, int left, int right);

    void setFormat(const TextFormat &format);
    void resetFormat();
    void setColor(const QColor &colour);
    void resetColor();
    TextFormat currentFormat() const;

    int column() const { return column_; }
    // The finished text; an open span is not closed here.
    QString text() const;

private:
    void appendChars(const QChar *chars, int count);

    const char *lineEnd_;
    int mode_;
    TextFormat baseFormat_;
    TextFormat currentFormat_;
    QString text_;
    int column_;
};

// An HTML text "<pre>...</pre>" or "<pre style=\"...\">...</pre>" (as
// TextBuilder makes it) as a paragraph that keeps its white space, with the
// same style; a null string for any other text.  The HTML reader looks the
// system's fixed font up again for every <pre> (a font configuration search
// each time, a good part of typesetting a short text); the paragraph gives
// the same blocks and margins, and takes its family from the document's
// default font, which the caller resolves once.
QString preAsParagraph(const QString &html);

} // namespace zor::core
