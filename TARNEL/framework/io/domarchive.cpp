// What reading and writing share: the status or exception of a file that
// failed.
#include "domarchive.h"

#include "exceptions.h"
#include "openablepath.h"
#include "qfileerror.h"
#include "savefile.h"
#include "systemerror.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace qvo::io {

int DOMArchive::refused_file(const QString &name)
{
    // With its reason: "cannot open" alone leaves the operator to guess why
    // a path that exists does not open.
    if (throw_on_error)
        throw utils::QFileError(QFileDevice::OpenError, name, zor::files::openRefusal(name, zor::files::Use::Read));
    return QFileDevice::OpenError;
}

int DOMArchive::file_error(QFileDevice *device, int fallback)
{
    // A failure that the device does not report still must not read as success.
    int code = int(device->error());
    if (code == QFileDevice::NoError)
        code = fallback;
    if (throw_on_error)
        throw utils::QFileError(code, device->fileName(), utils::QFileError::reasonOf(device));
    return code;
}

int DOMArchive::open_failure(const QString &name)
{
    // Qt words a full descriptor table as it words a full disk: the system's
    // own number, from a second try that waits for nothing, tells which.
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    const bool lack = error == EMFILE || error == ENFILE || error == ENOMEM;
    const int code = lack ? QFileDevice::ResourceError : QFileDevice::OpenError;
    // With its reason, the one the start's refusal gives: a file that is
    // there but does not open leaves the operator guessing otherwise.  A
    // file that is not there is what the code's own text says.
    if (throw_on_error)
        throw utils::QFileError(code, name,
                                error == 0 || error == ENOENT ? QString() : zor::files::readErrorText(error));
    return code;
}

int DOMArchive::other_document(const QString &name)
{
    if (throw_on_error)
        throw OtherDocument(name.toUtf8().toStdString());
    return kOtherDocument;
}

int DOMArchive::save_error(zor::files::SaveFile &file)
{
    const int code = file.failure() != QFileDevice::NoError ? int(file.failure()) : int(QFileDevice::WriteError);
    if (throw_on_error)
        throw utils::QFileError(code, file.fileName(), file.reasonUnderName());
    return code;
}

} // namespace qvo::io
