#include "codepage.h"

#include <QTextCodec>

#include <cstring>

namespace {

QTextCodec *cp1251()
{
    // Qt ships this codec in every build; a null codec would be a broken Qt.
    static QTextCodec *const codec = QTextCodec::codecForName("windows-1251");
    return codec;
}

// The code page's byte of every UTF-16 unit it holds, 0 for the rest,
// worked out once from the codec.  Encoding through the codec opens a
// converter for every call, the dearer part of an export's text; a unit
// is in the table only when the codec itself encodes it to that byte.
struct EncodeTable
{
    unsigned char bytes[0x10000] = {};

    EncodeTable()
    {
        QTextCodec *const codec = cp1251();
        for (int b = 1; b < 0x100; ++b) {
            const char byte = char(b);
            const QString unit = codec->toUnicode(&byte, 1);
            if (unit.size() != 1 || unit.at(0) == QChar::ReplacementCharacter)
                continue;
            const QByteArray back = codec->fromUnicode(unit);
            if (back.size() == 1 && back.at(0) == byte)
                bytes[unit.at(0).unicode()] = static_cast<unsigned char>(b);
        }
    }
};

const EncodeTable &encodeTable()
{
    static const EncodeTable table;
    return table;
}

} // namespace

QString fromCp1251(const char *text)
{
    if (text == nullptr)
        return QString();
    return cp1251()->toUnicode(text, int(std::strlen(text)));
}

std::string toCp1251(const QString &text)
{
    std::string out;
    appendCp1251(text, out);
    return out;
}

void appendCp1251(const QString &text, std::string &out)
{
    const std::size_t start = out.size();
    out.resize(start + std::size_t(text.size()));
    char *to = &out[start];
    const EncodeTable &table = encodeTable();
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == 0)
            break;
        const unsigned char byte = table.bytes[unit];
        if (byte == 0) {
            // Outside the table: the codec decides, for the whole text, so
            // that substitutes and surrogate pairs come out as it makes them.
            out.resize(start);
            const QByteArray bytes = cp1251()->fromUnicode(text);
            out.append(bytes.constData(), qstrnlen(bytes.constData(), uint(bytes.size())));
            return;
        }
        *to++ = char(byte);
    }
    out.resize(std::size_t(to - out.data()));
}
