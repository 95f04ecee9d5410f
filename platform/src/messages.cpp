// Status texts of the carrier driver (Windows-1251).
#include "world.h"

#include <cstring>

namespace zorsim {
namespace detail {

// Decodes UTF-8 by hand and emits one byte per character. The letter U+041E arrives as D0 9E: the
// lead byte leaves 0x10, the next byte makes (0x10 << 6) | 0x1E = 0x41E, and the output is 0xC0 +
// 0x0E = 0xCE.
std::string toCp1251(const char *utf8)
{
    std::string out;
    const auto *s = reinterpret_cast<const unsigned char *>(utf8);
    while (*s) {
        unsigned cp = *s;
        int extra = 0;
        if (cp >= 0xF0) {
            cp &= 0x07;
            extra = 3;
        } else if (cp >= 0xE0) {
            cp &= 0x0F;
            extra = 2;
        } else if (cp >= 0xC0) {
            cp &= 0x1F;
            extra = 1;
        }
        ++s;
        // Stops at the first byte that is not a continuation byte. The terminating zero is such a
        // byte, so a sequence cut short at the end of the string is not read past its end.
        for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i, ++s)
            cp = (cp << 6) | (*s & 0x3F);
        // The Cyrillic block U+0410 to U+044F has the same order in both encodings, so one offset
        // covers it; the two letters outside it, the numero sign and the guillemets need their own
        // cases. Anything else becomes a question mark.
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp >= 0x410 && cp <= 0x44F)
            out += static_cast<char>(0xC0 + (cp - 0x410));
        else if (cp == 0x401)
            out += static_cast<char>(0xA8);
        else if (cp == 0x451)
            out += static_cast<char>(0xB8);
        else if (cp == 0x2116)
            out += static_cast<char>(0xB9);
        else if (cp == 0xAB || cp == 0xBB)
            out += static_cast<char>(cp);
        else
            out += '?';
    }
    return out;
}

} // namespace detail
} // namespace zorsim

namespace {

struct Text
{
    ViStatus status;
    const char *text; // UTF-8 here; handed out in Windows-1251
};

// Searched from the top by karbase_error_message, so the first entry with a given status wins. A
// status without an entry is answered with VI_ERROR_INV_PARAMETER.
const Text kTexts[] = {
    {VI_SUCCESS, "Операция выполнена успешно"},
    {KARBASE_ERROR_POSITION, "Недопустимый номер позиции мезонина"},
    {KARBASE_ERROR_NO_MEZZANINE, "В позиции мезонин не установлен"},
    {KARBASE_ERROR_CHANNEL, "Недопустимый номер канала"},
    {KARBASE_ERROR_OFFSET, "Недопустимое смещение регистра мезонина"},
    {KARBASE_ERROR_NOT_ALLOCATED, "Буфер канала не выделен"},
    {KARBASE_ERROR_RANGE, "Выход за границы буфера канала"},
    {KARBASE_ERROR_BUSY, "Канал занят передачей"},
    {KARBASE_ERROR_TYPE, "Ошибка идентификации: тип модуля не соответствует"},
    {VI_WARN_NSUP_ATTR_STATE, "Значение атрибута не поддерживается"},
    {VI_ERROR_SYSTEM_ERROR, "Системная ошибка"},
    {VI_ERROR_INV_OBJECT, "Недействительный дескриптор сеанса или объекта"},
    {VI_ERROR_RSRC_NFOUND, "Ресурс не найден"},
    {VI_ERROR_INV_RSRC_NAME, "Недопустимое имя ресурса"},
    {VI_ERROR_TMO, "Истекло время ожидания"},
    {VI_ERROR_NSUP_ATTR, "Атрибут не поддерживается"},
    {VI_ERROR_NSUP_ATTR_STATE, "Недопустимое значение атрибута"},
    {VI_ERROR_ATTR_READONLY, "Атрибут доступен только для чтения"},
    {VI_ERROR_ALLOC, "Недостаточно памяти"},
    {VI_ERROR_INV_EXPR, "Недопустимое выражение поиска"},
    {VI_ERROR_NIMPL_OPER, "Операция не реализована"},
    {VI_ERROR_INV_PARAMETER, "Недопустимый параметр"},
    {VI_ERROR_INV_SETUP, "Ошибка конфигурации"},
};

} // namespace

extern "C" ViStatus karbase_error_message(ViSession vi, ViStatus status, char message[256])
{
    using namespace zorsim::detail;
    World &world = World::instance();
    // A result other than VI_SUCCESS here skips the lookup: the buffer stays untouched and this
    // result goes to the caller and into the log.
    ViStatus result = world.faults.onCall("karbase_error_message");
    if (result == VI_SUCCESS) {
        result = VI_ERROR_INV_PARAMETER; // unknown status or no buffer: nothing written
        if (message) {
            for (const auto &entry : kTexts) {
                if (entry.status != status)
                    continue;
                const std::string text = toCp1251(entry.text);
                // Leaves room for the terminator in the 256-byte buffer. The text is already one
                // byte per character, so cutting it at 255 cannot split a character.
                const size_t n = text.size() < 255 ? text.size() : 255;
                std::memcpy(message, text.data(), n);
                message[n] = '\0';
                result = VI_SUCCESS;
                break;
            }
        }
    }
    logCall("karbase_error_message", vi, {static_cast<uint32_t>(status)}, result);
    return result;
}
