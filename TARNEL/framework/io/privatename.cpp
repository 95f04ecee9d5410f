#include "privatename.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace zor::files {

namespace {

constexpr char kPrefix[] = "/.zor";
constexpr int kRandomChars = 8;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// Fresh names tried when each already stands in the folder: 36^8 names make
// a clash rare, and only a folder filled on purpose meets a hundred.
constexpr int kNameTries = 100;

} // namespace

QByteArray privateNameIn(const QByteArray &folder)
{
    QByteArray name = folder + kPrefix;
    for (int i = 0; i < kRandomChars; ++i)
        name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
    return name;
}

QByteArray makeUnderPrivateName(const QByteArray &folder, const std::function<int(const QByteArray &)> &make,
                                int *error)
{
    *error = EEXIST;
    for (int attempt = 0; attempt < kNameTries && *error == EEXIST; ++attempt) {
        const QByteArray name = privateNameIn(folder);
        *error = make(name);
        if (*error == 0)
            return name;
    }
    return QByteArray();
}

bool isPrivateName(const QByteArray &name)
{
    const int prefix = int(sizeof kPrefix) - 2; // without the slash and the end
    if (name.size() != prefix + kRandomChars || !name.startsWith(kPrefix + 1))
        return false;
    for (int i = prefix; i < name.size(); ++i)
        if (name.at(i) == 0 || !std::strchr(kAlphabet, name.at(i)))
            return false;
    return true;
}

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace zor::files
