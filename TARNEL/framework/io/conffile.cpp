#include "conffile.h"

#include "domarchive.h"

#include <stdexcept>

namespace qvo::io {

ConfFile::ConfFile(ISerializable *root) : root(root) {}

void ConfFile::load(const std::string &path)
{
    if (!root)
        throw std::runtime_error("ConfFile pourly created");
    DOMArchive archive;
    archive.set_throw(true);
    archive.read_file(path);
    archive.deserialize(root);
    file_name_ = path;
}

void ConfFile::save_as(const std::string &path)
{
    if (!root)
        throw std::runtime_error("ConfFile pourly created");
    file_name_ = path;
    DOMArchive archive;
    archive.set_throw(true);
    archive.indent = indent;
    archive.write_file(path, root);
}

void ConfFile::save()
{
    if (file_name_.empty())
        throw std::runtime_error("ConfFile: no file name set");
    save_as(file_name_);
}

} // namespace qvo::io
