#include "fileidentity.h"

#include "privatename.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace qvo::io {

namespace {

// Links followed in a chain before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkHops = 40;

} // namespace

QByteArray pathInFolder(const QByteArray &folder, const QByteArray &name)
{
    return (folder.endsWith('/') ? folder : folder + '/') + name;
}

FileIdentity::FileIdentity(const QString &path) : FileIdentity(QFile::encodeName(path)) {}

FileIdentity::FileIdentity(const QByteArray &path) : given_(path)
{
    // The chain of links at the name's end, followed as the kernel would
    // follow it: a relative target from the link's own folder.  The folders
    // on the way are left to the kernel ("..", links, mounts): the folder is
    // then known by what it is, not by how it was reached.
    QByteArray name = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat node;
        if (::lstat(name.constData(), &node) != 0 || !S_ISLNK(node.st_mode))
            break;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), target.data(), std::size_t(target.size()));
        if (n <= 0 || n >= target.size())
            break;
        target.truncate(int(n));
        name = target.startsWith('/') ? target : pathInFolder(zor::files::folderOf(name), target);
    }
    folder_ = zor::files::folderOf(name);
    name_ = name.mid(name.lastIndexOf('/') + 1);
    struct stat folder;
    if (::stat(folder_.constData(), &folder) == 0) {
        folderKnown_ = true;
        device_ = folder.st_dev;
        inode_ = folder.st_ino;
    } else {
        absoluteFolder_ = QFile::encodeName(QFileInfo(QFile::decodeName(folder_)).absoluteFilePath());
    }
}

QByteArray FileIdentity::path() const
{
    return pathInFolder(folder_, name_);
}

bool FileIdentity::operator==(const FileIdentity &other) const
{
    if (name_ != other.name_ || folderKnown_ != other.folderKnown_)
        return false;
    if (folderKnown_)
        return device_ == other.device_ && inode_ == other.inode_;
    return absoluteFolder_ == other.absoluteFolder_;
}

FileNode FileNode::at(const QByteArray &path)
{
    FileNode node;
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return node;
    node.known = true;
    node.device = st.st_dev;
    node.inode = st.st_ino;
    return node;
}

bool sameFile(const FileIdentity &a, const FileNode &aNode, const FileIdentity &b, const FileNode &bNode)
{
    if (aNode.known && bNode.known && aNode.device == bNode.device && aNode.inode == bNode.inode)
        return true;
    return a == b;
}

bool sameFile(const QByteArray &a, const QByteArray &b)
{
    return sameFile(FileIdentity(a), FileNode::at(a), FileIdentity(b), FileNode::at(b));
}

bool sameFile(const QString &a, const QString &b)
{
    return sameFile(QFile::encodeName(a), QFile::encodeName(b));
}

} // namespace qvo::io
