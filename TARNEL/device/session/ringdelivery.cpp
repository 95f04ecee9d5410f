/*
 * Polls the ring's state until it reads zero, the query fails or the deadline passes.
 */
#include "ringdelivery.h"

#include <libzor/karzor.h>

#include <thread>

std::int32_t waitForRingDelivery(std::uint32_t driverSession, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ViUInt16 state = 0;
        const ViStatus status = karzor_fifo_state(driverSession, 1, &state);
        if (status < VI_SUCCESS)
            return status;
        if (state == 0)
            return VI_SUCCESS;
        // Tested after the poll, so even a zero timeout asks once and a ring found empty late
        // still succeeds.
        if (std::chrono::steady_clock::now() >= deadline)
            return KARZOR_ERROR_WRITE;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
