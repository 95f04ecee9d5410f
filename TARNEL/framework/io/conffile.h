#pragma once

#include <string>

namespace qvo::io {

class ISerializable;

// Ties a root object to one XML file.  Every failure is an exception
// derived from std::runtime_error: qvo::utils::QFileError for the file
// system, std::runtime_error for XML syntax, size mismatch, no root or no
// file name.
class ConfFile
{
public:
    explicit ConfFile(ISerializable *root);

    // Reads the whole file, then the root; a file that cannot be read or
    // parsed leaves the root and the file name unchanged.
    void load(const std::string &path);
    // Remembers path, then writes the root to it; a failed write leaves the
    // file that was there before as it was.
    void save_as(const std::string &path);
    // save_as with the remembered name.
    void save();
    std::string file_name() const { return file_name_; }

private:
    std::string file_name_;
    ISerializable *root;
    int indent = 0;
};

} // namespace qvo::io
