#pragma once

namespace zor::core {
class ISDEquip;
}

namespace zor::gui {

// What the main window asks of the remote terminal role.  The terminal's
// control and window live in its module, above this library, so the role
// installs these functions once at start-up with its factories; while one is
// null the main window leaves that step out.
struct TerminalHooks
{
    // The device-state poll: marks stopped every running terminal whose
    // enable bit the module has cleared.
    void (*syncRunningFlags)() = nullptr;
    // A terminal the operator added, its equipment just created: its window
    // raises its pause to the common minimum.
    void (*terminalAdded)(zor::core::ISDEquip *equip) = nullptr;
};

TerminalHooks &terminalHooks();

} // namespace zor::gui
