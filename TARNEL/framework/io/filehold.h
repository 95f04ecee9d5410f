#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

class QLockFile;

namespace qvo::io {

// Another running program holds the file.  what() is the UTF-8 form of a
// Russian message naming the file and the program that holds it.
class FileInUse : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A file held for this process, as long as the object lives, against every
// other program that holds its files this way: a lock file beside it (its
// name followed by ".lock", beside the file a symbolic link leads to) with
// this process's number, program and host, removed when the hold ends.  A
// lock whose process has ended (killed, crashed) is taken over without
// asking; the lock of a program that still runs is never taken, however old.
class FileHold
{
public:
    // Holds path; throws FileInUse when another running program holds it.
    // Where no lock file can be made (no folder, or one this process may not
    // write into) the file is not held: no other program can hold it there
    // either, and what is wrong with the place is for the file's own reading
    // or writing to report.
    explicit FileHold(const QString &path);
    ~FileHold();
    FileHold(FileHold &&other) noexcept;
    FileHold &operator=(FileHold &&other) noexcept;

    // Where the hold of path is kept.  Two names of one file give one place.
    static QString lockPathOf(const QString &path);
    const QString &lockPath() const { return lockPath_; }
    // Whether a lock file was made.
    bool held() const { return lock_ != nullptr; }

private:
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace qvo::io
