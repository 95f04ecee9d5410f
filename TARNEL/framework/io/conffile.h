#pragma once

#include "fileidentity.h"

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace qvo::io {

class ISerializable;

// A save's target is no longer the file this ConfFile loaded or last saved
// there: another program wrote or replaced it since.  what() is the UTF-8
// form of a Russian sentence naming the file.
class FileChanged : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The operator would not have such a change replaced: nothing was written,
// and what() says so and what to do, not the question again.
class ReplaceDeclined : public FileChanged
{
public:
    using FileChanged::FileChanged;
};

// The file is none of the root's: no XML, or XML of another kind.  Nothing
// was read into the root and the file was not touched.  what() is the UTF-8
// form of a Russian text that first names the file and says it is not a
// configuration file, then, where it is no XML, the reader's own refusal.
class NotConfiguration : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Ties a root object to one XML file.  Every failure is an exception
// derived from std::runtime_error: qvo::utils::QFileError for the file
// system, NotConfiguration for a file that is not the root's, std::runtime_error
// for a size mismatch, no root or no file name, FileChanged for a file that
// another program changed.
class ConfFile
{
public:
    // Whether a save may replace a file that changed since this object
    // loaded or saved it.
    enum class Replace { Unchanged, Anyway };

    explicit ConfFile(ISerializable *root);

    // Reads the whole file, then the root; a file that cannot be read or
    // parsed leaves the root and the file name unchanged.  Only a document of
    // the root's (document_kind, documentkind.h) is read: any other, refused
    // from its first elements, and one that does not parse, throws
    // NotConfiguration.  Remembers what the file
    // system says of the file (device, inode, size and time) and the digest
    // of its content.
    void load(const std::string &path);
    // Remembers path, then writes the root to it; a failed write leaves the
    // file that was there before as it was.  A save to the file loaded or
    // last saved, under any of its names (sameFile), first checks that the
    // file there is still the one seen then: when another program changed
    // it, FileChanged is thrown and nothing is written, unless how is
    // Replace::Anyway.  Where only its change time moved (a change of its
    // rights or owner, a new hard link), its content is compared with the
    // digest kept from the load or the last save.
    void save_as(const std::string &path, Replace how = Replace::Unchanged);
    // The same, for the file worked out already (by a caller that holds the
    // file under it too), saved under the name it was made of.
    void save_as(const FileIdentity &file, Replace how = Replace::Unchanged);
    // save_as with the remembered name.
    void save(Replace how = Replace::Unchanged);
    std::string file_name() const { return file_name_; }
    // Whether path names the file loaded or last saved, by the one rule for
    // that (qvo::io::sameFile): the file itself on the disk, or the same name
    // in the same folder (whatever path leads there, as the file's hold
    // finds its lock).
    bool sameFile(const std::string &path) const;
    // Whether the last save_as, failed, had put its file in the target's
    // place before what failed (the folder's sync): the file there is then
    // this root's, and remembered as such.
    bool replaced() const { return lastReplaced; }

    // What the file system says of a file, enough to tell it was changed
    // without reading it; known is false where no plain file stands at the
    // name.
    struct Mark
    {
        bool known = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long seconds = 0;
        long long nanoseconds = 0;
        // The change time, which no program can set back: a rewrite in
        // place that restores the modification time still moves it.
        long long changeSeconds = 0;
        long long changeNanoseconds = 0;
        FileNode node() const { return {known, device, inode}; }
        bool operator==(const Mark &other) const;
        bool operator!=(const Mark &other) const { return !(*this == other); }
    };
    static Mark markOf(const std::string &path);

private:
    // Whether the file, seen now as now, is the one seen last.
    bool sameFile(const FileIdentity &identity, const Mark &now) const;
    // Whether the file there now, seen as now, is the one this object last
    // read or wrote there.
    bool unchangedSince(const FileIdentity &identity, const Mark &now) const;
    void remember(const FileIdentity &identity, const QByteArray &digest);

    std::string file_name_;
    ISerializable *root;
    int indent = 0;
    // The file as this object last read or wrote it, which file it was, and
    // the digest of its content (empty where unknown).
    Mark seen;
    FileIdentity seenFile;
    QByteArray seenDigest;
    bool lastReplaced = false;
};

} // namespace qvo::io
