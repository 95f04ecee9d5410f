/*
 * Builds short names in a folder, drawn at random or derived from a key's hash, and repeats a
 * caller's creation step until a random name is free. The random names are not checked against the
 * folder, so a clash shows only as EEXIST from make.
 */
#include "privatename.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cerrno>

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

QByteArray privateNameFor(const QByteArray &folder, const QByteArray &key)
{
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    QByteArray name = folder + kPrefix;
    // The cast keeps bytes above 127 from giving a negative index: 200 % 36 is 20, the letter u.
    for (int i = 0; i < kRandomChars; ++i)
        name += kAlphabet[static_cast<unsigned char>(digest.at(i)) % (sizeof kAlphabet - 1)];
    return name;
}

QByteArray makeUnderPrivateName(const QByteArray &folder, const std::function<int(const QByteArray &)> &make,
                                int *error)
{
    *error = EEXIST;
    // The EEXIST set beforehand lets the first attempt run; any other error ends the loop at once.
    for (int attempt = 0; attempt < kNameTries && *error == EEXIST; ++attempt) {
        const QByteArray name = privateNameIn(folder);
        *error = make(name);
        if (*error == 0)
            return name;
    }
    return QByteArray();
}

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // For "/a" the slash is at 0 and left(0) would be empty, so the root is named outright; "a/b"
    // gives "a".
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

} // namespace zor::files
