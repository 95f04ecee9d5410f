/*
 * Checks a freshly read configuration, terminals first and then bus-controller messages, and
 * throws at the first bad value. The path helpers turn a list position into the element's place in
 * the file for the error text.
 */
#include "config_check.h"

#include "config.h"

#include <cstddef>

namespace zor::device {

namespace {

constexpr unsigned kMaxTerminalAddress = 31;

std::string terminal_path(std::size_t index)
{
    // Positions in the text count from 1: index 0 becomes ptr[1].
    return "ZOR_CONFIG/rt/sequence/ptr[" + std::to_string(index + 1) + "]/RtConfig/RT_Number";
}

std::string message_path(std::size_t index)
{
    return "ZOR_CONFIG/bc/BcConfig/messages/sequence/ptr[" + std::to_string(index + 1) + "]/BcMessage/format";
}

} // namespace

void check_config(const Config &config)
{
    for (std::size_t i = 0; i < config.rt.size(); ++i) {
        // A null entry still uses up its index, so the positions named for later entries stay
        // right.
        if (!config.rt[i])
            continue; // dropped by the reader
        const unsigned n = config.rt[i]->RT_Number;
        if (n > kMaxTerminalAddress)
            throw config_error("Недопустимое значение в файле конфигурации: " + terminal_path(i) + " = "
                               + std::to_string(n) + " (адрес ОУ должен быть от 0 до 31)");
        // Looks at earlier entries only, so each pair is compared once. With addresses 5, 9, 5 the
        // error names ptr[3] as refused and ptr[1] as the holder.
        for (std::size_t j = 0; j < i; ++j)
            if (config.rt[j] && config.rt[j]->RT_Number == n)
                throw config_error("Недопустимое значение в файле конфигурации: " + terminal_path(i) + " = "
                                   + std::to_string(n) + " (этот адрес ОУ уже занят: " + terminal_path(j) + ")");
    }
    for (std::size_t i = 0; i < config.bc.messages.size(); ++i) {
        if (!config.bc.messages[i])
            continue;
        const int format = static_cast<int>(config.bc.messages[i]->format);
        // Format 0 passes, as it is the default of a new message.
        if (format < 0 || format > gost::MF_BRCST_MODE_DATA)
            throw config_error("Недопустимое значение в файле конфигурации: " + message_path(i) + " = "
                               + std::to_string(format) + " (формат сообщения должен быть от 0 до 10)");
    }
}

} // namespace zor::device
