#pragma once

#include <QString>
#include <stdexcept>

class QFileDevice;

namespace qvo::utils {

// A file could not be opened, read, written, flushed or closed.  what() is
// the UTF-8 form of a Russian message naming the file and the failure.
class QFileError : public std::runtime_error
{
public:
    explicit QFileError(const QFileDevice *device);
    // For a failure that the device itself does not report.
    QFileError(int code, const QString &fileName);

    // The message for the device's current error code, "%1" being its file name.
    static QString message(const QFileDevice *device);
    // The same for a given code and file name (codes outside 0..14 give the
    // message of an unspecified error).
    static QString message(int code, const QString &fileName);
};

} // namespace qvo::utils
