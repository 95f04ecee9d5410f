/*
 * Makes and checks trace messages computed from their number alone, so a test can verify what it
 * reads back without keeping what it wrote. Writing and checking both go through numberedMessage,
 * so a change to its formula reaches the two together. Byte-level file helpers and a scoped limit
 * on file size complete the set.
 */
#include "trace_test_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace tracetest {

void ensureApp()
{
    // Static because QCoreApplication keeps references to argc and argv for its whole life, past
    // this call.
    static int argc = 1;
    static char name[] = "mt_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

QByteArray fromHex(const char *text)
{
    QByteArray digits;
    for (const char *p = text; *p; ++p) {
        if (*p != ' ' && *p != '\n' && *p != '|')
            digits.append(*p);
    }
    return QByteArray::fromHex(digits);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one; fileSize tells
    // them apart (-1 against 0).
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

NumberedMessage numberedMessage(quint64 number)
{
    NumberedMessage m;
    const unsigned n = 1 + unsigned(number % 37);
    // j stays below 37, so it fits the stamp's top byte and the stamps within one message all
    // differ.
    for (unsigned j = 0; j < n; ++j)
        m.words.push_back({quint32(number), (quint32(j) << 24) ^ quint32(number * 2654435761u)});
    m.start = number * 3 + 1;
    m.duration = quint16(number & 0x7FFF);
    m.bus = quint8(number & 1);
    return m;
}

bool appendNumbered(TraceFile &file, quint64 number)
{
    const NumberedMessage m = numberedMessage(number);
    return file.append(m.words.data(), quint32(m.words.size()), m.start, m.duration, m.bus);
}

QString checkNumbered(const TraceFile &file, quint64 number)
{
    const NumberedMessage m = numberedMessage(number);
    TraceIndexRecord r;
    if (!file.readIndex(&r, 1, number))
        return QStringLiteral("message %1: index not readable").arg(number);
    // The word count is compared before it sizes the read buffer below.
    if (r.startTime() != m.start || r.duration() != m.duration || r.isBusB() != (m.bus == 1)
        || r.word_count != m.words.size() || r.reserved != 0)
        return QStringLiteral("message %1: index record differs").arg(number);
    std::vector<WordRecord> words(r.word_count);
    if (!file.readWords(words.data(), r.word_count, r.offset))
        return QStringLiteral("message %1: words not readable").arg(number);
    for (size_t j = 0; j < words.size(); ++j) {
        if (words[j].word != m.words[j].word || words[j].stamp != m.words[j].stamp)
            return QStringLiteral("message %1: word %2 differs").arg(number).arg(j);
    }
    return QString();
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    // Copying keeps the hard limit, so the destructor may raise the soft one again without
    // privileges.
    rlimit cap = old_;
    cap.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &cap);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is lifted before the old handler returns, the reverse of the constructor, so
    // SIGXFSZ stays ignored while the cap holds.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

} // namespace tracetest
