// Texts of the library's own statuses, stored in Windows-1251 as the callers
// expect them; every other status is left to the carrier driver.
#include "karzor_ctx.h"

#include <platform/karbase.h>

#include <cstring>

namespace {

struct StatusText
{
    ViStatus code;
    const char *text;
};

const StatusText kTexts[] = {
    {KARZOR_ERROR_ADDRESS, "\xCD\xE5\xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE9 "
                           "\xE0\xE4\xF0\xE5\xF1"}, /* Недействительный адрес */
    {KARZOR_ERROR_NO_MEMORY, "\xCD\xE5\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xEE \xCE\xC7\xD3 "
                             "\xCF\xDD\xC2\xCC"}, /* Недостаточно ОЗУ ПЭВМ */
    {KARZOR_ERROR_TIMER, "\xCE\xF2\xEA\xE0\xE7 \xEA\xEE\xED\xF4\xE8\xE3\xF3\xF0\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF "
                         "\xF2\xE0\xE9\xEC\xE5\xF0\xE0"}, /* Отказ конфигурирования таймера */
    {KARZOR_ERROR_THREAD,
     "\xCE\xF2\xEA\xE0\xE7 \xE7\xE0\xEF\xF3\xF1\xEA\xE0 \xED\xE8\xF2\xE8"}, /* Отказ запуска нити */
    {KARZOR_ERROR_READ,
     "\xCE\xF8\xE8\xE1\xEA\xE0 \xF7\xF2\xE5\xED\xE8\xFF \xE4\xE0\xED\xED\xFB\xF5"}, /* Ошибка чтения данных */
    {KARZOR_ERROR_WRITE,
     "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xE4\xE0\xED\xED\xFB\xF5"}, /* Ошибка записи данных */
    {KARZOR_ERROR_MSG_FORMAT, "\xCD\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB\xE9 \xF4\xEE\xF0\xEC\xE0\xF2 "
                              "\xF1\xEE\xEE\xE1\xF9\xE5\xED\xE8\xFF"}, /* Некорректный формат сообщения */
    {KARZOR_ERROR_NO_REPLY, "\xCD\xE5\xF2 \xEE\xF2\xE2\xE5\xF2\xE0 \xCE\xD3"}, /* Нет ответа ОУ */
    {KARZOR_ERROR_BAD_REPLY, "\xCD\xE5\xE4\xEE\xF1\xF2\xEE\xE2\xE5\xF0\xED\xFB\xE9 \xEE\xF2\xE2\xE5\xF2 "
                             "\xCE\xD3"}, /* Недостоверный ответ ОУ */
    {KARZOR_WARN_SEM_CLOSED,
     "\xD1\xE5\xEC\xE0\xF4\xEE\xF0 \xF3\xE6\xE5 \xE7\xE0\xEA\xF0\xFB\xF2"}, /* Семафор уже закрыт */
    {KARZOR_WARN_PRIORITY, "\xCE\xF8\xE8\xE1\xEA\xE0 \xEA\xEE\xED\xF4\xE8\xE3\xF3\xF0\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF "
                           "\xEF\xF0\xE8\xEE\xF0\xE8\xF2\xE5\xF2\xE0"}, /* Ошибка конфигурирования приоритета */
    {KARZOR_WARN_SELF_TEST,
     "\xD2\xE5\xF1\xF2 \xF1\xE0\xEC\xEE\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFF \xE2\xFB\xFF\xE2\xE8\xEB "
     "\xEE\xF8\xE8\xE1\xEA\xE8"}, /* Тест самоконтроля выявил ошибки */
    {KARZOR_WARN_MSG_ERROR, "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED \xF1\xF2\xE0\xF2\xF3\xF1 "
                            "\xCE\xD8\xD1"}, /* Установлен статус ОШС */
    {KARZOR_WARN_STATUS_BITS, "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED\xFB \xE1\xE8\xF2\xFB "
                              "\xF1\xF2\xE0\xF2\xF3\xF1\xE0"}, /* Установлены биты статуса */
};

} // namespace

extern "C" ViStatus karzor_error_message(ViSession session, ViStatus status, char *text)
{
    if (text == nullptr)
        return VI_ERROR_INV_PARAMETER;
    for (const StatusText &row : kTexts) {
        if (row.code == status) {
            std::memcpy(text, row.text, std::strlen(row.text) + 1);
            return VI_SUCCESS;
        }
    }
    return karbase_error_message(session, status, text);
}
