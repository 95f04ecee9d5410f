#include "privatename.h"

#include <QRandomGenerator>

namespace zor::files {

namespace {

constexpr char kPrefix[] = "/.zor";
constexpr int kRandomChars = 8;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

QByteArray privateNameIn(const QByteArray &folder)
{
    QByteArray name = folder + kPrefix;
    for (int i = 0; i < kRandomChars; ++i)
        name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
    return name;
}

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace zor::files
