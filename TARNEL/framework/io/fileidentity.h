#pragma once

#include <QByteArray>
#include <QString>

namespace qvo::io {

// folder/name, with one slash between them however the folder ends.
QByteArray pathInFolder(const QByteArray &folder, const QByteArray &name);

// Which file a name means, as the file system has it: the folder the name
// resolves to, known by its device and inode, and the file's name in it.
// Every link of the name's chain is followed as it stands, also where the
// chain ends at no file yet (so that the file made through a link later is
// the same file).  Every path to one file gives one identity: links, "..",
// a relative name, a bind mount or another mount of its folder; a path
// string never tells two files apart, nor one file from itself.  A hard
// link is a name of its own in its folder: another file name for the same
// content, with an identity (and a lock) of its own.
// Worked out once where it is made (a look at every link of the chain and
// one at the folder, no reading of the folder): one save makes it once, and
// its hold and its check of the file share it, the name it was made of
// (given) with it, so that no two forms of one file can disagree.
class FileIdentity
{
public:
    FileIdentity() = default;
    // path: in the system's local 8-bit encoding.
    explicit FileIdentity(const QByteArray &path);
    explicit FileIdentity(const QString &path);

    // The path it was made of, as given: the name the operator knows the
    // file by, for the texts and for what is remembered.
    const QByteArray &given() const { return given_; }
    // The folder as the name reached it, and the file's name in it; both
    // empty for an identity made of nothing.
    const QByteArray &folder() const { return folder_; }
    const QByteArray &name() const { return name_; }
    // A path to the file with no link left at its end: folder/name.
    QByteArray path() const;
    bool isEmpty() const { return name_.isEmpty(); }

    // The same name in the same folder.  A folder that could not be looked
    // at (not there, no right to search its parent) is known by its path
    // made absolute only, and is never the same as one that could.
    bool operator==(const FileIdentity &other) const;
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }

private:
    QByteArray given_;
    QByteArray folder_;
    QByteArray name_;
    bool folderKnown_ = false;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    // The folder's absolute path, where it could not be looked at.
    QByteArray absoluteFolder_;
};

// What stands at a path now, as the file system knows it: its device and
// inode (known is false where nothing can be looked at there).
struct FileNode
{
    bool known = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    static FileNode at(const QByteArray &path);
};

// The one rule for whether two names are one file: the same device and
// inode where a file stands at both (a hard link, another mount of its
// folder, a link), else the same name in the same folder (FileIdentity: a
// file not there yet, or one another program replaced since).  Each
// identity with what stood at its path when it was looked at.
bool sameFile(const FileIdentity &a, const FileNode &aNode, const FileIdentity &b, const FileNode &bNode);
// The same for two paths (local 8-bit encoding), looked at now.
bool sameFile(const QByteArray &a, const QByteArray &b);
bool sameFile(const QString &a, const QString &b);

} // namespace qvo::io
