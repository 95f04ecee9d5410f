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
    // For a failure that the device itself does not report; systemText as
    // for message().
    QFileError(int code, const QString &fileName, const QString &systemText = QString());

    // The message for the device's current error code, "%1" being its file
    // name; the system's reason is the device's errorString().
    static QString message(const QFileDevice *device);
    // The same for a given code and file name (codes outside 0..14 give the
    // message of an unspecified error).  Qt reports a full disk and a full
    // descriptor table alike as a lack of resources: where the system's
    // reason (systemText, as Qt words it) is known and is not a full disk or
    // quota, the message names that reason instead of the disk.
    static QString message(int code, const QString &fileName, const QString &systemText = QString());
};

} // namespace qvo::utils
