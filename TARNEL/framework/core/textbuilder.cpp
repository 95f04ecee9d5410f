/*
 * Collects text in one growing string while tracking the column of the current line, which padding
 * and wrapping depend on. Appended text moves the column, while tags and line ends are written
 * straight into the string and leave it alone. Formats become span elements in HTML mode only,
 * with at most one opened at a time by setFormat. text() adds the surrounding pre element on each
 * call, and preAsParagraph can then turn that result into a paragraph.
 */
#include "textbuilder.h"

#include <algorithm>

namespace zor::core {

TextFormat::TextFormat(Flags flags, const QColor &colour) : flags_(flags), colour_(colour) {}

void TextFormat::setColor(const QColor &colour)
{
    flags_ |= Colored;
    colour_ = colour;
}

void TextFormat::clearColor()
{
    flags_ &= ~Flags(Colored);
    colour_ = Qt::black;
}

QString TextFormat::styleSheet() const
{
    QString css;
    // The bold declaration ends in a semicolon so that the colour can follow it directly.
    if (isBold())
        css += QLatin1String("font-weight: bold;");
    if (isColored())
        css += QLatin1String("color: ") + colour_.name(QColor::HexRgb);
    return css;
}

TextBuilder::TextBuilder() : lineEnd_("\n"), mode_(0), column_(0) {}

void TextBuilder::setHtml(int mode)
{
    mode_ = mode;
    clear();
}

void TextBuilder::setCrLf(bool crLf)
{
    lineEnd_ = crLf ? "\r\n" : "\n";
}

void TextBuilder::setBaseFormat(const TextFormat &format)
{
    baseFormat_ = format;
    // This may write a closing span tag, so it must come before clear(); the other way round the
    // emptied text would begin with a stray tag.
    resetFormat();
    clear();
}

void TextBuilder::clear()
{
    // Keeps the text's room: an export builds a million messages in turn.
    text_.resize(0);
    column_ = 0;
}

int TextBuilder::append(const QString &text)
{
    text_ += text;
    column_ += text.size();
    return column_;
}

int TextBuilder::append(QLatin1String text)
{
    text_ += text;
    column_ += text.size();
    return column_;
}

void TextBuilder::appendSpace()
{
    append(QStringLiteral(" "));
}

void TextBuilder::padTo(int target, bool atLeastOne)
{
    // At column 5 with target 8 three blanks are added; at column 9 the difference is -1, which
    // gives one blank with atLeastOne and none without.
    int n = target - column_;
    if (n < 1 && atLeastOne)
        n = 1;
    if (n > 0) {
        text_.resize(text_.size() + n, QLatin1Char(' '));
        column_ += n;
    }
}

void TextBuilder::newLine(int indent)
{
    text_ += QLatin1String(lineEnd_);
    column_ = 0;
    // Without this test an indent of 0 would still get one blank, because padTo is asked for at
    // least one.
    if (indent != 0)
        padTo(indent, true);
}

void TextBuilder::appendWrapped(const QString &text, int left, int right)
{
    // The words are taken where they stand in the text, without splitting
    // it into new strings: the message texts wrap a few lines each.
    const int width = right - left;
    const QChar *const chars = text.constData();
    const int size = text.size();
    bool first = true;
    for (int at = 0; at < size;) {
        // Blanks are skipped one by one, so runs of them, and those at either end of the text,
        // leave no trace in the output.
        if (chars[at] == QLatin1Char(' ')) {
            ++at;
            continue;
        }
        int end = at;
        while (end < size && chars[end] != QLatin1Char(' '))
            ++end;
        const QChar *const word = chars + at;
        const int length = end - at;
        at = end;
        const int sep = first ? 0 : 1;
        first = false;
        if (length <= width) {
            // The blank in front counts toward the room: with right 10 and column 7, a word of two
            // fits (2 + 1 = 3), while a word of three moves to the next line.
            if (length + sep > right - column_) {
                newLine(left);
            } else if (sep) {
                appendSpace();
            }
            appendChars(word, length);
            continue;
        }
        // A word longer than a line: fill the rest of this line, then go on
        // in indented lines.
        int done = 0;
        // With left 2, right 6 and column 3, a later word of eight characters gets room 2: a blank
        // and two characters end this line, then indented lines take four and two.
        const int room = right - column_ - sep;
        if (room > 0) {
            if (sep)
                appendSpace();
            done = std::min(room, length);
            appendChars(word, done);
        }
        while (done < length) {
            newLine(left);
            // With margins that leave no room (right at or before the indent)
            // a line taking nothing would loop for ever, so each takes one.
            const int take = std::max(1, right - column_);
            // The last piece may be shorter than the line; done then passes length, which ends the
            // loop just as well.
            appendChars(word + done, std::min(take, length - done));
            done += take;
        }
    }
}

void TextBuilder::appendChars(const QChar *chars, int count)
{
    text_.append(chars, count);
    column_ += count;
}

void TextBuilder::setFormat(const TextFormat &format)
{
    // Closes the span still open, so that spans follow one another and never nest.
    if (currentFormat_.isSet())
        resetFormat();
    currentFormat_ = format;
    if (isHtml() && format.isSet())
        text_ += QLatin1String("<span style=\"") + format.styleSheet() + QLatin1String("\">");
}

void TextBuilder::resetFormat()
{
    if (currentFormat_.isSet() && isHtml())
        text_ += QLatin1String("</span>");
    currentFormat_ = TextFormat();
}

void TextBuilder::setColor(const QColor &colour)
{
    // Starts from the current format so that bold survives a change of colour.
    TextFormat format = currentFormat();
    format.setColor(colour);
    setFormat(format);
}

void TextBuilder::resetColor()
{
    TextFormat format = currentFormat();
    // If bold is not set either, the format is now the default one and setFormat opens no new
    // span.
    format.clearColor();
    setFormat(format);
}

TextFormat TextBuilder::currentFormat() const
{
    return currentFormat_.isSet() ? currentFormat_ : TextFormat();
}

QString TextBuilder::text() const
{
    if (!isHtml())
        return text_;
    QString open = QStringLiteral("<pre");
    if (baseFormat_.isSet())
        open += QLatin1String(" style=\"") + baseFormat_.styleSheet() + QLatin1Char('"');
    open += QLatin1Char('>');
    return open + text_ + QLatin1String("</pre>");
}

QString preAsParagraph(const QString &html)
{
    const QLatin1String open("<pre"), close("</pre>"), style(" style=\"");
    // The extra 1 guarantees a character after the opening name, so that at(body) below stays in
    // front of the closing tag.
    if (!html.startsWith(open) || !html.endsWith(close) || html.size() < open.size() + close.size() + 1)
        return QString();
    QString out;
    // The result grows by 14 characters with a style and by 21 without, so 24 spare ones avoid a
    // second allocation.
    out.reserve(html.size() + 24);
    int body = open.size();
    if (html.midRef(body, style.size()) == style) {
        out += QLatin1String("<p style=\"white-space: pre; ");
        // Skips past the opening quote, so the old declarations continue the style attribute just
        // begun.
        body += style.size();
    } else if (html.at(body) == QLatin1Char('>')) {
        out += QLatin1String("<p style=\"white-space: pre\"");
    } else {
        return QString();
    }
    // The copy starts inside the opening tag and therefore brings along its closing bracket, and
    // the quote too when there is a style.
    out += html.midRef(body, html.size() - close.size() - body);
    out += QLatin1String("</p>");
    return out;
}

} // namespace zor::core
