/*
 * Wraps a carrier session and a driver session to one module behind register, memory and
 * error-text calls. open() builds both sessions in order, undoing its earlier steps when a later
 * one fails, while attach() borrows a ready pair; owns_ records which it was and decides what
 * close() does. The access calls pass straight to the driver libraries and hand back their status,
 * so one of the two must have succeeded first.
 */
#include "kd4device.h"

#include <libzor/karzor.h>
#include <platform/karbase.h>

namespace {

constexpr ViUInt16 kFirstPosition = 1;
constexpr ViUInt16 kLastPosition = 4;
constexpr unsigned kBusInterfaceType = '3';

} // namespace

Kd4Device::~Kd4Device()
{
    if (carrierSession_ != VI_NULL || driverSession_ != VI_NULL)
        close();
}

ViStatus Kd4Device::open(const char *resource)
{
    // Set before anything is opened; after a failure both handles are null again, so a later
    // close() has nothing to close.
    owns_ = 1;
    ViStatus status = karbase_init(resource, 1, 1, &carrierSession_);
    if (status < VI_SUCCESS) {
        carrierSession_ = VI_NULL;
        return status;
    }

    // Stays in force when the loop finds no match, so the attach below is still tried, at position
    // 1.
    ViUInt16 position = kFirstPosition;
    for (ViUInt16 p = kFirstPosition; p <= kLastPosition; ++p) {
        ViUInt16 present = 0, type = 0;
        status = karbase_m_type_q(carrierSession_, p, &present, &type);
        if (status < VI_SUCCESS) {
            karbase_close(carrierSession_);
            carrierSession_ = VI_NULL;
            return status;
        }
        // Only the low byte of the type is compared: 0x0133 matches, since '3' is 0x33. The break
        // keeps the lowest matching position.
        if (present != 0 && (type & 0xFFu) == kBusInterfaceType) {
            position = p;
            break;
        }
    }

    status = karzor_init(resource, 1, 1, &driverSession_);
    if (status < VI_SUCCESS) {
        driverSession_ = VI_NULL;
        karbase_close(carrierSession_);
        carrierSession_ = VI_NULL;
        return status;
    }

    // Needs both sessions open and the position found above, hence its place last.
    status = karzor_attach(driverSession_, carrierSession_, position, 1, 1);
    if (status < VI_SUCCESS) {
        karzor_close(driverSession_);
        driverSession_ = VI_NULL;
        karbase_close(carrierSession_);
        carrierSession_ = VI_NULL;
        return status;
    }

    readLocation(); // a module whose crate or slot cannot be read still opens
    return VI_SUCCESS;
}

// Handles already held are overwritten without being closed, so an owning object must be closed
// before it is attached.
ViStatus Kd4Device::attach(ViSession carrier, ViSession driver)
{
    owns_ = 0;
    carrierSession_ = carrier;
    driverSession_ = driver;
    readLocation();
    return VI_SUCCESS;
}

ViStatus Kd4Device::close()
{
    if (owns_ == 0) {
        driverSession_ = VI_NULL;
        carrierSession_ = VI_NULL;
        return VI_SUCCESS;
    }
    ViStatus driverStatus = VI_SUCCESS;
    // The driver session was attached to the carrier session, so it goes first. Each handle is
    // nulled whatever its close returns, so a second call does not close it again.
    if (driverSession_ != VI_NULL) {
        driverStatus = karzor_close(driverSession_);
        driverSession_ = VI_NULL;
    }
    ViStatus carrierStatus = VI_SUCCESS;
    if (carrierSession_ != VI_NULL) {
        carrierStatus = karbase_close(carrierSession_);
        carrierSession_ = VI_NULL;
    }
    owns_ = 0;
    // A failed driver close must not pass for success because the carrier
    // close after it went well.
    return driverStatus < VI_SUCCESS ? driverStatus : carrierStatus;
}

ViStatus Kd4Device::read16(int index, ViUInt16 *value) const
{
    // Words are two bytes wide: index 5 reads at byte offset 10.
    return karbase_m_in16(driverSession_, static_cast<ViUInt32>(2 * index), value);
}

ViStatus Kd4Device::write16(int index, ViUInt16 value) const
{
    return karbase_m_out16(driverSession_, static_cast<ViUInt32>(2 * index), value);
}

ViStatus Kd4Device::read32(int index, ViUInt32 *value) const
{
    // The mask drops higher bits rather than refusing them: 0x103 reaches register 3.
    return karzor_reg_read(driverSession_, static_cast<ViUInt16>(index & 0xFF), value);
}

ViStatus Kd4Device::write32(int index, ViUInt32 value) const
{
    return karzor_reg_write(driverSession_, static_cast<ViUInt16>(index & 0xFF), value);
}

ViStatus Kd4Device::readRam(ViUInt32 address, ViUInt32 *value) const
{
    return karzor_ram_read(driverSession_, address, value);
}

ViStatus Kd4Device::writeRam(ViUInt32 address, ViUInt32 value) const
{
    return karzor_ram_write(driverSession_, address, value);
}

ViStatus Kd4Device::errorText(ViStatus status, char *text) const
{
    // Gives the caller a terminated string even if the lookup writes nothing.
    text[0] = '\0';
    const ViSession session = driverSession_ != VI_NULL ? driverSession_ : carrierSession_;
    return karzor_error_message(session, status, text);
}

ViStatus Kd4Device::readLocation()
{
    // Both attributes are read even if the first fails, so the slot can be known without the
    // crate; the crate's status is returned first.
    const ViStatus crateStatus = viGetAttribute(carrierSession_, VI_ATTR_MAINFRAME_LA, &crate_);
    const ViStatus slotStatus = viGetAttribute(carrierSession_, VI_ATTR_SLOT, &slot_);
    return crateStatus != VI_SUCCESS ? crateStatus : slotStatus;
}
