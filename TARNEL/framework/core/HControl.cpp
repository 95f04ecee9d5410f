/*
 * Keeps the loaded and running flags without touching the module; the other methods change them
 * through the two setters.
 */
#include "HControl.h"

namespace zor::core {

HControl::HControl(ISDEquip *) {}

void HControl::set_config_modified()
{
    set_loaded(false);
}

void HControl::load()
{
    set_loaded(true);
}

void HControl::start()
{
    set_running(true);
}

void HControl::stop()
{
    set_running(false);
}

void HControl::set_unloaded()
{
    set_loaded(false);
}

void HControl::set_loaded(bool v)
{
    // Stored before the signals, so a directly connected slot reads the new value.
    loaded = v;
    emit loaded_changed(v);
    emit changed();
}

void HControl::set_running(bool v)
{
    running = v;
    emit running_changed(v);
    emit changed();
}

} // namespace zor::core
