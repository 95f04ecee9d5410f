#pragma once
// Expected texts of the message formatters written with their colours:
// "{r:...}" is red, "{b:...}" blue, everything else has no colour.  The plain
// text drops the marks; the HTML text is the builder's <pre> element with
// a span for every mark.  The formatted texts never hold braces.

#include <QString>

namespace colourmarkup {

inline QString plainOf(const QString &marked)
{
    QString out;
    for (int i = 0; i < marked.size(); ++i) {
        if (marked.at(i) == QLatin1Char('{')) {
            i += 2;
            continue;
        }
        if (marked.at(i) != QLatin1Char('}'))
            out += marked.at(i);
    }
    return out;
}

inline QString htmlOf(const QString &marked)
{
    QString out = QStringLiteral("<pre>");
    for (int i = 0; i < marked.size(); ++i) {
        const QChar c = marked.at(i);
        if (c == QLatin1Char('{')) {
            const bool red = marked.at(i + 1) == QLatin1Char('r');
            out += red ? QStringLiteral("<span style=\"color: #ff0000\">")
                       : QStringLiteral("<span style=\"color: #0000ff\">");
            i += 2;
        } else if (c == QLatin1Char('}')) {
            out += QStringLiteral("</span>");
        } else {
            out += c;
        }
    }
    return out + QStringLiteral("</pre>");
}

} // namespace colourmarkup
