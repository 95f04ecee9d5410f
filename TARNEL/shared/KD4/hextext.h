#pragma once

#include <QByteArray>
#include <QString>

// The viewer shows every 32-bit word and word address as exactly eight
// upper-case hexadecimal digits, zero-filled on the left (0x1A2B: 00001A2B).

inline QString hexText(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

// The same digits appended to 8-bit text, for the dump file, which is
// written line by line and word by word.
inline void appendHex(QByteArray &out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    char text[8];
    for (int i = 7; i >= 0; --i) {
        text[i] = digits[value & 0xFu];
        value >>= 4;
    }
    out.append(text, 8);
}
