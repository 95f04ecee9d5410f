/*
 * Converts text between Qt strings and byte strings, and finds or creates the folders the program
 * uses. The folder functions build on one another: specialFolderPath asks Qt for a location and
 * passes it to makePath, while programDataDir and appDataDir try further places when a step gives
 * nothing. An empty string is the mark of failure throughout, so each result has to be tested
 * before a file name is joined to it.
 */
#include "syshelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCodec>

#include <cstdlib>
#include <cstring>

namespace {

QTextCodec *cp1251()
{
    // Qt ships this codec in every build; a null codec would be a broken Qt.
    static QTextCodec *const codec = QTextCodec::codecForName("windows-1251");
    return codec;
}

// The search is bounded by the array's size, so bytes "AB", NUL, "CD" give "AB" and an array
// without a NUL is taken whole.
std::string upToNul(const QByteArray &bytes)
{
    return std::string(bytes.constData(), qstrnlen(bytes.constData(), uint(bytes.size())));
}

constexpr char kSeparator = '/';

} // namespace

QString fromCp1251(const char *text)
{
    if (text == nullptr)
        return QString();
    return cp1251()->toUnicode(text, int(std::strlen(text)));
}

std::string toCp1251(const QString &text)
{
    return upToNul(cp1251()->fromUnicode(text));
}

QString fromLocal8BitString(const std::string &text)
{
    // A std::string may hold a NUL inside; strlen cuts there, where size() would carry the rest
    // into the result.
    return QString::fromLocal8Bit(text.c_str(), int(std::strlen(text.c_str())));
}

std::string toLocal8BitString(const QString &text)
{
    return upToNul(text.toLocal8Bit());
}

QString fromCString(const char *text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

std::string programDataDir()
{
    std::string path = specialFolderPath(kCsidlPersonal);
    if (path.empty())
        path = currentDriveRoot();
    if (path.empty())
        return std::string();
    return makePath(appendBackslash(path) + "TARNEL");
}

std::string specialFolderPath(int csidl)
{
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case kCsidlPersonal:
        location = QStandardPaths::DocumentsLocation;
        break;
    case kCsidlAppData:
        location = QStandardPaths::AppDataLocation;
        break;
    default:
        return std::string();
    }
    // Qt only names the place here and does not promise that it exists, hence the makePath below.
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return std::string();
    // Asked with "create": a folder that is missing is made.
    return makePath(toLocal8BitString(path));
}

std::string appendBackslash(const std::string &path)
{
    if (!path.empty() && path.back() == kSeparator)
        return path;
    return path + kSeparator;
}

std::string currentDriveRoot()
{
    // For "/home/u" the first separator is at 0 and the result is "/"; for "C:/work" it is at 2
    // and the result is "C:/".
    const std::string current = toLocal8BitString(QDir::currentPath());
    const std::string::size_type separator = current.find(kSeparator);
    if (separator == std::string::npos)
        return std::string();
    return current.substr(0, separator + 1);
}

std::string makePath(const std::string &path)
{
    if (path.empty())
        return std::string();
    const QString local = fromLocal8BitString(path);
    QDir().mkpath(local);
    // The result of mkpath is not used: the test afterwards decides, so a plain file standing at
    // that path also gives "".
    return QFileInfo(local).isDir() ? path : std::string();
}

std::string tempDir()
{
    return toLocal8BitString(QDir::tempPath());
}

std::string windowsDir()
{
    return std::string();
}

std::string appDataDir()
{
    std::string path = specialFolderPath(kCsidlAppData);
    if (path.empty())
        path = windowsDir();
    if (path.empty())
        path = tempDir();
    if (path.empty())
        path = currentDriveRoot();
    return path;
}

const char *envValue(const char *name)
{
    // The pointer belongs to the process environment: do not free it, and copy the text if the
    // environment may change later.
    const char *value = name != nullptr ? std::getenv(name) : nullptr;
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

timerResolutionGuard::timerResolutionGuard() = default;

timerResolutionGuard::~timerResolutionGuard() = default;
