/*
 * Turns one bus message into lines of text on a TextBuilder, with the control's checks deciding
 * which parts are shown in the error colour. `write` fixes the order: row and bus, command words,
 * format, interval, pause warnings, data words, message warnings and, if switched on, raw details.
 * Its helpers continue from wherever the builder's cursor was left, so moving a step also changes
 * where the next one starts. The width mode and the margin derived from it are shared by all these
 * steps and are changed only through `setWidthMode`.
 */
#include "bcmessagetext.h"

#include "bccontrol.h"
#include "bcwords.h"
#include "fieldtexts.h"
#include "messagelayout.h"
#include "syshelpers.h"

#include <QColor>

using namespace msglayout;
using zor::core::TextBuilder;
using zor::device::BcMessage;
using zor::device::wgword;

namespace {

// The message's texts, decoded from Windows-1251 once.
struct Texts
{
    // A hex escape swallows every hex digit that follows it, so the character after one must be
    // another backslash or something that is not a hex digit. The %1 and %2 places are filled in
    // by `writeInterval`.
    QString interval = fromCp1251("* \xC8\xCD\xD2\xC5\xD0\xC2\xC0\xCB %1 \xCC\xCA\xD1"); // "* ИНТЕРВАЛ %1 МКС"
    QString reference = fromCp1251("\xCE\xD2 %1 %2 \xD1\xC5\xC3\xCC\xC5\xCD\xD2\xC0"); // "ОТ %1 %2 СЕГМЕНТА"
    QString fromStart = fromCp1251("\xCD\xC0\xD7\xC0\xCB\xC0");                        // "НАЧАЛА"
    QString fromEnd = fromCp1251("\xCA\xCE\xCD\xD6\xC0");                              // "КОНЦА"
    QString response = fromCp1251("\xCE\xD2\xC2\xC5\xD2\xCD\xCE\xC3\xCE");             // "ОТВЕТНОГО"
    QString secondResponse = fromCp1251("2-\xC3\xCE \xCE\xD2\xC2\xC5\xD2\xCD\xCE\xC3\xCE"); // "2-ГО ОТВЕТНОГО"
    QString previous = fromCp1251("\xCF\xD0\xC5\xC4.");                                     // "ПРЕД."
    QString otherBus = fromCp1251(" \xCF\xCE \xD8\xC8\xCD\xC5 %1");                         // " ПО ШИНЕ %1"
    QString andSync = fromCp1251(" \xC8 \xD1\xC8\xCD\xD5\xD0\xCE\xD1\xC8\xC3\xCD\xC0\xCB\xC0"); // " И СИНХРОСИГНАЛА"
    // "* НЕТ МИНИМАЛЬНОЙ ПАУЗЫ"
    QString noMinimumPause = fromCp1251(
        "* \xCD\xC5\xD2 \xCC\xC8\xCD\xC8\xCC\xC0\xCB\xDC\xCD\xCE\xC9 \xCF\xC0\xD3\xC7\xDB");
    QString formatErrors = fromCp1251("* \xCE\xD8\xC8\xC1\xCA\xC8 \xD4\xCE\xD0\xCC\xC0\xD2\xC0"); // "* ОШИБКИ ФОРМАТА"
    // "* ОШИБКИ КОДИРОВАНИЯ"
    QString codingErrors = fromCp1251("* \xCE\xD8\xC8\xC1\xCA\xC8 \xCA\xCE\xC4\xC8\xD0\xCE\xC2\xC0\xCD\xC8\xDF");
    QString sync = fromCp1251("* \xD1\xC8\xCD\xD5\xD0\xCE\xCD\xC8\xC7\xC0\xD6\xC8\xDF"); // "* СИНХРОНИЗАЦИЯ"
    QString commandItem = fromCp1251("\xCA\xD1");                                        // "КС"
    QString dataItem = fromCp1251("\xD1\xC4");                                           // "СД"
};

const Texts &texts()
{
    // Built on the first call and kept until the program ends, so references to its strings stay
    // valid.
    static const Texts t;
    return t;
}

bool isModeFormat(int format)
{
    return format == gost::MF_MODE || format == gost::MF_MODE_DATA_TX || format == gost::MF_MODE_DATA_RX
           || format == gost::MF_BRCST_MODE || format == gost::MF_BRCST_MODE_DATA;
}

} // namespace

BcMessageText::BcMessageText(const BcControl *control) : control_(control) {}

void BcMessageText::setWidthMode(WidthMode mode)
{
    // The margin is taken from the validated mode, not from the argument, so the two members
    // cannot disagree.
    widthMode_ = validWidthMode(int(mode));
    width_ = lineWidth(widthMode_);
}

QString BcMessageText::widthSample(WidthMode mode)
{
    return QString(lineWidth(mode), QLatin1Char('A'));
}

void BcMessageText::write(TextBuilder &tb, quint16 row, const BcMessage *message) const
{
    const Texts &t = texts();

    tb.append(dec4Text(row));
    tb.padTo(kNoteColumn, true);
    tb.append(busLetterText(message->chn));

    for (std::size_t i = 0; i < message->commandwords.size(); ++i) {
        const quint16 word = quint16(message->commandwords[i].co_da & bcword::WORD_MASK);
        // The first command word shares the line with the row number and bus; later ones start at
        // column 0 after `newLine(0)` and are padded to the same column.
        tb.padTo(kWordColumn, true);
        tb.setColor(control_->checkWord(message, false, int(i)) != 0 ? errorColour() : correctColour());
        tb.append(hex16Text(word));
        tb.resetColor();
        tb.appendSpace();
        tb.append(commandWordFieldsText(word));
        tb.newLine(0);
    }

    tb.padTo(kWordColumn, true);
    const int format = int(message->format);
    // Valid formats run from 1 to `kMessageFormatCount` - 1; zero, negative and larger values
    // still get their text, but in the error colour.
    const bool noFormat = format <= 0 || format >= gost::kMessageFormatCount;
    if (noFormat)
        tb.setColor(errorColour());
    tb.append(formatNameText(message->format));
    if (noFormat)
        tb.resetColor();
    // The check for an empty list protects `front()` below.
    if (isModeFormat(format) && !message->commandwords.empty()) {
        tb.appendSpace();
        tb.appendWrapped(modeCodeNameText(quint16(message->commandwords.front().co_da)), kWordColumn, width_);
    }

    writeInterval(tb, row, message);

    const wgword *first = firstWord(message);
    // A first word with `COU_ESYNC` set skips both pause warnings; a message without a first word
    // is still checked.
    if (first == nullptr || (first->wg_pw & bcword::COU_ESYNC) == 0) {
        // The overlap test comes first, so a message that meets both conditions shows only the
        // overlap.
        if (control_->gapBelowMinimum(row, false)) {
            tb.newLine(kNoteColumn);
            // Overlapping a message on the other bus is what overlay frames
            // do on purpose; on the same bus it is an error.
            const bool error = !control_->busChanged(row);
            if (error)
                tb.setColor(errorColour());
            tb.append(overlapText());
            if (error)
                tb.resetColor();
        } else if (control_->gapBelowMinimum(row, true)) {
            tb.newLine(kNoteColumn);
            tb.setColor(errorColour());
            tb.appendWrapped(t.noMinimumPause, kWordColumn, width_);
            tb.resetColor();
        }
    }

    writeDataWords(tb, message);

    // The two flags are tested separately, so one message can show both warnings.
    const std::uint8_t flags = control_->checkMessage(message);
    if (flags & BcControl::FRAME_ERROR) {
        tb.newLine(kNoteColumn);
        tb.setColor(errorColour());
        tb.append(t.formatErrors);
        tb.resetColor();
    }
    if (flags & BcControl::CODING_REMARK) {
        tb.newLine(kNoteColumn);
        tb.setColor(errorColour());
        tb.append(t.codingErrors);
        tb.resetColor();
    }
    if (control_->messageCountsFromSync(message)) {
        tb.newLine(kNoteColumn);
        tb.append(t.sync);
    }

    if (!details_)
        return;
    for (const bool isData : {false, true}) {
        const std::size_t n = isData ? message->datawords.size() : message->commandwords.size();
        // Reset for each kind, and cleared only by a word that is really written. If data words 3
        // and 5 need details, word 3 counts as the first and word 5 may join its line.
        bool firstOfKind = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (!control_->wordNeedsDetail(message, isData, int(i)))
                continue;
            writeDetail(tb, message, isData, int(i), firstOfKind);
            firstOfKind = false;
        }
    }
}

void BcMessageText::writeInterval(TextBuilder &tb, quint16 row, const BcMessage *message) const
{
    const Texts &t = texts();
    tb.newLine(kNoteColumn);
    const std::uint32_t gap = control_->effectiveGap(row);
    // The stored gap is not always the one the message gets; when they differ, the interval and
    // its reference are both shown in the error colour.
    const bool differs = gap != message->gap;
    if (differs)
        tb.setColor(errorColour());
    tb.appendWrapped(t.interval.arg(microsecondsText(gap)), kWordColumn, width_);
    if (const wgword *w = firstWord(message)) {
        const std::uint32_t pw = w->wg_pw;
        // `wait_1rt` matters only when `COU_AACT` is set. With `COU_AACT` and `COU_START_END` set
        // and `wait_1rt` clear, the reference reads "ОТ НАЧАЛА ОТВЕТНОГО СЕГМЕНТА".
        const QString &segment = (pw & bcword::COU_AACT) ? (message->wait_1rt ? t.secondResponse : t.response)
                                                         : t.previous;
        QString reference = t.reference.arg((pw & bcword::COU_START_END) ? t.fromStart : t.fromEnd, segment);
        if (pw & bcword::COU_ALT_SAME)
            reference += t.otherBus.arg(busLetterText(!message->chn));
        if (pw & bcword::COU_ESYNC)
            reference += t.andSync;
        tb.appendSpace();
        tb.appendWrapped(reference, kWordColumn, width_);
    }
    if (differs)
        tb.resetColor();
}

void BcMessageText::writeDataWords(TextBuilder &tb, const BcMessage *message) const
{
    const int perLine = wordsPerLine(widthMode_);
    // Colours are compared by address, which needs both colour functions to return the same object
    // at every call. The colour is then set only when the verdict changes: right, right, wrong,
    // right sets it three times.
    const QColor *current = nullptr;
    for (std::size_t i = 0; i < message->datawords.size(); ++i) {
        if (i % std::size_t(perLine) == 0)
            tb.newLine(kWordColumn);
        else
            tb.appendSpace();
        const QColor *colour = control_->checkWord(message, true, int(i)) != 0 ? &errorColour() : &correctColour();
        if (colour != current) {
            tb.setColor(*colour);
            current = colour;
        }
        tb.append(hex16Text(quint16(message->datawords[i].co_da & bcword::WORD_MASK)));
    }
    if (current != nullptr)
        tb.resetColor();
}

void BcMessageText::writeDetail(TextBuilder &tb, const BcMessage *message, bool isData, int index, bool first) const
{
    const std::vector<wgword> &list = isData ? message->datawords : message->commandwords;
    // An index outside the list writes nothing.
    if (index < 0 || std::size_t(index) >= list.size())
        return;
    const wgword &w = list[std::size_t(index)];
    const Texts &t = texts();
    QString item = isData ? t.dataItem : t.commandItem;
    item += QLatin1Char(' ');
    item += QString::number(index);
    item += QLatin1Char(' ');
    item += hex32Text(w.wg_pw);
    item += QLatin1Char(' ');
    item += hex32Text(w.co_da);

    const int indent = widthMode_ == WidthMode::Narrow ? 2 : 7;
    if (tb.column() > indent) {
        // The extra 1 is the separating space. With a margin of 26 and the cursor at column 10, an
        // item of 15 characters still fits and one of 16 moves to a new line.
        if (!first && width_ - tb.column() >= item.size() + 1)
            tb.appendSpace();
        else
            tb.newLine(indent);
    }
    tb.append(item);
}
