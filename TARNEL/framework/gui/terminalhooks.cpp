/*
 * Keeps the single hook table, built on first call and shared by reference.
 */
#include "terminalhooks.h"

namespace zor::gui {

TerminalHooks &terminalHooks()
{
    static TerminalHooks hooks;
    return hooks;
}

} // namespace zor::gui
