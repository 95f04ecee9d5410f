#include "filehold.h"

#include "lockfilereading.h"
#include "lockrefusal.h"
#include "openablepath.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

namespace qvo::io {

namespace {

// A lock file that cannot be read was left by a program that ended between
// making it and writing its few bytes into it; once it is this old, no one
// is writing it any more.
constexpr qint64 kUnreadableLockAgeMs = 10000;
// A program writes its lock within this long of making it.
constexpr qint64 kFreshLockAgeMs = 1000;
// How long a start waits for another one that is taking a left-behind lock
// over, or writing its new one, to be done; then it tells who holds the file.
constexpr qint64 kTakeoverWaitMs = 5000;
constexpr unsigned long kTakeoverPollMs = 10;

// Where QLockFile keeps the lock of a takeover: two starts that find a
// left-behind lock at once do not both remove it.
QString takeoverLockOf(const QString &lockPath)
{
    return lockPath + QStringLiteral(".rmlock");
}

qint64 ageMs(const LockFileReading &lock)
{
    return lock.written.isValid() ? qAbs(lock.written.msecsTo(QDateTime::currentDateTime())) : -1;
}

bool brokenFor(const LockFileReading &lock, qint64 moreThanMs)
{
    return lock.kind == LockFileReading::Kind::Broken && lock.plainFile && ageMs(lock) > moreThanMs;
}

bool beingWritten(const LockFileReading &lock)
{
    return lock.kind == LockFileReading::Kind::Broken && lock.plainFile && ageMs(lock) >= 0
           && ageMs(lock) <= kFreshLockAgeMs;
}

bool heldByARunningProgram(const LockFileReading &lock)
{
    if (lock.kind != LockFileReading::Kind::Named)
        return false;
    const LockHolder::State state = holderOf(lock).state;
    return state == LockHolder::State::Running || state == LockHolder::State::Unknown;
}

// Another program holds the lock of a takeover, or is writing it.
bool takeoverUnderWay(const QString &lockPath)
{
    const LockFileReading taker = readLockFile(takeoverLockOf(lockPath));
    return heldByARunningProgram(taker) || beingWritten(taker);
}

// Another program is changing the lock right now: writing the one it has
// just made, or taking a left-behind one over.  takerSeen: whether a
// takeover was under way just before the lock was read.
bool changeUnderWay(const LockFileReading &lock, bool takerSeen)
{
    if (beingWritten(lock))
        return true;
    return takerSeen && lock.kind == LockFileReading::Kind::Named && isLeftBehind(holderOf(lock));
}

// QLockFile opens what stands at the lock's place, and beside it, with a
// plain blocking open and reads it to its end: a pipe there would hang it,
// a device feed it for ever.  Such a node is refused before it looks.
void refuseWhatIsNoFile(const QString &path, const QString &lockPath)
{
    const QString why = zor::files::openRefusal(lockPath, zor::files::Use::Read);
    if (!why.isEmpty()) {
        LockFileReading lock;
        lock.kind = LockFileReading::Kind::NotFile;
        lock.why = why;
        throw FileInUse(lockRefusal(path, lockPath, lock).toUtf8().toStdString());
    }
    const QString takeover = takeoverLockOf(lockPath);
    const QString takeoverWhy = zor::files::openRefusal(takeover, zor::files::Use::Read);
    if (!takeoverWhy.isEmpty())
        throw FileInUse(takeoverNodeRefusal(path, lockPath, takeover, takeoverWhy).toUtf8().toStdString());
}

} // namespace

FileHold::FileHold(const QString &path) : lockPath_(lockPathOf(path))
{
    auto lock = std::make_unique<QLockFile>(lockPath_);
    // By default a lock older than half a minute counts as left behind, and a
    // second workbench started later would take the file of one that runs.
    lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    bool removedBroken = false;
    LockFileReading seen;
    for (;;) {
        refuseWhatIsNoFile(path, lockPath_);
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            return;
        }
        if (lock->error() != QLockFile::LockFailedError)
            return;
        // Read after the failed attempt, never before: what it names is the
        // holder now, not one that was there a moment ago.  The takeover's
        // lock first: a takeover that ends in between has put its new lock
        // in place by the time the lock itself is read.
        const bool takerSeen = takeoverUnderWay(lockPath_);
        seen = readLockFile(lockPath_);
        const bool expired = waited.elapsed() > kTakeoverWaitMs;
        if (seen.kind == LockFileReading::Kind::Missing && !expired) {
            // Its holder has just let go.
            continue;
        }
        if (!removedBroken && brokenFor(seen, kUnreadableLockAgeMs)) {
            removedBroken = true;
            lock->removeStaleLockFile();
            continue;
        }
        if (expired || !changeUnderWay(seen, takerSeen))
            break;
        QThread::msleep(kTakeoverPollMs);
    }
    throw FileInUse(lockRefusal(path, lockPath_, seen).toUtf8().toStdString());
}

FileHold::~FileHold() = default;
FileHold::FileHold(FileHold &&other) noexcept = default;
FileHold &FileHold::operator=(FileHold &&other) noexcept = default;

QString FileHold::lockPathOf(const QString &path)
{
    const QFileInfo file(path);
    QString real = file.canonicalFilePath();
    if (real.isEmpty()) {
        // Not there yet: its folder's real name, and its own.
        const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
        real = (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
    }
    return real + QStringLiteral(".lock");
}

} // namespace qvo::io
