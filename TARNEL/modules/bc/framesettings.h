#pragma once

// The frame's own settings as the operator edits them, apart from any
// widget: the period, the repetition, the group and deferred start, and the
// minimum pause and response timeout with their common values.  Each edit
// marks the configuration modified through the frame editor, which keeps the
// first message's rules across a period change.

#include <QObject>

#include <cstdint>

class FrameEditor;

namespace zor::device {
class BcConfig;
class CommonConfig;
} // namespace zor::device

class FrameSettings : public QObject
{
    Q_OBJECT

public:
    // Neither config nor frame is owned.
    FrameSettings(zor::device::BcConfig *config, FrameEditor *frame, QObject *parent = nullptr);

    // The frame period in microseconds; message 0's credit follows it.
    void setPeriod(std::uint64_t microseconds);
    // 0 without limit, 1 once, n passes.
    void setRepeat(std::uint32_t repeat);
    void setCommonStart(bool b);
    void setDeferredStart(bool b);
    // The minimum pause and the response timeout follow the common settings
    // (b), or take the frame's own values, given in microseconds (the pause
    // kept in 0.25 us ticks, truncated); an own value is ignored, and marks
    // nothing, while the common one applies.
    void setMinPauseCommon(bool b);
    void setMinPause(double microseconds);
    void setTimeoutCommon(bool b);
    void setTimeout(int microseconds);
    // After the common settings changed: the minimum pause and the response
    // timeout that follow common values now differing from the frame's
    // copies are announced, and each marks the configuration modified.
    void commonChanged(const zor::device::CommonConfig &common);

signals:
    // The effective value changed with the common one (showing it takes
    // the copy).
    void commonMinPauseChanged();
    void commonTimeoutChanged();

private:
    zor::device::BcConfig *config_;
    FrameEditor *frame_;
};
