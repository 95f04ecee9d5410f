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

// A document the reader refuses: no well-formed XML, or beyond the reader's
// limits (depth, elements, a tag's attributes).  what() names the file and
// the place ("Файл <name>, строка L, столбец C: <reason>"); place() says the
// same without the file ("Строка L, ..."), for a text that has named it.
class SyntaxError : public std::runtime_error
{
public:
    SyntaxError(const std::string &located, const std::string &place);
    const char *place() const noexcept { return place_.what(); }

private:
    // A runtime_error, not a string: copying an exception must not throw.
    std::runtime_error place_;
};

// A well-formed document of another kind than the one a reading asked for
// (DOMArchive::read_file with a class, under set_throw; status
// kOtherDocument otherwise): nothing of it was read into objects.
// what() is the file's name alone, in UTF-8: the caller says what the
// document is not, in its own words (ConfFile: NotConfiguration).
class OtherDocument : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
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
