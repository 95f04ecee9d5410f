/*
 * Turns numbers, command words, times and names into column texts. Numeric texts are appended
 * character by character to a FieldChars, whose size_ marks the end of what is written; the free
 * functions use a temporary one and return its text as a QString. Russian names are decoded once,
 * on first use, into function-local statics that later calls only read.
 */
#include "fieldtexts.h"

#include "syshelpers.h"

#include <array>

namespace {

QString hexText(quint32 value, int digits)
{
    return FieldChars().hex(value, digits).text();
}

QString decimalText(quint64 value, int minDigits)
{
    return FieldChars().decimal(value, minDigits).text();
}

// Windows-1251 literals decoded once; the copies handed out share the data.
// "НФ", "КШОУ", "ОУКШ", "ОУОУ", "КУ", "КШОУ (ГРУППОВАЯ)", "ОУОУ (ГРУППОВАЯ)",
// "КУ (ГРУППОВАЯ)" by format number.
const std::array<QString, gost::kMessageFormatCount> &formatNames()
{
    static const char kBcRt[] = "\xCA\xD8\xCE\xD3";
    static const char kRtBc[] = "\xCE\xD3\xCA\xD8";
    static const char kRtRt[] = "\xCE\xD3\xCE\xD3";
    static const char kMode[] = "\xCA\xD3";
    static const char kBcRtBroadcast[] = "\xCA\xD8\xCE\xD3 (\xC3\xD0\xD3\xCF\xCF\xCE\xC2\xC0\xDF)";
    static const char kRtRtBroadcast[] = "\xCE\xD3\xCE\xD3 (\xC3\xD0\xD3\xCF\xCF\xCE\xC2\xC0\xDF)";
    static const char kModeBroadcast[] = "\xCA\xD3 (\xC3\xD0\xD3\xCF\xCF\xCE\xC2\xC0\xDF)";
    // The order is the format number: 4 to 6 share one name, 9 and 10 share its broadcast form.
    static const std::array<QString, gost::kMessageFormatCount> names = {
        fromCp1251("\xCD\xD4"),     fromCp1251(kBcRt),          fromCp1251(kRtBc),          fromCp1251(kRtRt),
        fromCp1251(kMode),          fromCp1251(kMode),          fromCp1251(kMode),          fromCp1251(kBcRtBroadcast),
        fromCp1251(kRtRtBroadcast), fromCp1251(kModeBroadcast), fromCp1251(kModeBroadcast),
    };
    return names;
}

// The quoted names of the mode-code table in table order, and "Резерв"
// quoted.
struct ModeCodeNames
{
    std::array<QString, gost::kModeCodeCount> quoted;
    QString reserved;

    // Entry i matches entry i of gost::mode_code_table; modeCodeNameText depends on that to index
    // by pointer difference.
    ModeCodeNames()
    {
        const QString quote(QLatin1Char('"'));
        for (std::size_t i = 0; i < gost::kModeCodeCount; ++i)
            quoted[i] = quote + fromCp1251(gost::mode_code_table[i].name_ru) + quote;
        reserved = quote + fromCp1251("\xD0\xE5\xE7\xE5\xF0\xE2") + quote;
    }
};

const ModeCodeNames &modeCodeNames()
{
    static const ModeCodeNames names;
    return names;
}

} // namespace

// Message texts call these for every word of long traces and frames, so they
// fill a small buffer by hand instead of going through QString::arg.

FieldChars &FieldChars::hex(quint32 value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Fills from the last digit back, so bits above the requested digits are dropped: 0x12345 with
    // 4 digits gives "2345".
    for (int i = digits - 1; i >= 0; --i) {
        chars_[size_ + i] = kDigits[value & 0xF];
        value >>= 4;
    }
    size_ += digits;
    return *this;
}

FieldChars &FieldChars::decimal(quint64 value, int minDigits)
{
    // Room for the largest quint64, which has 20 digits; padding must stay within it too.
    char digits[20];
    int n = 0;
    // Digits come out lowest first and are copied in reverse: 7 with minDigits 3 is stored as 7,
    // 0, 0 and written "007". Testing after the first pass gives zero its one digit.
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < minDigits)
        digits[n++] = '0';
    while (n > 0)
        chars_[size_++] = digits[--n];
    return *this;
}

FieldChars &FieldChars::put(char c)
{
    chars_[size_++] = c;
    return *this;
}

FieldChars &FieldChars::commandFields(quint16 commandWord)
{
    const gost::CommandWord cw(commandWord);
    // For example, 0x2C41 reads "(05-1-02-01)".
    put('(').decimal(quint16(cw.address()), 2).put('-').put(cw.transmit() ? '1' : '0').put('-');
    return decimal(quint16(cw.subaddress()), 2).put('-').decimal(quint16(cw.count_field()), 2).put(')');
}

FieldChars &FieldChars::microseconds(qint64 ticks)
{
    // The magnitude in unsigned arithmetic, so that the most negative count
    // has one too.
    const bool negative = ticks < 0;
    const quint64 magnitude = negative ? 0 - quint64(ticks) : quint64(ticks);
    if (negative)
        put('-');
    // The remainder, 0 to 3 quarters, times 25 gives hundredths: 10 ticks give "2.50", and two
    // digits keep 8 ticks at "2.00".
    return decimal(magnitude / 4, 1).put('.').decimal(magnitude % 4 * 25, 2);
}

QString hex16Text(quint16 value)
{
    return hexText(value, 4);
}

QString hex32Text(quint32 value)
{
    return hexText(value, 8);
}

QString dec2Text(quint16 value)
{
    return decimalText(value, 2);
}

QString dec3Text(quint16 value)
{
    return decimalText(value, 3);
}

QString dec4Text(quint16 value)
{
    return decimalText(value, 4);
}

QString zeroPaddedText(quint64 value, int digits)
{
    // The upper bound is the size of decimal's digit array, so a width of 50 pads to 20.
    return decimalText(value, qBound(1, digits, 20));
}

QString commandWordFieldsText(quint16 commandWord)
{
    return FieldChars().commandFields(commandWord).text();
}

QString formatNameText(gost::MessageFormat format)
{
    const int f = int(format);
    // Checked while still signed; a negative number cast to size_t would become a huge index.
    if (f < 0 || f >= gost::kMessageFormatCount)
        return formatNames()[0];
    return formatNames()[std::size_t(f)];
}

QString microsecondsText(qint64 ticks)
{
    return FieldChars().microseconds(ticks).text();
}

QString busLetterText(bool busB)
{
    static const QString a = fromCp1251("\xC0");
    static const QString b = fromCp1251("\xC1");
    return busB ? b : a;
}

QString overlapText()
{
    static const QString text = fromCp1251("* \xCD\xC0\xCB\xCE\xC6\xC5\xCD\xC8\xC5");
    return text;
}

const gost::ModeCodeInfo *matchingModeCode(quint16 commandWord)
{
    const gost::CommandWord cw(commandWord);
    const gost::ModeCodeInfo *entry = gost::find_mode_code(cw.mode_code());
    // Only the code and direction are compared; the subaddress is not, so whether the word is a
    // mode command at all is for the caller to know.
    if (entry == nullptr || (entry->tr != 0) != cw.transmit())
        return nullptr;
    return entry;
}

QString modeCodeNameText(quint16 commandWord)
{
    const ModeCodeNames &names = modeCodeNames();
    const gost::ModeCodeInfo *entry = matchingModeCode(commandWord);
    if (entry == nullptr)
        return names.reserved;
    return names.quoted[std::size_t(entry - gost::mode_code_table)];
}
