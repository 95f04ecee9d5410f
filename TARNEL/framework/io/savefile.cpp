#include "savefile.h"

#include "privatename.h"

#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zor::files {

namespace {

// The links a target may pass through before the file it names (the
// system's own limit).
constexpr int kMaxLinks = 40;
// Fresh names tried when each already stands in the folder.
constexpr int kNameTries = 100;

// The file a chain of links ends at, or name itself.
QString linkEnd(const QString &name)
{
    QFileInfo info(name);
    for (int i = 0; i < kMaxLinks && info.isSymLink(); ++i)
        info = QFileInfo(info.symLinkTarget());
    return info.filePath();
}

} // namespace

SaveFile::SaveFile(const QString &name) : target_(name) {}

SaveFile::~SaveFile()
{
    discard();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || (mode & ~(QIODevice::Truncate | QIODevice::Text)) != QIODevice::WriteOnly)
        return false;
    unsetError();
    cancelled_ = false;
    direct_ = false;
    final_ = QFile::encodeName(linkEnd(target_));
    struct stat previous;
    const bool existing = ::stat(final_.constData(), &previous) == 0 && S_ISREG(previous.st_mode);
    // A file the operator may not write is not replaced either.
    if (existing && ::access(final_.constData(), W_OK) != 0)
        return fail(errno);
    int fd = -1;
    for (int attempt = 0; attempt < kNameTries && fd < 0; ++attempt) {
        temporary_ = privateNameIn(folderOf(final_));
        // No one else's until it has the previous file's permissions.
        fd = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        temporary_.clear();
        if (!(directFallback_ && error == EACCES))
            return fail(error);
        fd = ::open(final_.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return fail(errno);
        direct_ = true;
    } else if (existing) {
        ::fchmod(fd, previous.st_mode & 07777);
    }
    if (!QFile::open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    if (cancelled_ || !flush() || error() != QFileDevice::NoError) {
        discard();
        return false;
    }
    // On disk before it takes the target's name; a file system that cannot
    // sync says so, and the file is renamed all the same.
    if (!direct_ && ::fsync(handle()) != 0 && errno != EINVAL)
        return fail(errno);
    QFile::close();
    if (error() != QFileDevice::NoError) {
        discard();
        return false;
    }
    if (direct_)
        return true;
    if (::rename(temporary_.constData(), final_.constData()) != 0)
        return fail(errno);
    temporary_.clear();
    return true;
}

void SaveFile::close()
{
    discard();
}

void SaveFile::discard()
{
    if (isOpen())
        QFile::close();
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
}

bool SaveFile::fail(int error)
{
    discard();
    setErrorString(qt_error_string(error));
    return false;
}

} // namespace zor::files
