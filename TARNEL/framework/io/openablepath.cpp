/*
 * Judges a file node by its type bits and opens descriptors on that verdict. An empty string means
 * no objection throughout, so the path check and the descriptor check share one set of cases.
 * openFile applies them before and after ::open, because the path may name another node by then.
 */
#include "openablepath.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zor::files {

QString modeRefusal(mode_t mode, Use use)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISFIFO(mode))
        return QStringLiteral("Это именованный канал, а не файл");
    if (S_ISSOCK(mode))
        return QStringLiteral("Это сокет, а не файл");
    if (S_ISDIR(mode))
        return QStringLiteral("Это папка, а не файл");
    // A character or block device: written in place, as an export to a
    // printer's device would be, but a read of it may wait for ever.
    if (use == Use::Write)
        return QString();
    return QStringLiteral("Это устройство, а не файл");
}

QString openRefusal(const QString &path, Use use)
{
    struct stat st;
    // stat follows links, so a link is judged by what it points to. Any failure of stat, not just
    // a missing file, counts as no refusal.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return modeRefusal(st.st_mode, use);
}

int openFile(const QString &path, int flags, mode_t mode, Use use, QString *refusal)
{
    QString why = openRefusal(path, use);
    if (!why.isEmpty()) {
        if (refusal != nullptr)
            *refusal = why;
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0)
        why = modeRefusal(st.st_mode, use);
    const int status = ::fcntl(fd, F_GETFL);
    if (why.isEmpty() && status != -1 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0)
        return fd;
    // ::close may overwrite errno, so the number is kept before it.
    const int error = errno;
    ::close(fd);
    if (!why.isEmpty() && refusal != nullptr)
        *refusal = why;
    errno = why.isEmpty() ? error : EINVAL;
    return -1;
}

} // namespace zor::files
