// Lets QCOMPARE show lists of module words in hexadecimal when they differ.
#pragma once

#include <QByteArray>
#include <QtTest>

#include <cstdint>
#include <vector>

namespace QTest {
template<>
inline char *toString(const std::vector<std::uint32_t> &words)
{
    QByteArray text = "{";
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i ? ", 0x" : "0x") + QByteArray::number(words[i], 16).toUpper();
    text += "}";
    return qstrdup(text.constData());
}
} // namespace QTest
