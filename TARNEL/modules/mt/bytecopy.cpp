#include "bytecopy.h"

#include <QFileDevice>
#include <QIODevice>

#include <memory>
#include <new>

bool copyBytes(QIODevice &from, QFileDevice &to, qint64 count, qint64 piece)
{
    if (count < 0 || piece <= 0)
        return false;
    if (count == 0)
        return true;
    const qint64 size = qMin(count, piece);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size)]);
    if (!buffer)
        return false;
    qint64 remaining = count;
    while (remaining > 0) {
        const qint64 want = qMin(remaining, size);
        // Only the bytes asked for count: a read that fails or ends early
        // would otherwise leave `remaining` where it was, or let it grow.
        const qint64 got = from.read(buffer.get(), want);
        if (got != want)
            return false;
        // A write cut short is taken up where it stopped: at a full disk or
        // a size limit the next one fails, and the file keeps the system's
        // reason for the box.
        for (qint64 done = 0; done < got;) {
            const qint64 put = to.write(buffer.get() + done, got - done);
            if (put <= 0)
                return false;
            done += put;
        }
        if (!to.flush())
            return false;
        remaining -= got;
    }
    return true;
}
