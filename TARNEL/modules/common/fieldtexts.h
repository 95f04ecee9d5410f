#pragma once

// The number, field and name texts that the bus controller's message text
// and the monitor's trace text both lay out in their columns.  The two roles
// never call each other, so these live apart from both.
//
// Every function returns a new string and may be called from any thread;
// FieldChars writes the same texts without one.

#include "gost_formats.h"
#include "mode_codes.h"

#include <QString>
#include <QtGlobal>

// The same texts of numbers and fields put together in a small buffer of
// its own, for a caller that appends many of them to a longer text (an
// export) and would otherwise pay an allocation for each.  The text is valid
// while the object lives; it holds up to 48 characters.
class FieldChars
{
public:
    // `digits` hexadecimal digits (at most 8), upper case, zero-padded.
    FieldChars &hex(quint32 value, int digits);
    // At least minDigits decimal digits (at most 20), zero-padded.
    FieldChars &decimal(quint64 value, int minDigits);
    FieldChars &put(char c);
    // As commandWordFieldsText and microsecondsText.
    FieldChars &commandFields(quint16 commandWord);
    FieldChars &microseconds(qint64 ticks);

    QLatin1String text() const { return QLatin1String(chars_, size_); }

private:
    char chars_[48];
    int size_ = 0;
};

// Four hexadecimal digits, upper case, zero-padded.
QString hex16Text(quint16 value);
// Eight hexadecimal digits, upper case, zero-padded.
QString hex32Text(quint32 value);
// At least two, three or four decimal digits, zero-padded.
QString dec2Text(quint16 value);
QString dec3Text(quint16 value);
QString dec4Text(quint16 value);
// At least `digits` decimal digits, zero-padded, of any 64-bit count (the
// trace's message numbers outgrow dec4Text).
QString zeroPaddedText(quint64 value, int digits);

// "(aa-t-ss-cc)": address, T/R bit, subaddress and the raw bits 4-0 (count
// or mode code; 0 stays "00").
QString commandWordFieldsText(quint16 commandWord);

// The Russian name of a message format.  A number outside 0..10 (a damaged
// configuration) is no format either and reads "НФ", like format 0.
QString formatNameText(gost::MessageFormat format);

// A count of 0.25 us ticks in microseconds: "ticks / 4" point "two digits of
// the quarter" (17 ticks give "4.25").  A negative count reads as a minus
// sign and the magnitude in the same form (-3 ticks give "-0.75"), so that a
// pause worked out from corrupt time stamps does not come out as "0.-75".
QString microsecondsText(qint64 ticks);

// "А" for bus A, "Б" for bus B.
QString busLetterText(bool busB);

// "* НАЛОЖЕНИЕ": the line of a message that starts before the one before it
// has ended.
QString overlapText();

// The mode-code table's entry for bits 4-0 of the command word, when there
// is one and its direction is the word's T/R bit; null otherwise.
const gost::ModeCodeInfo *matchingModeCode(quint16 commandWord);
// The Russian name of matchingModeCode between double quotation marks, or
// "Резерв" between them when there is none.
QString modeCodeNameText(quint16 commandWord);
