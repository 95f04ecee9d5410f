/*
 * Writes all messages through one BcMessageText into one TextBuilder, set up with the base format
 * FrameModel::data uses for a row, then converts the whole text at once and adds the page's head
 * and tail or a closing line end.
 */
#include "frameexport.h"

#include "bcmessagetext.h"
#include "codepage.h"
#include "textbuilder.h"

using zor::core::TextBuilder;
using zor::core::TextFormat;

namespace {

const char kHtmlHead[] = "<html>\n<head><meta http-equiv=Content-Type content=text/html;charset=windows-1251 "
                         "></head>\n<body>\n";
const char kHtmlTail[] = "\n</body>\n</html>\n";

} // namespace

QByteArray frameExportBytes(const BcControl *control, const std::vector<zor::device::BcMessage *> &messages,
                            msglayout::WidthMode widthMode, bool details, bool html)
{
    TextBuilder tb;
    tb.setHtml(html);
    tb.setBaseFormat(TextFormat(TextFormat::Bold, Qt::black));
    if (!html)
        tb.setCrLf(true);
    BcMessageText text(control);
    text.setWidthMode(widthMode);
    text.setDetails(details);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) {
            // Through newLine, so that the next message starts at column 0.
            tb.newLine(0);
            if (html)
                tb.append(QStringLiteral("<hr>"));
            // Without a rule, this second call makes the empty line of the plain text.
            tb.newLine(0);
        }
        // The index is the message's place in the list, as FrameModel::data passes its row.
        text.write(tb, quint16(i), messages[i]);
    }
    const std::string body = toCp1251(tb.text());
    QByteArray bytes;
    // Added unconverted: the head is ASCII, whose bytes are the same in Windows-1251.
    if (html)
        bytes += kHtmlHead;
    bytes += QByteArray(body.data(), int(body.size()));
    bytes += html ? QByteArray(kHtmlTail) : QByteArray("\r\n");
    return bytes;
}
