#include "conffile.h"

#include "domarchive.h"

#include <QString>

#include <sys/stat.h>

namespace qvo::io {

ConfFile::ConfFile(ISerializable *root) : root(root) {}

bool ConfFile::Mark::operator==(const Mark &other) const
{
    return known == other.known && device == other.device && inode == other.inode && size == other.size
           && seconds == other.seconds && nanoseconds == other.nanoseconds;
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
    return mark;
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
    archive.read_file(path);
    archive.deserialize(root);
    file_name_ = path;
    seen = before;
}

void ConfFile::save_as(const std::string &path, Replace how)
{
    if (!root)
        throw std::runtime_error("ConfFile pourly created");
    // Another program (another workbench that held the file while this one
    // could not) may have saved its work there since: replacing it
    // unasked would lose that work.  A file gone since replaces nothing.
    if (how == Replace::Unchanged && path == file_name_ && seen.known) {
        const Mark now = markOf(path);
        if (now.known && now != seen)
            throw FileChanged(QStringLiteral("Файл %1 изменила другая программа после того, как это рабочее место "
                                             "его загрузило или сохранило.")
                                  .arg(QString::fromLocal8Bit(path.c_str()))
                                  .toUtf8()
                                  .toStdString());
    }
    // A file of another name is replaced as the operator chose it; a failed
    // save under the same name leaves the file that was seen.
    if (path != file_name_) {
        file_name_ = path;
        seen = Mark();
    }
    DOMArchive archive;
    archive.set_throw(true);
    archive.indent = indent;
    archive.write_file(path, root);
    seen = markOf(path);
}

void ConfFile::save(Replace how)
{
    if (file_name_.empty())
        throw std::runtime_error("ConfFile: no file name set");
    save_as(file_name_, how);
}

} // namespace qvo::io
