#include "conffile.h"

#include "contentdigest.h"
#include "domarchive.h"
#include "exceptions.h"
#include "filehold.h"
#include "openablepath.h"
#include "serializable.h"

#include <QFile>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvo::io {

ConfFile::ConfFile(ISerializable *root) : root(root) {}

bool ConfFile::Mark::operator==(const Mark &other) const
{
    return known == other.known && device == other.device && inode == other.inode && size == other.size
           && seconds == other.seconds && nanoseconds == other.nanoseconds && changeSeconds == other.changeSeconds
           && changeNanoseconds == other.changeNanoseconds;
}

ConfFile::Mark ConfFile::markOf(const std::string &path)
{
    Mark mark;
    // What is no plain file (a folder, a pipe) is for the save's own
    // refusal to name.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return mark;
    mark.known = true;
    mark.device = st.st_dev;
    mark.inode = st.st_ino;
    mark.size = st.st_size;
    mark.seconds = st.st_mtim.tv_sec;
    mark.nanoseconds = st.st_mtim.tv_nsec;
    mark.changeSeconds = st.st_ctim.tv_sec;
    mark.changeNanoseconds = st.st_ctim.tv_nsec;
    return mark;
}

namespace {

// Bytes read at a time for a file's digest.
constexpr int kDigestPiece = 64 * 1024;

// The digest of the content of the regular file at path; empty where it
// cannot be read whole.
QByteArray contentDigestOf(const QByteArray &path)
{
    const int fd = zor::files::openFile(QFile::decodeName(path), O_RDONLY | O_CLOEXEC, 0, zor::files::Use::Read,
                                        nullptr);
    if (fd < 0)
        return QByteArray();
    ContentDigest digest;
    QByteArray piece(kDigestPiece, Qt::Uninitialized);
    bool whole = false;
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), std::size_t(piece.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        digest.add(piece.constData(), n);
    }
    ::close(fd);
    return whole ? digest.result() : QByteArray();
}

// The one text for a well-formed document of another kind.
NotConfiguration notConfiguration(const QString &name)
{
    return NotConfiguration(
        QStringLiteral("Файл %1 не является файлом конфигурации.").arg(name).toUtf8().toStdString());
}

} // namespace

bool ConfFile::sameFile(const std::string &path) const
{
    const FileIdentity identity(QByteArray::fromStdString(path));
    return sameFile(identity, markOf(identity.path().toStdString()));
}

bool ConfFile::sameFile(const FileIdentity &identity, const Mark &now) const
{
    return !seenFile.isEmpty() && qvo::io::sameFile(identity, now.node(), seenFile, seen.node());
}

bool ConfFile::unchangedSince(const FileIdentity &identity, const Mark &now) const
{
    if (now == seen)
        return true;
    // A change of the file's rights or owner, or a new link to it (one
    // through which it was saved), moves its change time and nothing else:
    // its content tells whether anyone changed it.
    const bool onlyChangeTime = now.known && now.device == seen.device && now.inode == seen.inode
                                && now.size == seen.size && now.seconds == seen.seconds
                                && now.nanoseconds == seen.nanoseconds;
    return onlyChangeTime && !seenDigest.isEmpty() && contentDigestOf(identity.path()) == seenDigest;
}

void ConfFile::remember(const FileIdentity &identity, const QByteArray &digest)
{
    seen = markOf(identity.path().toStdString());
    seenFile = identity;
    seenDigest = digest;
}

void ConfFile::load(const std::string &path)
{
    if (!root)
        throw std::runtime_error("ConfFile pourly created");
    const FileIdentity identity(QByteArray::fromStdString(path));
    // Taken before the reading: a change made while it reads makes the next
    // save ask rather than pass unseen.
    const Mark before = markOf(identity.path().toStdString());
    DOMArchive archive;
    archive.set_throw(true);
    const QString name = QString::fromLocal8Bit(path.c_str());
    try {
        archive.read_file(path, *root->metaobject());
    } catch (const SyntaxError &e) {
        // A configuration cut short (a copy stopped half-way) does not parse
        // either: the sentence allows for it.
        throw NotConfiguration(QStringLiteral("Файл %1 повреждён или не является файлом конфигурации.\n%2")
                                   .arg(name, QString::fromUtf8(e.place()))
                                   .toUtf8()
                                   .toStdString());
    } catch (const OtherDocument &) {
        // A file of another kind would be read as a configuration of
        // defaults, which the next save writes over the operator's document.
        throw notConfiguration(name);
    }
    archive.deserialize(root);
    file_name_ = path;
    seen = before;
    seenFile = identity;
    seenDigest = archive.digest;
}

void ConfFile::save_as(const std::string &path, Replace how)
{
    save_as(FileIdentity(QByteArray::fromStdString(path)), how);
}

void ConfFile::save_as(const FileIdentity &identity, Replace how)
{
    if (!root)
        throw std::runtime_error("ConfFile pourly created");
    const std::string path = identity.given().toStdString();
    lastReplaced = false;
    // Another program (another workbench that held the file while this one
    // could not) may have saved its work there since: replacing it
    // unasked would lose that work, under whichever path the file is saved
    // (a link, its target, a path through "..", another mount of its
    // folder).  A file gone since replaces nothing.
    const Mark now = markOf(identity.path().toStdString());
    const bool same = sameFile(identity, now);
    const bool checked = how == Replace::Unchanged && same && seen.known && now.known;
    if (checked && !unchangedSince(identity, now))
        throw FileChanged(QStringLiteral("Файл %1 изменила другая программа после того, как это рабочее место "
                                         "его загрузило или сохранило.")
                              .arg(QString::fromLocal8Bit(path.c_str()))
                              .toUtf8()
                              .toStdString());
    file_name_ = path;
    // A file of another name is replaced as the operator chose it; a failed
    // save to the same file leaves the file that was seen.
    if (!same) {
        seen = Mark();
        seenFile = FileIdentity();
        seenDigest.clear();
    }
    DOMArchive archive;
    archive.set_throw(true);
    archive.indent = indent;
    try {
        archive.write_file(path, root);
    } catch (...) {
        // The new file stands there though its folder's sync failed: the
        // next save would otherwise take this save for another program's.
        lastReplaced = archive.replaced;
        if (lastReplaced)
            remember(identity, archive.digest);
        throw;
    }
    // Where the file held the text already nothing was written: its content
    // is the one checked above, or else read again (rarely: a file of
    // another name, or one replaced anyway, that held the same text).
    QByteArray digest = archive.digest;
    if (digest.isEmpty())
        digest = checked ? seenDigest : contentDigestOf(identity.path());
    remember(identity, digest);
}

void ConfFile::save(Replace how)
{
    if (file_name_.empty())
        throw std::runtime_error("ConfFile: no file name set");
    save_as(file_name_, how);
}

} // namespace qvo::io
