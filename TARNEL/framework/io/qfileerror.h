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
    // For a failure that the device itself does not report; reason as for
    // message().
    QFileError(int code, const QString &fileName, const QString &reason = QString());

    // The message for the device's current error code, "%1" being its file
    // name, with reasonOf(device).
    static QString message(const QFileDevice *device);
    // What message() adds to the text of the device's failure: for a save's
    // new file (SaveFile) its own reason, for another file a lack of
    // resources other than a full disk (which the code's own text names), in
    // the programs' words (systemerror.h); empty for anything else.
    static QString reasonOf(const QFileDevice *device);
    // The same for a given code and file name (codes outside 0..14 give the
    // message of an unspecified error), with reason, a Russian sentence
    // (systemerror.h), on a line of its own where given: a resource error
    // then names the lack the reason says instead of a full disk.
    static QString message(int code, const QString &fileName, const QString &reason = QString());
};

} // namespace qvo::utils
