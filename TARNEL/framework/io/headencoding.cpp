/*
 * Classifies a document's start by byte patterns first and by its XML declaration second. Wide
 * encodings are ruled out before the declaration is searched for as ASCII text. The result's
 * shortenable flag starts false, and each early return leaves it as the tests so far have settled
 * it.
 */
#include "headencoding.h"

#include <QRegularExpression>
#include <QString>

namespace qvo::io {

namespace {

bool declaration_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

HeadEncoding head_encoding(const QByteArray &head)
{
    HeadEncoding e;
    const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
    const int n = head.size();
    // Past the end this gives 0x100, which no byte equals, so comparisons on a short head fail
    // instead of reading beyond it.
    auto at = [&](int k) { return k < n ? b[k] : 0x100; };
    // UTF-16 announces itself by its byte-order mark or by the zero byte
    // beside the document's first '<'.
    const bool le = n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0));
    const bool be = n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<'));
    // FF FE 00 00 sets wide and little here too, but returns below with shortenable still false.
    e.wide = le || be;
    e.little = le;
    // UTF-32 by its byte-order mark or the zeros beside its first '<'.
    if ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) || (at(0) == 0 && at(1) == 0))
        return e;
    if (at(0) == '<' && at(1) == 0 && at(2) == 0)
        return e;
    e.shortenable = true;
    if (e.wide)
        return e;
    int i = at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
    if (head.mid(i, 5) != "<?xml" || !declaration_blank(at(i + 5)))
        return e;
    const int close = head.indexOf("?>", i);
    // A declaration is present, so only a missing or recognised encoding name makes the document
    // shortenable again.
    e.shortenable = false;
    if (close < 0)
        return e;
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch found = encoding.match(QString::fromLatin1(head.mid(i, close - i)));
    if (!found.hasMatch()) {
        e.shortenable = true;
        return e;
    }
    static const QRegularExpression utf8(QStringLiteral("^utf-?8$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression one_byte(
        QStringLiteral("^(us-ascii|ascii|iso-?8859-[0-9]+|latin-?1|windows-125[0-9]|cp125[0-9]|koi8-[ru])$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString name = found.captured(1);
    if (utf8.match(name).hasMatch()) {
        e.shortenable = true;
    } else if (one_byte.match(name).hasMatch()) {
        e.shortenable = true;
        // The declared spelling is kept: encoding="KOI8-R" matches regardless of case and gives
        // KOI8-R.
        e.one_byte = name.toLatin1();
    }
    return e;
}


} // namespace qvo::io
