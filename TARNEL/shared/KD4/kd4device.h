#pragma once

#include <platform/visa.h>

// The register and memory viewer's one way to the module.  Either it opens
// the module itself from a VISA resource name and owns both sessions (the
// standalone viewer), or it is attached to a carrier session and a driver
// session that someone else holds and owns nothing (the workbench, whose
// device session closes them).  Every operation returns the status of the
// call it made (negative error, 0 success, positive warning); nothing is
// shown, logged or thrown here.
//
// All operations run in the user-interface thread; the class holds no lock.
class Kd4Device
{
public:
    Kd4Device() = default;
    // Closes what the object owns; an attached object only forgets the handles.
    ~Kd4Device();

    // An owning copy would close the sessions twice.
    Kd4Device(const Kd4Device &) = delete;
    Kd4Device &operator=(const Kd4Device &) = delete;

    // Opens the carrier session, finds the bus-interface mezzanine (type '3')
    // at the lowest carrier position 1..4 (position 1 when none answers),
    // opens the driver session and attaches it there with identity check and
    // reset.  A failure closes what this call opened, driver session before
    // carrier session, and returns the failing status; only negative
    // statuses count as failures.  The resource is 8-bit (Latin-1) text.
    ViStatus open(const char *resource);
    // Takes over sessions opened elsewhere; they stay their opener's.  Always 0.
    ViStatus attach(ViSession carrier, ViSession driver);
    // Owning: closes the driver session, then the carrier session, and
    // returns the first negative status of the two closes (else the carrier
    // close's).  Attached: forgets the handles and returns 0.
    ViStatus close();

    // 16-bit register word `index` (0..31, not checked here) at byte offset
    // 2 * index of the mezzanine, through the carrier driver.
    ViStatus read16(int index, ViUInt16 *value) const;
    ViStatus write16(int index, ViUInt16 value) const;
    // 32-bit register index & 0xFF; the driver refuses numbers above 15
    // without touching the module.
    ViStatus read32(int index, ViUInt32 *value) const;
    ViStatus write32(int index, ViUInt32 value) const;
    // One 32-bit word of module memory by word address.
    ViStatus readRam(ViUInt32 address, ViUInt32 *value) const;
    ViStatus writeRam(ViUInt32 address, ViUInt32 value) const;

    // Empties `text`, then asks the driver library for the Windows-1251 text
    // of `status` with the driver session, else the carrier session, else 0.
    // `text` holds 256 characters.  Returns the status of the lookup.
    ViStatus errorText(ViStatus status, char *text) const;

    bool owns() const { return owns_ != 0; }
    // Non-zero while a device is present.
    ViSession carrierSession() const { return carrierSession_; }
    ViSession driverSession() const { return driverSession_; }
    // VI_ATTR_MAINFRAME_LA and VI_ATTR_SLOT of the carrier session as read at
    // open or attach (0 when the read failed on a fresh object).
    ViUInt16 crate() const { return crate_; }
    ViUInt16 slot() const { return slot_; }

private:
    ViStatus readLocation();

    unsigned char owns_ = 0;
    ViSession carrierSession_ = VI_NULL;
    ViSession driverSession_ = VI_NULL;
    ViUInt16 crate_ = 0;
    ViUInt16 slot_ = 0;
};
