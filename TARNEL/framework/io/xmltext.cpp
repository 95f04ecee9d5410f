/*
 * Maps each byte to the character of the same code through Latin-1 and back, passing lengths
 * explicitly so that an embedded NUL survives.
 */
#include "xmltext.h"

namespace qvo::io {

QString to_dom(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), int(bytes.size()));
}

std::string from_dom(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString to_dom_text(const std::string &bytes)
{
    QString text = to_dom(bytes);
    for (QChar &ch : text) {
        const ushort c = ch.unicode();
        // 0x7F to 0x9F stay, as XML 1.0 allows them.
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)
            ch = QLatin1Char('?');
    }
    return text;
}

} // namespace qvo::io
