#pragma once

// The text of one bus-controller message for a person to read: its number,
// bus, command words, format, the interval it really gets, its warnings, its
// data words and, on request, the raw control words of every word that is not
// in its plain form.  The frame list shows it per row in HTML and the frame
// export writes it per message; both choose plain or HTML on the builder.

#include "bc_message.h"
#include "messagelayout.h"
#include "textbuilder.h"

#include <QString>

class BcControl;

class BcMessageText
{
public:
    // The control whose checks and timing judge the messages; it must outlive
    // the text.  Details on, width mode 0.
    explicit BcMessageText(const BcControl *control);

    // Right margins of 26, 46 or 86 columns; any other value is taken as
    // narrow.
    void setWidthMode(msglayout::WidthMode mode);
    msglayout::WidthMode widthMode() const { return widthMode_; }
    int width() const { return width_; }
    // The raw control words of the words not in their plain form.
    void setDetails(bool on) { details_ = on; }
    bool details() const { return details_; }

    // As many letters "A" as the mode's right margin, for measuring a font.
    static QString widthSample(msglayout::WidthMode mode);

    // Appends the text of the message at index `row` of the frame.  The last
    // line gets no line end.
    void write(zor::core::TextBuilder &tb, quint16 row, const zor::device::BcMessage *message) const;
    // One detail item, "КС" or "СД", the index and the two control words; on
    // the current line when it is not the first of its kind and fits, else
    // on a new indented line.
    void writeDetail(zor::core::TextBuilder &tb, const zor::device::BcMessage *message, bool isData, int index,
                     bool first) const;

private:
    void writeInterval(zor::core::TextBuilder &tb, quint16 row, const zor::device::BcMessage *message) const;
    void writeDataWords(zor::core::TextBuilder &tb, const zor::device::BcMessage *message) const;

    const BcControl *control_;
    msglayout::WidthMode widthMode_ = msglayout::WidthMode::Narrow;
    int width_ = 26;
    bool details_ = true;
};
