// What reading and writing share: the status or exception of a file that
// failed.
#include "domarchive.h"

#include "qfileerror.h"

#include <QFileDevice>

namespace qvo::io {

int DOMArchive::refused_file(const QString &name)
{
    if (throw_on_error)
        throw utils::QFileError(QFileDevice::OpenError, name);
    return QFileDevice::OpenError;
}

int DOMArchive::file_error(QFileDevice *device, int fallback)
{
    // A failure that the device does not report still must not read as success.
    int code = int(device->error());
    if (code == QFileDevice::NoError)
        code = fallback;
    if (throw_on_error)
        throw utils::QFileError(code, device->fileName(), device->errorString());
    return code;
}

} // namespace qvo::io
