/*
 * Returns a reference into the session's configuration, so later edits show through it.
 */
#include "common_values.h"

#include "devicesession.h"

namespace zor::device {

const CommonConfig &session_common()
{
    return DeviceSession::instance().config()->common;
}

} // namespace zor::device
