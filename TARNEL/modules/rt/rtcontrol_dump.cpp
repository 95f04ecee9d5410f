// The terminal dump: what the host wrote into module memory, from the memory
// manager's copy, as a text file in the current folder.
#include "rtcontrol.h"

#include "devicesession.h"
#include "longwork.h"
#include "openablepath.h"
#include "rt_error.h"
#include "systemerror.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The last word the memory manager's copy holds; the internal RAM above it
// is not copied, and reading it would run past the copy.
constexpr std::uint32_t kLastCopiedWord = ZOR_SHADOW_WORDS - 1;

QString dumpFileName(unsigned rt, bool overall)
{
    QString stamp = QDateTime::currentDateTime().toString(Qt::ISODate);
    stamp.replace(QLatin1Char(':'), QLatin1Char('_'));
    const QString who = overall ? QStringLiteral("-") : QStringLiteral("-RT%1-").arg(rt);
    return QStringLiteral("zordump") + who + stamp + QStringLiteral(".txt");
}

// Rows of eight words; a row starts at first and at every eighth word after
// it.  The section's head comes from the caller.
void writeRows(std::FILE *file, zor_session *memory, std::uint32_t first, std::uint32_t from, std::uint32_t to)
{
    for (std::uint32_t address = from;; ++address) {
        if ((address - first) % 8 == 0) {
            if (address != from)
                std::fputc('\n', file);
            std::fprintf(file, "%08x) ", address);
        }
        ViUInt32 word = 0;
        zor_read(memory, &word, address, 1);
        std::fprintf(file, " %08x", word);
        if (address == to)
            break;
    }
    std::fputs("\n\n", file);
}

void writeSection(std::FILE *file, zor_session *memory, const char *head, std::uint32_t from, std::uint32_t to)
{
    std::fprintf(file, "%s%08x:%x]\n", head, from, to);
    writeRows(file, memory, from, from, to);
}

} // namespace

void RtControl::dump(std::uint32_t start, std::uint32_t end, bool overall)
{
    if (start > end)
        return;
    const auto busy = zor::gui::LongWork::disabling(window_);
    if (overall && start > kLastCopiedWord) {
        showRtError(window_, QStringLiteral("The range %1..%2 lies beyond the host copy of module memory (up to %3)")
                                 .arg(start, 0, 16)
                                 .arg(end, 0, 16)
                                 .arg(kLastCopiedWord, 0, 16));
        return;
    }
    const QString name = dumpFileName(rt(), overall);
    // A pipe of that name would hold the window in the opening until some
    // process read it: refused, with the reason in place of the system's.
    QString refusal;
    const int fd = zor::files::openFile(name, O_WRONLY | O_CREAT | O_TRUNC, 0666, zor::files::Use::Write, &refusal);
    std::FILE *file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        const QString reason = refusal.isEmpty() ? zor::files::systemErrorText(errno) : refusal;
        if (fd >= 0)
            ::close(fd);
        showRtError(window_, QStringLiteral("Cannot create dump file ") + name + QStringLiteral(": ") + reason);
        return;
    }
    writeDump(file, start, end, overall);
    // A full disk must not pass for a complete dump.
    const bool failed = std::ferror(file) != 0;
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || failed)
        showRtError(window_, QStringLiteral("Cannot write dump file ") + name + QStringLiteral(": ")
                                 + zor::files::systemErrorText(failed ? writeErrno : errno));
}

void RtControl::writeDump(std::FILE *file, std::uint32_t start, std::uint32_t end, bool overall)
{
    zor_session *memory = currentMemorySession();
    if (overall) {
        end = std::min(end, kLastCopiedWord);
        std::fprintf(file, "DUMP[%08x:%x]\n", start, end);
        writeRows(file, memory, start - start % 8, start - start % 8, end);
        return;
    }
    const unsigned rt = this->rt();
    const QByteArray prefix = "DUMP_RT" + QByteArray::number(rt);
    const auto section = [&](const char *name, std::uint32_t from, std::uint32_t to) {
        writeSection(file, memory, (prefix + name).constData(), from, to);
    };
    const std::uint32_t offset = rt * rt_tables::kTableWords;
    section("_SW[", rt_tables::kSwBase + offset, rt_tables::kSwBase + offset + 0xFF);
    section("_MC00[", rt_tables::kMc00Base + offset, rt_tables::kMc00Base + offset + 0xFF);
    if (config_->differ00and31mc && config_->mc31responsies != nullptr)
        section("_MC31[", rt_tables::kMc31Base + offset, rt_tables::kMc31Base + offset + 0xFF);
    for (const RtBlockEntry &entry : blocks_) {
        const std::uint32_t first = zor_block_addr(entry.block);
        section("_DATA[", first, first + zor_block_size(entry.block) - 1);
    }
}
