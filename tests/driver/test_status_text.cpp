// Status texts: the library's table comes out byte for byte in Windows-1251;
// every other status is the carrier driver's business.
#include <libzor/karzor.h>
#include <platform/karbase.h>

#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Pairs a status of the library's own table with its text. The source holds UTF-8 and the driver
// delivers Windows-1251, so the two are compared only after conversion.
struct Row
{
    ViStatus code;
    const char *utf8;
};

// The texts as the operator reads them; the test converts them itself.
const Row kRows[] = {
    {KARZOR_ERROR_ADDRESS, "Недействительный адрес"},
    {KARZOR_ERROR_NO_MEMORY, "Недостаточно ОЗУ ПЭВМ"},
    {KARZOR_ERROR_TIMER, "Отказ конфигурирования таймера"},
    {KARZOR_ERROR_THREAD, "Отказ запуска нити"},
    {KARZOR_ERROR_READ, "Ошибка чтения данных"},
    {KARZOR_ERROR_WRITE, "Ошибка записи данных"},
    {KARZOR_ERROR_MSG_FORMAT, "Некорректный формат сообщения"},
    {KARZOR_ERROR_NO_REPLY, "Нет ответа ОУ"},
    {KARZOR_ERROR_BAD_REPLY, "Недостоверный ответ ОУ"},
    {KARZOR_WARN_SEM_CLOSED, "Семафор уже закрыт"},
    {KARZOR_WARN_PRIORITY, "Ошибка конфигурирования приоритета"},
    {KARZOR_WARN_SELF_TEST, "Тест самоконтроля выявил ошибки"},
    {KARZOR_WARN_MSG_ERROR, "Установлен статус ОШС"},
    {KARZOR_WARN_STATUS_BITS, "Установлены биты статуса"},
};

// Windows-1251 has one byte per character, so the result is shorter than the UTF-8 source for
// Cyrillic text, and its size is the length that the driver's text must have.
std::string cp1251(const char *utf8)
{
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    EXPECT_NE(codec, nullptr);
    QByteArray bytes = codec->fromUnicode(QString::fromUtf8(utf8));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

TEST(StatusText, LibraryCodesAreExactWindows1251)
{
    // Pins the numeric values, since the table below uses the constants and would not notice if
    // they were renumbered.
    EXPECT_EQ(KARZOR_ERROR_ADDRESS, static_cast<ViStatus>(0xBFFC0A00));
    EXPECT_EQ(KARZOR_WARN_STATUS_BITS, static_cast<ViStatus>(0x3FFC0A05));
    for (const Row &row : kRows) {
        char text[KARZOR_TEXT_BUFLEN];
        // The filler is not zero, so a text delivered without its terminator cannot pass by luck.
        std::memset(text, 0x55, sizeof text);
        ASSERT_EQ(karzor_error_message(VI_NULL, row.code, text), VI_SUCCESS) << std::hex << row.code;
        const std::string expected = cp1251(row.utf8);
        // Terminating zero included.
        EXPECT_EQ(std::memcmp(text, expected.c_str(), expected.size() + 1), 0) << row.utf8;
        EXPECT_EQ(std::strlen(text), expected.size()) << row.utf8;
    }
}

TEST(StatusText, OtherCodesComeFromTheCarrierDriver)
{
    // Two of these, 0xBFFC0A09 and 0x3FFC0A00, lie close to the library's own codes but have no
    // text in its table, so nearness in number must not be enough to claim them.
    const ViStatus others[] = {KARZOR_ERROR_TYPE,
                               VI_ERROR_INV_OBJECT,
                               KARBASE_ERROR_BUSY,
                               static_cast<ViStatus>(0xBFFC0A09),
                               static_cast<ViStatus>(0x3FFC0A00),
                               static_cast<ViStatus>(0x12345678)};
    for (ViStatus code : others) {
        char ours[KARZOR_TEXT_BUFLEN];
        char carrier[KARZOR_TEXT_BUFLEN];
        // Both buffers start as empty strings, so the comparison is well defined even for a status
        // that yields no text.
        std::memset(ours, 0, sizeof ours);
        std::memset(carrier, 0, sizeof carrier);
        // The carrier is asked directly for the same code, and the driver must pass on both its
        // status and its text unchanged.
        const ViStatus expected = karbase_error_message(VI_NULL, code, carrier);
        EXPECT_EQ(karzor_error_message(VI_NULL, code, ours), expected) << std::hex << code;
        EXPECT_STREQ(ours, carrier) << std::hex << code;
    }
    // The carrier knows its own and VISA's codes, not an invented one.
    char text[KARZOR_TEXT_BUFLEN] = {};
    // Without these checks the loop above would also pass if the carrier rejected every code with
    // the same status and an empty text.
    EXPECT_EQ(karzor_error_message(VI_NULL, KARZOR_ERROR_TYPE, text), VI_SUCCESS);
    EXPECT_GT(std::strlen(text), 0u);
    EXPECT_NE(karzor_error_message(VI_NULL, static_cast<ViStatus>(0x12345678), text), VI_SUCCESS);
}

TEST(StatusText, NullBufferIsRefused)
{
    // The code is one from the library's table, so the refusal is due to the missing buffer and
    // not to an unknown status.
    EXPECT_EQ(karzor_error_message(VI_NULL, KARZOR_ERROR_WRITE, nullptr), VI_ERROR_INV_PARAMETER);
}

} // namespace
