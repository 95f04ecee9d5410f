#pragma once

#include <stdexcept>
#include <string>

namespace qvo::io {

// Failure of the serialisation framework itself (as opposed to the file
// system, which reports through qvo::utils::QFileError).
class exception : public std::runtime_error
{
public:
    explicit exception(const std::string &text, int code = 0);
    // A status code when the failure has one (e.g. 101: a device took fewer
    // bytes than the document holds), otherwise 0.
    int code() const noexcept { return code_; }

private:
    int code_;
};

class not_sup : public exception
{
public:
    not_sup();
};

class class_replacement_resolution_failed : public exception
{
public:
    explicit class_replacement_resolution_failed(const std::string &tag);
};

} // namespace qvo::io
