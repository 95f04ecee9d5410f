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

} // namespace

QString fromCp1251(const char *text)
{
    if (text == nullptr)
        return QString();
    return cp1251()->toUnicode(text, int(std::strlen(text)));
}

std::string toCp1251(const QString &text)
{
    const QByteArray bytes = cp1251()->fromUnicode(text);
    return std::string(bytes.constData(), qstrnlen(bytes.constData(), uint(bytes.size())));
}
