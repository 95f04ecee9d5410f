/*
 * The bus engine fitted into a simulated module of the platform.
 */
#pragma once

#include "platform/bus/bus_engine.h"

#include <memory>

namespace zorsim {
class Module;
class Engine;

namespace bus {

/* A bus engine for the module, to be handed to Module::setEngine. */
std::shared_ptr<zorsim::Engine> makeBusEngine(zorsim::Module &module);
/* The bus engine the module carries, or null. */
BusEngine *busOf(const zorsim::Module &module);

} // namespace bus
} // namespace zorsim
