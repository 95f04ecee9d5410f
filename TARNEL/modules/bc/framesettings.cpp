/*
 * Writes the operator's edits of the frame's settings into the configuration and reports them to
 * the frame editor. Plain settings are stored and then marked modified; the period is set inside a
 * call that the frame editor wraps around it; an own pause or timeout is dropped while the common
 * one applies.
 */
#include "framesettings.h"

#include "bc_config.h"
#include "common_config.h"
#include "frameeditor.h"

using zor::device::BcConfig;

FrameSettings::FrameSettings(BcConfig *config, FrameEditor *frame, QObject *parent)
    : QObject(parent), config_(config), frame_(frame)
{}

void FrameSettings::setPeriod(std::uint64_t microseconds)
{
    frame_->changeIdleCredit([this, microseconds] { config_->set_period(microseconds); });
}

void FrameSettings::setRepeat(std::uint32_t repeat)
{
    config_->repeat = repeat;
    frame_->markModified();
}

void FrameSettings::setCommonStart(bool b)
{
    config_->common_start = b;
    frame_->markModified();
}

void FrameSettings::setDeferredStart(bool b)
{
    config_->deferred_start = b;
    frame_->markModified();
}

void FrameSettings::setMinPauseCommon(bool b)
{
    config_->min_pause_common = b;
    frame_->markModified();
}

void FrameSettings::setMinPause(double microseconds)
{
    if (config_->min_pause_common)
        return;
    // Quarter-microsecond ticks with the fraction cut off: 10.3 us gives 41.2 and is stored as 41.
    config_->min_pause = static_cast<std::uint32_t>(microseconds * 4);
    frame_->markModified();
}

void FrameSettings::setTimeoutCommon(bool b)
{
    config_->response_timeout_common = b;
    frame_->markModified();
}

void FrameSettings::setTimeout(int microseconds)
{
    if (config_->response_timeout_common)
        return;
    config_->response_timeout = static_cast<std::uint16_t>(microseconds);
    frame_->markModified();
}

void FrameSettings::commonChanged(const zor::device::CommonConfig &common)
{
    // Both comparisons are made before anything is emitted, so a receiver that takes the new
    // values into the configuration cannot hide the second change.
    const bool minPause = config_->min_pause_common && common.min_pqnc != config_->min_pause;
    const bool timeout = config_->response_timeout_common && common.resp_tout != config_->response_timeout;
    if (minPause) {
        frame_->markModified();
        emit commonMinPauseChanged();
    }
    if (timeout) {
        frame_->markModified();
        emit commonTimeoutChanged();
    }
}
