#include "conffile.h"

#include "domarchive.h"
#include "exceptions.h"
#include "filehold.h"
#include "serializable.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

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

// The name the file's lock is found by: one for every name of the file.
std::string fileKeyOf(const std::string &path)
{
    return QFile::encodeName(FileHold::lockPathOf(QFile::decodeName(QByteArray::fromStdString(path)))).toStdString();
}

} // namespace

bool ConfFile::sameFile(const std::string &path) const
{
    if (seenName.empty())
        return false;
    const Mark there = markOf(path);
    return fileKeyOf(path) == seenName
           || (there.known && seen.known && there.device == seen.device && there.inode == seen.inode);
}

void ConfFile::remember(const std::string &path)
{
    seen = markOf(path);
    seenName = fileKeyOf(path);
}

void ConfFile::load(const std::string &path)
{
    if (!root)
        throw std::runtime_error("ConfFile pourly created");
    // Taken before the reading: a change made while it reads makes the next
    // save ask rather than pass unseen.
    const Mark before = markOf(path);
    DOMArchive archive;
    archive.set_throw(true);
    // A file of another kind would be read as a configuration of defaults,
    // which the next save writes over the operator's document.
    const auto refusal = [&path](const QString &more) {
        return NotConfiguration(QStringLiteral("Файл %1 не является файлом конфигурации.%2")
                                    .arg(QString::fromLocal8Bit(path.c_str()), more)
                                    .toUtf8()
                                    .toStdString());
    };
    try {
        archive.read_file(path);
    } catch (const SyntaxError &e) {
        throw refusal(QLatin1Char('\n') + QString::fromUtf8(e.place()));
    }
    if (!archive.document_is_of(*root->metaobject()))
        throw refusal(QString());
    archive.deserialize(root);
    file_name_ = path;
    seen = before;
    seenName = fileKeyOf(path);
}

void ConfFile::save_as(const std::string &path, Replace how)
{
    if (!root)
        throw std::runtime_error("ConfFile pourly created");
    lastReplaced = false;
    // Another program (another workbench that held the file while this one
    // could not) may have saved its work there since: replacing it
    // unasked would lose that work, under whichever name the file is saved
    // (a link, its target, a path through "..").  A file gone since
    // replaces nothing.
    const bool same = sameFile(path);
    if (how == Replace::Unchanged && same && seen.known) {
        const Mark now = markOf(path);
        if (now.known && now != seen)
            throw FileChanged(QStringLiteral("Файл %1 изменила другая программа после того, как это рабочее место "
                                             "его загрузило или сохранило.")
                                  .arg(QString::fromLocal8Bit(path.c_str()))
                                  .toUtf8()
                                  .toStdString());
    }
    file_name_ = path;
    // A file of another name is replaced as the operator chose it; a failed
    // save to the same file leaves the file that was seen.
    if (!same) {
        seen = Mark();
        seenName.clear();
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
            remember(path);
        throw;
    }
    remember(path);
}

void ConfFile::save(Replace how)
{
    if (file_name_.empty())
        throw std::runtime_error("ConfFile: no file name set");
    save_as(file_name_, how);
}

} // namespace qvo::io
