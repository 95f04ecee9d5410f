#include "filehold.h"

#include "lockfilereading.h"
#include "lockholder.h"
#include "lockrefusal.h"
#include "openablepath.h"
#include "privatename.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::io {

namespace {

// Never a link followed, never a wait for the other end of a pipe, never a
// device made the controlling terminal.
constexpr int kLockOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// How often a start opens the lock's place again after finding that another
// file was put there while it locked the one it had opened.
constexpr int kPlaceTries = 20;
// What a lock's name ends in.
constexpr char kLockEnding[] = ".lock";
// Hexadecimal digits of the whole name's digest in a long name's lock.
constexpr int kDigestChars = 16;

// Closed when the attempt gives up on it; closing lets go of its lock.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int take()
    {
        const int out = fd;
        fd = -1;
        return out;
    }
};

FileInUse inUse(const QString &text)
{
    return FileInUse(text.toUtf8().toStdString());
}

QString linkRefusal(const QString &target)
{
    return QStringLiteral("Это ссылка на %1, а не файл").arg(target);
}

// What is wrong with what stands at the lock's place, as a sentence; empty
// for a plain file or for nothing there.  It only looks: nothing is opened,
// so nothing can wait.
QString nodeWhy(const QByteArray &name, const QString &lockPath)
{
    struct stat node;
    if (::lstat(name.constData(), &node) != 0 || S_ISREG(node.st_mode))
        return QString();
    if (!S_ISLNK(node.st_mode))
        return zor::files::modeRefusal(node.st_mode, zor::files::Use::Read);
    const QString target = QFileInfo(lockPath).symLinkTarget();
    struct stat led;
    if (::stat(name.constData(), &led) != 0) {
        if (errno == ENOENT)
            return QStringLiteral("Это ссылка на несуществующий файл %1").arg(target);
        return linkRefusal(target);
    }
    const QString why = zor::files::modeRefusal(led.st_mode, zor::files::Use::Read);
    return why.isEmpty() ? linkRefusal(target) : why;
}

bool isThere(const QByteArray &name)
{
    struct stat node;
    return ::lstat(name.constData(), &node) == 0;
}

// Whether the lock's place still names the file `opened` describes.
bool samePlace(const QByteArray &name, const struct stat &opened)
{
    struct stat node;
    return ::lstat(name.constData(), &node) == 0 && S_ISREG(node.st_mode) && node.st_dev == opened.st_dev
           && node.st_ino == opened.st_ino;
}

QString whyNotWritable(const struct stat &lock)
{
    if (lock.st_uid != ::geteuid())
        return QStringLiteral("она принадлежит другому пользователю");
    return QStringLiteral("нет прав на запись в неё");
}

// Whether an opening's or a lock's failure (error: errno) says that the
// folder cannot hold a lock at all: there is no folder, this process may not
// make files in it, it cannot be written, or its file system keeps no such
// locks.  No save of this process can land there either (a save makes its
// new file beside the old one), or else no other program can hold the file
// there.
bool placeHoldsNoLock(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOLCK:
    case EOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

// Why an opening of the lock file that stands there failed (error: errno):
// this process out of descriptors or memory, or the file itself.
QString openFailure(const QString &path, const QString &lockPath, int error)
{
    if (error == EMFILE || error == ENFILE || error == ENOMEM)
        return unopenableRefusal(path, lockPath, error);
    return unreadableRefusal(path, lockPath, error);
}

// Whether an opening of what stood at the lock's place failed because it is
// gone or another node took its place: looked at again.
bool placeChanged(int error)
{
    return error == ENOENT || error == ELOOP || error == EISDIR || error == ENXIO;
}

// The name the lock file named name is moved aside to first at its end (a
// private name of its own, the same for every end of that lock), where a
// start looks for what a killed end left.
QByteArray asideOf(const QByteArray &name)
{
    return zor::files::privateNameFor(zor::files::folderOf(name), name.mid(name.lastIndexOf('/') + 1));
}

// Removes the lock file open at fd from name's place, and nothing else.  A
// look at the place and a removal after it would remove what another
// program renamed there in between (a pipe swapped in, say); so what looks
// like the file is first moved aside to its aside name (a fresh private
// name while that one is taken: another end of the lock under way, whose
// kill would leave it where no start looks), in one rename that replaces
// nothing, then looked at again through that name and removed only if it
// is the file open at fd, else put back.  Where nothing can be moved aside
// (the file system renames only by replacing) the lock file stays: a later
// start takes it over.
void removeOwn(const QByteArray &name, int fd)
{
    struct stat own;
    if (::fstat(fd, &own) != 0 || !samePlace(name, own))
        return;
    const auto moveTo = [&name](const QByteArray &to) {
        return ::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    };
    QByteArray aside = asideOf(name);
    int error = moveTo(aside);
    if (error == EEXIST)
        aside = zor::files::makeUnderPrivateName(zor::files::folderOf(name), moveTo, &error);
    if (error != 0)
        return;
    struct stat node;
    if (::lstat(aside.constData(), &node) == 0 && node.st_dev == own.st_dev && node.st_ino == own.st_ino) {
        ::unlink(aside.constData());
        return;
    }
    // Not its own: back to its name, unless a start made a new lock file
    // there in that instant, which is not replaced either.
    ::renameat2(AT_FDCWD, aside.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE);
}

void writeAt(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, std::size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// A holder killed between moving its lock file aside and removing it left
// it at its aside name, and nothing else ever removes it.  Removed by a
// start that holds the lock: only a file in the lock's own form whose lines
// name this lock (lockName), and only once this start holds its kernel's
// lock too, so that no holder is still in its end; removed as a hold's end
// removes its own.  One look at one name, never a reading of the folder: a
// configuration beside many files would pay for them at every start.
void removeLeftAside(const QByteArray &aside, const QByteArray &lockName)
{
    struct stat node;
    if (::lstat(aside.constData(), &node) != 0 || !S_ISREG(node.st_mode) || node.st_size > kMaxLockBytes)
        return;
    Descriptor left{::open(aside.constData(), O_RDONLY | kLockOpenFlags)};
    if (left.fd < 0 || ::fstat(left.fd, &node) != 0 || !S_ISREG(node.st_mode) || node.st_nlink != 1
        || ::flock(left.fd, LOCK_EX | LOCK_NB) != 0)
        return;
    const LockText text = readLockText(left.fd);
    if (text.whole && text.lockName == lockName)
        removeOwn(aside, left.fd);
}

// The lock's name for the file named name in folder: the name and ".lock";
// where that is longer than the folder's file system takes, the name cut
// short (at a character's start) with a digest of the whole name between
// it and ".lock", so that every name the file system takes has a lock that
// fits, the same for every workbench.
QByteArray lockNameOf(const QByteArray &folder, const QByteArray &name)
{
    const QByteArray ending(kLockEnding);
    long longest = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    if (name.size() + ending.size() <= longest)
        return name + ending;
    const QByteArray digest = '.'
                              + QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(kDigestChars);
    int keep = int(longest) - ending.size() - digest.size();
    while (keep > 0 && (static_cast<unsigned char>(name.at(keep)) & 0xC0) == 0x80)
        --keep;
    return name.left(keep) + digest + ending;
}

} // namespace

FileHold::FileHold(const QString &path) : FileHold(FileIdentity(path)) {}

FileHold::FileHold(const FileIdentity &identity) : identity_(identity), lockPath_(lockPathOf(identity))
{
    const QString path = QFile::decodeName(identity.given());
    const QByteArray name = QFile::encodeName(lockPath_);
    for (int attempt = 0; attempt < kPlaceTries; ++attempt) {
        // Looked at first, so that a pipe or a device standing there is not
        // even opened; the opened file is checked again below, since another
        // node may be put there in between.
        const QString why = nodeWhy(name, lockPath_);
        if (!why.isEmpty())
            throw inUse(nodeRefusal(path, lockPath_, why));
        bool writable = true;
        // Made new, or else opened as it stands: either way this attempt
        // knows whether the file is its own making.
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | kLockOpenFlags, 0666);
        const bool made = fd >= 0;
        if (!made && errno != EEXIST) {
            const int error = errno;
            // A full descriptor table fails an opening before it looks.
            if (isThere(name)) {
                if (!nodeWhy(name, lockPath_).isEmpty())
                    continue;
                throw inUse(openFailure(path, lockPath_, error));
            }
            if (placeHoldsNoLock(error))
                return;
            throw inUse(uncreatableRefusal(path, lockPath_, error));
        }
        if (!made) {
            fd = ::open(name.constData(), O_RDWR | kLockOpenFlags);
            if (fd < 0) {
                const int error = errno;
                if (placeChanged(error))
                    continue;
                if (error == EROFS)
                    return;
                if (error != EACCES && error != EPERM)
                    throw inUse(openFailure(path, lockPath_, error));
                // Not this user's to write: whether another program holds
                // it can still be told, and who.
                writable = false;
                fd = ::open(name.constData(), O_RDONLY | kLockOpenFlags);
                if (fd < 0) {
                    if (placeChanged(errno))
                        continue;
                    throw inUse(unreadableRefusal(path, lockPath_, errno));
                }
            }
        }
        Descriptor lock{fd};
        struct stat opened;
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            if (made)
                removeOwn(name, fd);
            throw inUse(unreadableRefusal(path, lockPath_, error));
        }
        if (!S_ISREG(opened.st_mode))
            throw inUse(nodeRefusal(path, lockPath_, zor::files::modeRefusal(opened.st_mode, zor::files::Use::Read)));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                throw inUse(heldRefusal(path, lockPath_, readLockText(fd)));
            if (error == EINTR)
                continue;
            // The file this attempt made would stand there unheld.
            if (made)
                removeOwn(name, fd);
            if (placeHoldsNoLock(error)) {
                // Another workbench may hold it where its kernel's lock can
                // be taken (a process let through): one named there that
                // lives and holds it is a holder all the same.  Any other
                // lock is left as a killed holder's, for the save's own
                // check of the file to judge.
                const LockText lines = made ? LockText() : readLockText(fd);
                if (namesLiveHolder(lines, opened.st_ino))
                    throw inUse(heldRefusal(path, lockPath_, lines));
                return;
            }
            throw inUse(unlockableRefusal(path, lockPath_, error));
        }
        // A lock on a file that its place no longer names (a hold that ended
        // removed it, or another file was renamed over it) would hold
        // nothing: a start after it would make a new file and lock that.
        if (::fstat(fd, &opened) != 0 || !samePlace(name, opened))
            continue;
        // Writing into a file with other names would change what they name.
        if (opened.st_nlink != 1)
            throw inUse(linkedFileRefusal(path, lockPath_));
        // Never read to its end nor cut: it is someone's file, not a lock.
        if (opened.st_size > kMaxLockBytes)
            throw inUse(bigFileRefusal(path, lockPath_, qint64(opened.st_size)));
        // A small file of someone's own (notes, say) is not a lock either:
        // only an empty one or one in the lock's form is taken.
        const LockText left = opened.st_size > 0 ? readLockText(fd) : LockText();
        if (opened.st_size > 0 && !left.whole)
            throw inUse(strangeFileRefusal(path, lockPath_, qint64(opened.st_size)));
        if (!writable)
            throw inUse(notReplaceableRefusal(path, lockPath_, left, whyNotWritable(opened)));
        left_ = left;
        // Emptied first: a start that reads it meanwhile finds no lines
        // rather than a killed holder's.  Only the refusals read them; a
        // lock whose lines could not be written holds all the same.
        const QByteArray lockName = name.mid(name.lastIndexOf('/') + 1);
        if (::ftruncate(fd, 0) == 0)
            writeAt(fd, ownLockText(lockName));
        fd_ = lock.take();
        removeLeftAside(asideOf(name), lockName);
        return;
    }
    throw inUse(churnRefusal(path, lockPath_));
}

FileHold::~FileHold()
{
    release();
}

FileHold::FileHold(FileHold &&other) noexcept
    : identity_(std::move(other.identity_)), lockPath_(std::move(other.lockPath_)), fd_(other.fd_),
      left_(std::move(other.left_))
{
    other.fd_ = -1;
}

FileHold &FileHold::operator=(FileHold &&other) noexcept
{
    if (this != &other) {
        release();
        identity_ = std::move(other.identity_);
        lockPath_ = std::move(other.lockPath_);
        fd_ = other.fd_;
        left_ = std::move(other.left_);
        other.fd_ = -1;
    }
    return *this;
}

void FileHold::release() noexcept
{
    if (fd_ < 0)
        return;
    // Removed while still locked: a start that opened it meanwhile finds its
    // place empty once it has the lock, and makes a new one.
    removeOwn(QFile::encodeName(lockPath_), fd_);
    ::close(fd_);
    fd_ = -1;
}

QString FileHold::lockPathOf(const QString &path)
{
    return lockPathOf(FileIdentity(path));
}

QString FileHold::lockPathOf(const FileIdentity &identity)
{
    // Named by the folder's real path, as the refusals show it; the folder
    // itself is the one the identity knows, however it was reached.
    char resolved[PATH_MAX];
    const QByteArray folder = ::realpath(identity.folder().constData(), resolved) != nullptr
                                  ? QByteArray(resolved)
                                  : QFile::encodeName(
                                      QFileInfo(QFile::decodeName(identity.folder())).absoluteFilePath());
    return QFile::decodeName(pathInFolder(folder, lockNameOf(folder, identity.name())));
}

} // namespace qvo::io
