/*
 * Switches a terminal on and off through its own bit in the KARZOR_REG_RTENA register, which all
 * terminals share, and keeps the running flag in step. start and stop read the register, change
 * one bit, write it back and move the flag only once the write has succeeded. syncRtRunningFlags
 * works the other way, from the register to the flags.
 */
#include "rtcontrol.h"

#include "devicesession.h"
#include "ringdelivery.h"
#include "rolefactories.h"
#include "rt_error.h"

#include <libzor/karzor.h>

#include <cstdio>
#include <typeinfo>

RtControl::RtControl(zor::core::ISDEquip *equipment) : HControl(equipment), ringTimeout_(kRingDeliveryTimeout)
{
    // The cast also yields null for null equipment, so that throws too. config_ must be set before
    // rt() is used, which reads the number through it.
    equipment_ = dynamic_cast<RtEquip *>(equipment);
    if (equipment_ == nullptr)
        throw std::bad_cast();
    config_ = equipment_->cfg();
    std::printf("RtControl is created\n  isde = %p\n  rtc = %p\n", static_cast<void *>(equipment_),
                static_cast<void *>(config_));
    std::printf("LIBZOR session == %lu\n",
                static_cast<unsigned long>(reinterpret_cast<quintptr>(currentMemorySession())));
}

RtControl::~RtControl() = default;

void RtControl::setWindow(QWidget *window)
{
    window_ = window;
    if (window == nullptr)
        std::printf("ERROR: No RT window!\n");
}

void RtControl::start()
{
    if (is_running()) {
        std::printf("can't start as it already running\n");
        return;
    }
    std::printf("RtControl starting\n");
    const ViSession driver = currentDriverSession();
    ViUInt32 value = 0;
    if (karzor_reg_read(driver, KARZOR_REG_RTENA, &value) != VI_SUCCESS) {
        showRtError(window_, QStringLiteral("karzor_reg_read error"));
        return;
    }
    // The other bits go back as read, so other terminals keep their state. Terminal 5 sets 0x20;
    // rt() is masked to 0..31, which keeps the shift within the word.
    value |= 1u << rt();
    if (karzor_reg_write(driver, KARZOR_REG_RTENA, value) != VI_SUCCESS) {
        showRtError(window_, QStringLiteral("karzor_reg_write error"));
        return;
    }
    HControl::start();
}

void RtControl::stop()
{
    if (!is_running())
        return;
    std::printf("RtControl stoping\n");
    const ViSession driver = currentDriverSession();
    ViUInt32 value = 0;
    // After a failed read or write the terminal may still be switched on and
    // answering: it stays marked running (and Stop stays offered) until the
    // device check finds its bit clear.
    if (karzor_reg_read(driver, KARZOR_REG_RTENA, &value) != VI_SUCCESS) {
        showRtError(window_, QStringLiteral("karzor_reg_read error"));
        return;
    }
    value &= ~(1u << rt());
    if (karzor_reg_write(driver, KARZOR_REG_RTENA, value) != VI_SUCCESS) {
        showRtError(window_, QStringLiteral("karzor_reg_write error"));
        return;
    }
    HControl::stop();
}

RtControl *createRtControl(RtControl **out, zor::core::ISDEquip *equipment)
{
    return zor::core::newRolePart(equipment, out);
}

void destroyRtControl(RtControl *control)
{
    zor::core::deleteRolePart(control);
}

zor::core::IHControl *asHControl(RtControl *control)
{
    return control;
}

void syncRtRunningFlags()
{
    ViUInt32 rtena = 0;
    // Going on after a failed read could leave rtena at 0, which would mark every running terminal
    // stopped.
    if (karzor_reg_read(currentDriverSession(), KARZOR_REG_RTENA, &rtena) < VI_SUCCESS)
        return;
    for (zor::device::RtConfig *rt : currentConfig()->rt) {
        auto *control = dynamic_cast<RtControl *>(rt->equip()->control());
        // With rtena = 0x20 a running terminal 5 is left alone and a running terminal 3 is marked
        // stopped.
        if (control != nullptr && control->is_running() && (rtena & (1u << (rt->rt_number() & 31u))) == 0)
            control->markStopped();
    }
}
