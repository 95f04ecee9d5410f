#pragma once

#include <chrono>
#include <cstdint>

// How long a role waits for the host-to-module ring before it gives up: far
// longer than the carrier needs for the largest table the module can hold,
// short enough that a module that stopped taking the ring does not keep the
// user interface waiting for good.
constexpr std::chrono::milliseconds kRingDeliveryTimeout{10000};

// Waits until the carrier has transferred into the module everything pushed
// into the driver session's host-to-module ring, asking every millisecond.
// Returns 0 once it has, the negative status when asking fails, and
// KARZOR_ERROR_WRITE when the ring has not drained within the timeout.
// Every role that writes module memory through the ring and needs it there
// before it goes on (loading a frame or a terminal, restoring headers) waits
// through this one function.
std::int32_t waitForRingDelivery(std::uint32_t driverSession, std::chrono::milliseconds timeout = kRingDeliveryTimeout);
