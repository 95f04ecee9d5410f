#pragma once

#include "HControl.h"
#include "tracedecoder.h"

#include <libzor/karzor.h>

#include <QString>

#include <atomic>
#include <memory>

class FrameAssembler;
class MtControlUpdateThread;
class QWidget;
class TraceFile;

namespace zor::core {
class ISDEquip;
}
namespace zor::device {
class CommonConfig;
class MtConfig;
} // namespace zor::device

// The bus monitor's control object.  Start opens a new recording in the
// temporary folder, writes the decoder settings into it, arms the module's
// monitor and starts the acquisition thread, which drains the module's FIFO
// every 50 ms through the frame assembler into the recording.  Stop halts
// the thread, stops the monitor, drains what is left, appends what the
// assembler still holds and reopens the recording for reading, so the
// monitor window keeps showing it.  Failures end in a box titled "Отказ".
//
// Threads: construction, load, start, stop, the abort and the boxes run in
// the user-interface thread; drainFifo runs in the acquisition thread while
// it polls, and in the user-interface thread for the stop's last drain,
// after the thread has finished.  The assembler, the time members and the
// FIFO buffer are used by one of them at a time.
class MtControl : public zor::core::HControl
{
    Q_OBJECT
public:
    explicit MtControl(zor::core::ISDEquip *equip);
    // Records into `trace` (a trace file of the caller's kind, closed), which
    // the control takes over.
    MtControl(zor::core::ISDEquip *equip, TraceFile *trace);
    ~MtControl() override;

    // Only marks the control loaded: nothing goes to the module.
    void load() override;
    void start() override;
    void stop() override;

    // The recording, or when idle the last one opened for reading (closed
    // when there is none).  The monitor window's viewer binds to it.
    TraceFile *traceFile() const { return trace_.get(); }

    // One drain of the FIFO into the recording (the thread's loop body).
    void drainFifo();
    // The module clock in ticks.  A clock whose upper half never reads the
    // same twice gives KARZOR_ERROR_READ after a few tries; on failure out
    // is left alone.
    ViStatus readModuleTime(quint64 &out);
    // Makes the module hand over its partly filled FIFO packet.
    ViStatus flushFifo();
    // Stops without the last drain: the thread, the monitor, the recording
    // reopened for reading, the assembler dropped.  Runs in the
    // user-interface thread.
    Q_INVOKABLE void abortAcquisition();

    // Shows the message in the failure box, after an abort when asked.  From
    // the acquisition thread both are queued to the user-interface thread
    // and the thread's loop ends.
    void postError(const QString &message, bool abort);
    void reportDriverError(ViStatus status, bool abort);
    // Kinds of FrameAssembler::Error; others are ignored.
    void reportAssemblerError(quint32 kind, bool abort);

    // Where the recording goes: "<temporary folder>/VXI-c-s-current.zortrc".
    QString recordingPath() const;
    // How many times readModuleTime reads the clock before it gives up.
    static constexpr int kClockReadTries = 5;
    // Entries one FIFO read asks for.
    static constexpr quint32 kFifoBatch = 10000;

public slots:
    // The failure box over the monitor's window (the main window when there
    // is none), titled "Отказ".
    void show_error(QString message);

private:
    // The parent of the failure box.
    QWidget *boxParent() const;
    // Drops the assembler and its settings; the thread must not run.
    void dropAssembler();
    void reopenTrace();
    QString lastTraceKey() const;
    // Appends what the assembler still holds; false after a failure, which
    // it has reported.
    bool releaseHeld();

    zor::device::MtConfig *config_;
    zor::device::CommonConfig *common_;
    MtControlUpdateThread *thread_;
    // Owned; outlives every viewer bound to it (the window goes first).
    std::unique_ptr<TraceFile> trace_;
    std::unique_ptr<TraceDecoderSettings> settings_;
    std::unique_ptr<FrameAssembler> assembler_;
    // The drain's read buffer, kFifoBatch entries; lives with the assembler.
    std::unique_ptr<FifoEntry[]> fifo_;
    QString tempFolder_;
    // Module time against which the word stamps are resolved, ticks.
    quint64 baseTime_ = 0;
    // The last reading of the module clock, ticks.
    quint64 moduleTime_ = 0;
    // Tick-of-second bits of the newest record at the last time update.
    quint32 lastStamp_ = 0;
    // Set when an error has ended the recording and its box is on the way:
    // whatever is still queued or called before the abort runs reports
    // nothing more.  Written by either thread.
    std::atomic<bool> failed_{false};
};

// The bus monitor's control factory for its equipment; the control also
// goes to *out.
MtControl *createMtControl(MtControl **out, zor::core::ISDEquip *equip);
// Deletes the control; null is allowed.
void destroyMtControl(MtControl *control);
zor::core::IHControl *asHControl(MtControl *control);
