#include "traceexport.h"

#include "bytecopy.h"
#include "codepage.h"
#include "openablepath.h"
#include "savefile.h"
#include "systemerror.h"
#include "tracefile.h"

#include <QFile>
#include <QFileInfo>

namespace traceexport {

namespace {

// The codec the pages are written in, named in their head.
const char kCodecName[] = "windows-1251";
constexpr qint64 kCopyPiece = 1048576;

} // namespace

bool wordsAllThere(const TraceFile &file)
{
    const quint64 count = file.messageCount();
    if (count == 0)
        return true;
    TraceIndexRecord last;
    if (!file.readIndex(&last, 1, count - 1))
        return false;
    const TraceHeader header = file.header();
    const qint64 size = QFileInfo(file.fileName()).size();
    const quint64 dataEnd = header.index_offset != 0 ? header.index_offset : quint64(qMax<qint64>(size, 0));
    return last.offset + quint64(last.word_count) * sizeof(WordRecord) <= dataEnd;
}

bool copyWhole(const QString &source, const QString &target, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    // The trace that cannot be read, not the copy, is then at fault.
    auto unread = [](const QString &path, const QString &why) {
        return QStringLiteral("Трассу %1 не удаётся прочитать: %2").arg(path, zor::files::reasonAfterColon(why));
    };
    if (const QString refusal = zor::files::openRefusal(source, zor::files::Use::Read); !refusal.isEmpty())
        return fail(unread(source, refusal));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(unread(source, zor::files::fileErrorText(&in)));
    // Under a temporary name of its own: QSaveFile's could not save a name
    // within seven bytes of the file system's limit.
    zor::files::SaveFile out(target);
    // The save file's own sentence, where it failed (Qt's "Unknown error"
    // otherwise), under the box's line that names the target.
    auto unwritten = [&out] { return out.failure() != QFileDevice::NoError ? out.reasonUnderName() : QString(); };
    if (!out.open(QIODevice::WriteOnly))
        return fail(unwritten());
    if (!copyBytes(in, out, in.size(), kCopyPiece)) {
        const QString why = in.error() != QFileDevice::NoError ? unread(source, zor::files::fileErrorText(&in))
                                                               : unwritten();
        out.cancelWriting();
        return fail(why);
    }
    return out.commit() || fail(unwritten());
}

TextExport::TextExport(const TraceFile &file, const QString &target, int layout, bool html)
    : file_(file), out_(target), html_(html), settings_(decoderSettingsOf(&file)), reader_(&file, &settings_)
{
    builder_.setHtml(html ? 1 : 0);
    builder_.setBaseFormat(zor::core::TextFormat(zor::core::TextFormat::Bold));
    if (!html)
        builder_.setCrLf(true);
    texts_.setLayout(layout);
    texts_.setBaseTime(file.header().start_time);
}

bool TextExport::open()
{
    if (!out_.open())
        return false;
    if (html_) {
        write("<html>\n<head><meta http-equiv=Content-Type content=text/html;charset=" + std::string(kCodecName)
              + " ></head>\n<body>\n");
    }
    return true;
}

TextExport::~TextExport() = default;

TextExport::Stop TextExport::writeMessages(const std::function<bool(quint64)> &progress)
{
    ReadMessage message;
    for (quint64 i = 0; i < file_.messageCount(); ++i) {
        const TraceMessageReader::Status status = reader_.read(i, message);
        if (status == TraceMessageReader::Status::NoMemory)
            return Stop::NoMemory;
        if (status != TraceMessageReader::Status::Read)
            return Stop::ReadFailed;
        if (i > 0) {
            if (html_) {
                write("<hr>");
            } else {
                builder_.newLine(0);
                builder_.newLine(0);
            }
        }
        texts_.buildMessageText(builder_, i, message.decoded, message.words, message.previousOrNull());
        if (!writeText(builder_.text()))
            return Stop::WriteFailed;
        builder_.clear();
        if (!progress(i))
            return Stop::Stopped;
    }
    return Stop::Done;
}

bool TextExport::finish()
{
    if (html_) {
        write("\n</body>\n</html>\n");
    } else {
        builder_.clear();
        builder_.newLine(0);
        writeText(builder_.text());
    }
    // Committed whatever the flush gave: a failed writer drops its new file
    // there and keeps the reason of its first failure.
    const bool sent = flush();
    return out_.commit() && sent;
}

QString TextExport::reasonUnderName() const
{
    return out_.reasonUnderName();
}

bool TextExport::write(const std::string &bytes)
{
    pending_ += bytes;
    return pending_.size() < kPiece || flush();
}

bool TextExport::writeText(const QString &text)
{
    // Encoded straight into the pending bytes.
    appendCp1251(text, pending_);
    return pending_.size() < kPiece || flush();
}

bool TextExport::flush()
{
    // The writer copies what it keeps back, and sends a whole piece as it
    // stands; false once any write of it failed.
    const bool sent = out_.write(QByteArray::fromRawData(pending_.data(), int(pending_.size())));
    pending_.clear();
    return sent;
}

} // namespace traceexport
