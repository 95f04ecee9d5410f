// Writing the document into a file or device: the text the DOM writer's
// document gives, or the text writer's made straight from the objects.
#include "domarchive.h"

#include "contentdigest.h"
#include "domarchive_parts.h"
#include "exceptions.h"
#include "openablepath.h"
#include "textpieces.h"
#include "textwriting.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qvo::io {

namespace {

// "Ошибка записи" in Windows-1251.
const char *const kWriteErrorText = "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8";

} // namespace

int DOMArchive::write_file(const std::string &path)
{
    return write_bytes(path, nullptr);
}

int DOMArchive::write_file(const std::string &path, ISerializable *root)
{
    return write_bytes(path, root);
}

int DOMArchive::write_bytes(const std::string &path, ISerializable *root)
{
    const QString name = local_path(path);
    // The file is read back later, so it must be a regular one: the save
    // would otherwise put a file in place of a pipe, socket or device node.
    // Refused as a file that cannot be opened; the node stays.
    if (!zor::files::mayOpen(name, zor::files::Use::Read))
        return refused_file(name);
    // The workbench saves at every start and every "Применить": a file that
    // already holds these bytes keeps them, and its time stamp.
    if (root != nullptr) {
        // The text is written a piece at a time; a second pass, without
        // comparing, only when the old file could not be read again.
        for (const bool compare : {true, false}) {
            TextPieces pieces(name, compare);
            QByteArray piece;
            piece.reserve(kTextPiece + kTextPiece / 4);
            if (!write_text(root, indent, write_ids, &piece, [&pieces](const QByteArray &text) { pieces.take(text); }))
                break; // for the DOM; a new file begun is dropped unused
            pieces.take(piece);
            if (pieces.unchanged())
                return 0;
            if (pieces.again())
                continue;
            if (pieces.failure() != 0)
                return save_error(pieces.file()); // the old file stays
            digest = pieces.digest();
            return commit(pieces.file(), pieces.size());
        }
        serialize(root);
    }
    const QByteArray bytes = text();
    if (holds(name, bytes))
        return 0;
    zor::files::SaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return save_error(file);
    if (file.write(bytes) != bytes.size())
        return save_error(file); // the old file stays
    digest = ContentDigest::of(bytes);
    return commit(file, bytes.size());
}

int DOMArchive::commit(zor::files::SaveFile &file, qint64 count)
{
    if (!file.flush())
        return save_error(file); // the old file stays
    if (file.size() != count) {
        file.cancelWriting();
        if (throw_on_error)
            throw std::runtime_error(kWriteErrorText);
        return 2;
    }
    const bool committed = file.commit();
    replaced = file.replaced();
    if (!committed)
        return save_error(file);
    if (QFileInfo(file.fileName()).size() != count) {
        if (throw_on_error)
            throw std::runtime_error(kWriteErrorText);
        return 2;
    }
    return 0;
}

int DOMArchive::write(QIODevice *device)
{
    device->open(QIODevice::WriteOnly);
    qint64 count = 0;
    if (write_to_device(device, &count) == 0)
        return 0;
    if (throw_on_error)
        throw exception("Device write failed", 101);
    return 101;
}

int DOMArchive::write_to_device(QIODevice *device, qint64 *count)
{
    const QByteArray bytes = text();
    *count = bytes.size();
    return device->write(bytes) == bytes.size() ? 0 : 2;
}

QByteArray DOMArchive::text() const
{
    return toByteArray(indent);
}

bool DOMArchive::text_of(ISerializable *root, QByteArray *bytes, qint64 expected) const
{
    // One buffer with room for what the file held before: growing it step by
    // step would copy a large text again and again.
    QByteArray text;
    text.reserve(int(std::min<qint64>(std::max<qint64>(expected + 4096, 64 * 1024), 1 << 30)));
    if (!write_text(root, indent, write_ids, &text)) {
        bytes->clear();
        return false;
    }
    *bytes = std::move(text);
    return true;
}

bool DOMArchive::holds(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    if (!QFileInfo(name).isFile() || file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    // Compared a piece at a time: a second copy of a large file is not needed.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray piece;
    for (qint64 at = 0; at < bytes.size(); at += kPiece) {
        const qint64 n = std::min(kPiece, bytes.size() - at);
        piece = file.read(n);
        if (piece.size() != n || std::memcmp(piece.constData(), bytes.constData() + at, std::size_t(n)) != 0)
            return false;
    }
    return file.atEnd();
}

} // namespace qvo::io
