/*
 * Compares pieces with the old file until one differs, then writes to the new file. start_new
 * makes this one-way switch and copies the agreed bytes first, so that take can append the
 * differing piece right after them. Once a failure is set, take ignores further pieces.
 */
#include "textpieces.h"

#include "textwriting.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace qvo::io {

TextPieces::TextPieces(const QString &name, bool compare) : old_(name), file_(name)
{
    comparing_ = compare && QFileInfo(name).isFile() && old_.open(QIODevice::ReadOnly);
}

void TextPieces::take(const QByteArray &piece)
{
    if (failure_ != 0)
        return;
    total_ += piece.size();
    if (comparing_) {
        if (agrees(piece)) {
            agreed_ += piece.size();
            return;
        }
        if (!start_new())
            return;
    } else if (!file_.isOpen() && !start_new()) {
        return;
    }
    if (file_.write(piece) != piece.size())
        failure_ = QFileDevice::WriteError;
    digest_.add(piece);
}

bool TextPieces::unchanged()
{
    // The size check catches an old file that goes on past the text: with 10 old bytes and 6
    // agreed, start_new below copies just those 6.
    if (failure_ == 0 && comparing_ && old_.size() == agreed_)
        return true;
    if (failure_ == 0 && !file_.isOpen())
        start_new();
    return false;
}

bool TextPieces::agrees(const QByteArray &piece)
{
    read_.resize(piece.size());
    // A short read, where the old file ends inside the piece, counts as a difference.
    return old_.read(read_.data(), read_.size()) == read_.size()
           && std::memcmp(read_.constData(), piece.constData(), std::size_t(piece.size())) == 0;
}

bool TextPieces::start_new()
{
    comparing_ = false;
    if (!file_.open(QIODevice::WriteOnly)) {
        failure_ = QFileDevice::OpenError;
        return false;
    }
    // Comparing has moved old_ forward, so the copy must begin again from 0.
    if (agreed_ > 0 && !old_.seek(0)) {
        again_ = true;
        failure_ = QFileDevice::ReadError;
        return false;
    }
    for (qint64 at = 0; at < agreed_; at += read_.size()) {
        read_.resize(int(std::min<qint64>(kTextPiece, agreed_ - at)));
        if (old_.read(read_.data(), read_.size()) != read_.size()) {
            again_ = true;
            failure_ = QFileDevice::ReadError;
            return false;
        }
        if (file_.write(read_) != read_.size()) {
            failure_ = QFileDevice::WriteError;
            return false;
        }
        digest_.add(read_);
    }
    old_.close();
    return true;
}

} // namespace qvo::io
