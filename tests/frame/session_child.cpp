// A program that opens the device session and returns from main, leaving the
// module's close to the session's destructor at exit.  Prints the carrier
// handle so that its caller can find the carrier's close in the journal.
#include "devicesession.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const char *resource = argc > 1 ? argv[1] : "VXI0::5::INSTR";
    DeviceSession &session = DeviceSession::instance();
    const std::int32_t status = session.open(resource);
    if (status != 0) {
        std::fprintf(stderr, "open: %s\n", session.errorText(status).c_str());
        return 2;
    }
    std::printf("carrier 0x%08X\n", static_cast<unsigned>(session.carrierSession()));
    return 0;
}
