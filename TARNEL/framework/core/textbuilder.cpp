#include "textbuilder.h"

#include <QStringList>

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
    resetFormat();
    clear();
}

void TextBuilder::clear()
{
    text_.clear();
    column_ = 0;
}

int TextBuilder::append(const QString &text)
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
    int n = target - column_;
    if (n < 1 && atLeastOne)
        n = 1;
    if (n > 0)
        append(QString(n, QLatin1Char(' ')));
}

void TextBuilder::newLine(int indent)
{
    text_ += QLatin1String(lineEnd_);
    column_ = 0;
    if (indent != 0)
        padTo(indent, true);
}

void TextBuilder::appendWrapped(const QString &text, int left, int right)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int width = right - left;
    for (int i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        const int sep = i > 0 ? 1 : 0;
        if (word.size() <= width) {
            if (word.size() + sep > right - column_) {
                newLine(left);
            } else if (sep) {
                appendSpace();
            }
            append(word);
            continue;
        }
        // A word longer than a line: fill the rest of this line, then go on
        // in indented lines.
        int done = 0;
        const int room = right - column_ - sep;
        if (room > 0) {
            if (sep)
                appendSpace();
            done = std::min(room, int(word.size()));
            append(word.left(done));
        }
        while (done < word.size()) {
            newLine(left);
            // With margins that leave no room (right at or before the indent)
            // a line taking nothing would loop for ever, so each takes one.
            const int take = std::max(1, right - column_);
            append(word.mid(done, take));
            done += take;
        }
    }
}

void TextBuilder::setFormat(const TextFormat &format)
{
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
    TextFormat format = currentFormat();
    format.setColor(colour);
    setFormat(format);
}

void TextBuilder::resetColor()
{
    TextFormat format = currentFormat();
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

} // namespace zor::core
