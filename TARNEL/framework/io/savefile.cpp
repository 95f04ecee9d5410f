#include "savefile.h"

#include "privatename.h"
#include "systemerror.h"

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

// The file a chain of links ends at, or name itself.
QString linkEnd(const QString &name)
{
    QFileInfo info(name);
    for (int i = 0; i < kMaxLinks && info.isSymLink(); ++i)
        info = QFileInfo(info.symLinkTarget());
    return info.filePath();
}

// Where a process's descriptors have names that a link can be made from.
constexpr char kOwnDescriptors[] = "/proc/self/fd";

// 0, or the errno of a failed sync; a file system that cannot sync says so
// (EINVAL), and is taken as synced.
int syncError(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

// A folder its user may write but not list cannot be opened to be synced
// (EACCES): the file is in place all the same, as every other program leaves
// it.  Any other failure to open it (a full descriptor table) is the sync's.
int syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? 0 : errno;
    const int error = syncError(fd);
    ::close(fd);
    return error;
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
    underName_.clear();
    failure_ = NoError;
    cancelled_ = false;
    replaced_ = false;
    direct_ = false;
    reserved_ = false;
    cut_ = false;
    previousSize_ = 0;
    unnamed_ = false;
    final_ = QFile::encodeName(linkEnd(target_));
    folder_ = folderOf(final_);
    struct stat previous;
    const bool existing = ::stat(final_.constData(), &previous) == 0 && S_ISREG(previous.st_mode);
    // A file the operator may not write is not replaced either.
    if (existing && ::access(final_.constData(), W_OK) != 0)
        return fail(errno, Step::Replace);
    // No one else's until it has the previous file's permissions.
    const mode_t start = existing ? 0600 : 0666;
    // Unnamed only where commit() can name it: through /proc, the one way
    // open to a process without the right to read every file.
    int fd = ::access(kOwnDescriptors, F_OK) == 0 ? ::open(folder_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, start)
                                                  : -1;
    unnamed_ = fd >= 0;
    // Refused where the file system makes no unnamed files; any other
    // reason the named way meets again and reports.
    if (fd < 0 && !openNamed(existing, &fd))
        return false;
    if (existing && !direct_)
        ::fchmod(fd, previous.st_mode & 07777);
    // Unbuffered: every write reaches writeData, which keeps the reason of
    // a short one.  Closed by commit() and discard(), not by Qt, which
    // keeps no reason of a failed close.
    if (!QFile::open(fd, mode | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        return fail(EBADF, Step::Make);
    }
    return true;
}

bool SaveFile::openNamed(bool existing, int *fd)
{
    int error = 0;
    temporary_ = makeUnderPrivateName(
        folder_,
        [&](const QByteArray &name) {
            *fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existing ? 0600 : 0666);
            return *fd >= 0 ? 0 : errno;
        },
        &error);
    if (!temporary_.isEmpty())
        return true;
    if (!(directFallback_ && error == EACCES))
        return fail(error, Step::Make);
    return openDirect(fd);
}

bool SaveFile::openDirect(int *fd)
{
    *fd = ::open(final_.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (*fd < 0)
        return fail(errno, Step::Direct);
    direct_ = true;
    struct stat st;
    previousSize_ = ::fstat(*fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
    // The room for the whole new content, taken before a byte of the old is
    // touched: written over in place, the old content's own blocks and the
    // reserved ones are all it needs.  Past the end (KEEP_SIZE) the file
    // keeps its length and its content until the writing reaches there.
    if (reserveBytes_ == 0) {
        reserved_ = true;
    } else if (reserveBytes_ > 0) {
        if (::fallocate(*fd, FALLOC_FL_KEEP_SIZE, 0, off_t(reserveBytes_)) == 0) {
            reserved_ = true;
        } else if (errno != EOPNOTSUPP && errno != ENOSYS) {
            const int error = errno;
            // What a refused reservation took past the end goes back.
            ::ftruncate(*fd, off_t(previousSize_));
            ::close(*fd);
            return fail(error, Step::Reserve);
        }
    }
    if (reserved_)
        return true;
    // Nothing could be reserved: the old content goes at once, and its room
    // with it, to the new.
    if (::ftruncate(*fd, 0) != 0) {
        const int error = errno;
        ::close(*fd);
        return fail(error, Step::Direct);
    }
    cut_ = previousSize_ > 0;
    return true;
}

qint64 SaveFile::writeData(const char *data, qint64 len)
{
    if (failure_ != NoError)
        return -1;
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::write(handle(), data + done, std::size_t(len - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that makes no progress on a plain file: no room left.
            note(n < 0 ? errno : ENOSPC, Step::Write);
            return -1;
        }
        cut_ = cut_ || direct_;
        done += n;
    }
    return done;
}

int SaveFile::nameUnnamed()
{
    const QByteArray self = kOwnDescriptors + ('/' + QByteArray::number(handle()));
    int error = 0;
    temporary_ = makeUnderPrivateName(
        folder_,
        [&self](const QByteArray &name) {
            return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        },
        &error);
    if (temporary_.isEmpty())
        return error;
    unnamed_ = false;
    return 0;
}

bool SaveFile::commit()
{
    if (!isOpen())
        return false;
    if (cancelled_ || failure_ != NoError) {
        discard();
        return false;
    }
    // Written over in place, the file ends where the new content does.
    if (direct_ && reserved_) {
        const off_t end = ::lseek(handle(), 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(handle(), end) != 0)
            return fail(errno, Step::Write);
        // An empty content cuts the old one without a write.
        cut_ = cut_ || end != previousSize_;
    }
    // On disk before it takes the target's name; written in place, before
    // it is called saved, as every other save is: a power loss would
    // otherwise leave it short or empty.
    if (const int error = syncError(handle()))
        return fail(error, Step::Write);
    if (unnamed_) {
        if (const int error = nameUnnamed())
            return fail(error, Step::Name);
    }
    const int fd = handle();
    QFile::close();
    // A file system that writes only at the close (a network one) reports
    // a full disk or quota there.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(errno, Step::Write);
    if (error() != QFileDevice::NoError)
        return fail(EIO, Step::Write);
    if (direct_)
        return true;
    if (::rename(temporary_.constData(), final_.constData()) != 0)
        return fail(errno, Step::Rename);
    temporary_.clear();
    replaced_ = true;
    if (const int error = syncFolder(folder_)) {
        note(error, Step::FolderSync);
        return false;
    }
    return true;
}

void SaveFile::close()
{
    discard();
}

void SaveFile::discard()
{
    if (isOpen()) {
        const int fd = handle();
        // Written over in place: an untouched file gives back the room
        // reserved past its end, a touched one ends where the new content
        // does, with no old tail after it.
        if (direct_ && reserved_) {
            const off_t end = cut_ ? ::lseek(fd, 0, SEEK_CUR) : off_t(previousSize_);
            if (end >= 0)
                ::ftruncate(fd, end);
        }
        // Qt's close forgets the reason of a failure recorded before it (a
        // failed sync): the caller reads it after.
        const QString reason = errorString();
        QFile::close();
        ::close(fd);
        if (failure_ != NoError)
            setErrorString(reason);
    }
    if (!temporary_.isEmpty())
        ::unlink(temporary_.constData());
    temporary_.clear();
    unnamed_ = false;
}

void SaveFile::note(int error, Step step)
{
    if (failure_ != NoError)
        return;
    if (error == ENOSPC || error == EDQUOT)
        failure_ = ResourceError;
    else
        failure_ = step == Step::Direct || step == Step::Reserve ? OpenError : WriteError;
    // One sentence: the step, then why.
    const QString reason = QStringLiteral(": ") + reasonAfterColon(systemErrorText(error));
    setErrorString(stepText(step, true) + reason);
    // The end of a link is another path than the one the line above names.
    underName_ = stepText(step, QFile::decodeName(final_) != target_) + reason;
}

QString SaveFile::stepText(Step step, bool named) const
{
    const QString path = QFile::decodeName(final_);
    const QString folder = QFile::decodeName(folder_);
    // Unnamed, it is the file the line above names.
    const QString file = named ? QStringLiteral("Файл %1").arg(path) : QStringLiteral("Файл");
    switch (step) {
    case Step::Replace:
        return QStringLiteral("%1 нельзя заменить").arg(file);
    case Step::Make:
        return QStringLiteral("Новый файл в папке %1 не удаётся создать").arg(folder);
    case Step::Direct:
        return QStringLiteral("%1 не удаётся открыть для записи").arg(file);
    case Step::Reserve:
        break;
    case Step::Write:
        if (!direct_)
            return QStringLiteral("%1 не удаётся сохранить").arg(file);
        if (cut_)
            return QStringLiteral("%1 переписывался на месте, и его прежнее содержимое потеряно").arg(file);
        break;
    case Step::Name:
        return QStringLiteral("Новому файлу в папке %1 не удаётся дать имя").arg(folder);
    case Step::Rename:
        // Named by the file it was to become: the new file is gone by the
        // time the operator reads this.
        return named ? QStringLiteral("Новый файл не удаётся переименовать в %1").arg(path)
                     : QStringLiteral("Новому файлу не удаётся дать это имя");
    case Step::FolderSync:
        return QStringLiteral("%1 заменён, но папку %2 не удаётся записать на диск").arg(file, folder);
    }
    // Written in place and left as it was.
    return QStringLiteral("%1 не удаётся переписать на месте, он остался прежним").arg(file);
}

bool SaveFile::fail(int error, Step step)
{
    note(error, step);
    discard();
    return false;
}

} // namespace zor::files
