#pragma once

namespace zor::device {

class CommonConfig;

// The module-wide settings that the role configurations follow while their
// use-common flags are set: the common configuration of the one device
// session (DeviceSession::instance().config()->common).  This is the model's
// only call into the session.
const CommonConfig &session_common();

} // namespace zor::device
