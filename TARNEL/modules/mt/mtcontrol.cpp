#include "mtcontrol.h"

#include "ISDEquip.h"
#include "MdiChild.h"
#include "SDWindow.h"
#include "common_config.h"
#include "devicesession.h"
#include "frameassembler.h"
#include "longwork.h"
#include "messagebox.h"
#include "mt_config.h"
#include "mtcontrolupdatethread.h"
#include "mttexts.h"
#include "rolefactories.h"
#include "syshelpers.h"
#include "time48.h"
#include "tracefile.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QMetaObject>
#include <QSettings>

#include <new>

namespace {

constexpr quint32 kMonitorEnable = 0x1; // com_cfg bit 0
constexpr quint32 kCregMonitorStart = 0x8;
constexpr quint32 kCregMonitorStop = 0x80;
constexpr quint32 kStampTickMask = WordRecord::STAMP_TICK_MASK;
// Setting mez_cmd bit 0x40 only asks the module to hand its partly filled
// packet over to the FIFO; a read at once would find the packet still in the
// module.  10 ms is ample for the hand-over and little beside the thread's
// 50 ms between drains.
constexpr unsigned long kHandOverWaitMs = 10;

zor::device::MtConfig *mtConfigOf(zor::core::ISDEquip *equip)
{
    auto *config = equip ? dynamic_cast<zor::device::MtConfig *>(equip->config()) : nullptr;
    // The monitor's equipment is the one embedded in MtConfig.
    return config ? config : &currentConfig()->mt;
}

} // namespace

MtControl::MtControl(zor::core::ISDEquip *equip) : MtControl(equip, new TraceFile) {}

MtControl::MtControl(zor::core::ISDEquip *equip, TraceFile *trace)
    : HControl(equip), config_(mtConfigOf(equip)), common_(&currentConfig()->common),
      thread_(new MtControlUpdateThread(this)), trace_(trace), tempFolder_(QDir::tempPath())
{
    const QString last = QSettings().value(lastTraceKey()).toString();
    if (!last.isEmpty() && QFileInfo::exists(last) && trace_->open(last))
        emit trace_->reset();
}

MtControl::~MtControl()
{
    thread_->stopPolling();
    assembler_.reset();
    settings_.reset();
    trace_.reset();
}

QString MtControl::lastTraceKey() const
{
    return QString::fromStdString(currentSession()->settingsGroup()) + QStringLiteral("/lasttracefile");
}

QString MtControl::recordingPath() const
{
    return QDir(tempFolder_)
        .filePath(QString::fromStdString(currentSession()->name('-')) + QStringLiteral("-current.zortrc"));
}

void MtControl::load()
{
    HControl::load();
}

void MtControl::start()
{
    if (assembler_ || thread_->isRunning())
        return;
    failed_ = false;

    const QString path = recordingPath();
    if (!trace_->create(path)) {
        // The last recording was closed for the attempt: viewers let it go.
        emit trace_->reset();
        postError(fromCp1251(mttext::kCannotCreate) + path, false);
        return;
    }
    QSettings().setValue(lastTraceKey(), path);

    const quint32 minPauseCw = config_->effective_min_pause_cw();
    const quint32 minPauseSw = config_->effective_min_pause_sw();
    const quint16 timeout = config_->effective_response_timeout();
    TraceInfo info;
    info.size = sizeof(TraceInfo);
    info.min_pause_cw = minPauseCw;
    info.min_pause_sw = minPauseSw;
    info.response_timeout = timeout;
    info.bm_brcst_dis = common_->bm_brcst_dis ? 1 : 0;
    info.mc_dis = common_->mc_dis ? 1 : 0;
    // Without the info a viewer would cut and judge the messages by other
    // settings than the recording was made with.
    const bool infoWritten = trace_->writeInfo(info);
    emit trace_->reset();
    if (!infoWritten) {
        postError(fromCp1251(mttext::kStartWriteError), true);
        return;
    }

    settings_ = std::make_unique<TraceDecoderSettings>(common_->bm_brcst_dis, common_->mc_dis, minPauseCw, minPauseSw,
                                                       timeout);
    assembler_.reset(new (std::nothrow) FrameAssembler(*settings_, *trace_, timeout));
    fifo_.reset(new (std::nothrow) FifoEntry[kFifoBatch]);
    if (!assembler_ || !fifo_ || assembler_->error() == FrameAssembler::OUT_OF_MEMORY) {
        postError(fromCp1251(mttext::kNoHostMemory), true);
        return;
    }

    const ViSession vi = currentDriverSession();
    ViStatus status = karzor_reg_write(vi, KARZOR_REG_BM_PT, 0);
    if (status < VI_SUCCESS) {
        reportDriverError(status, true);
        return;
    }
    baseTime_ = 0;
    moduleTime_ = 0;
    lastStamp_ = 0;
    assembler_->setBaseTime(0);
    status = karzor_reg_write(vi, KARZOR_REG_CREG, kCregMonitorStart);
    if (status < VI_SUCCESS) {
        reportDriverError(status, true);
        return;
    }
    if (!trace_->setStartTime(QDateTime::currentMSecsSinceEpoch())) {
        postError(fromCp1251(mttext::kStartWriteError), true);
        return;
    }
    emit trace_->reset();

    // A moment for the module to take the start command before the thread
    // first reads its FIFO.  Nothing depends on it being longer: a first
    // drain that finds the FIFO empty is an ordinary idle drain.
    QThread::msleep(1);
    thread_->startPolling(QThread::TimeCriticalPriority);

    ViUInt32 comCfg = 0;
    status = karzor_reg_read(vi, KARZOR_REG_COM_CFG, &comCfg);
    if (status >= VI_SUCCESS)
        status = karzor_reg_write(vi, KARZOR_REG_COM_CFG, comCfg | kMonitorEnable);
    if (status < VI_SUCCESS) {
        reportDriverError(status, true);
        return;
    }
    set_running(true);
}

void MtControl::stop()
{
    thread_->stopPolling();
    if (failed_) {
        // An error of the thread ended the recording; its abort is on the
        // way and this one does the same now.
        abortAcquisition();
        return;
    }
    if (!assembler_) {
        set_running(false);
        return;
    }

    const ViSession vi = currentDriverSession();
    // The monitor stops before the hand-over: words it recorded after the
    // hand-over would stay in the module's unfinished packet, never read.
    const ViStatus stopped = karzor_reg_write(vi, KARZOR_REG_CREG, kCregMonitorStop);
    if (stopped < VI_SUCCESS)
        reportDriverError(stopped, false);
    const ViStatus flushed = flushFifo();
    if (flushed >= VI_SUCCESS)
        QThread::msleep(kHandOverWaitMs);
    else
        reportDriverError(flushed, false);
    if (stopped >= VI_SUCCESS && flushed >= VI_SUCCESS) {
        drainFifo();
        if (!assembler_)
            return; // the drain failed, and its abort has ended the recording
    }
    // No more words will come: what the assembler holds (a last command
    // whose answer never came, say) belongs to the recording too.
    if (!releaseHeld())
        return;

    reopenTrace();
    dropAssembler();
    set_running(false);
}

bool MtControl::releaseHeld()
{
    assembler_->releaseAll();
    if (assembler_->error() == FrameAssembler::NO_ERROR)
        return true;
    reportAssemblerError(assembler_->error(), true);
    return false;
}

void MtControl::reopenTrace()
{
    // The recording is reopened in the user-interface thread.
    const auto cursor = zor::gui::LongWork::busyCursor();
    trace_->reopenForReading();
}

void MtControl::dropAssembler()
{
    assembler_.reset();
    settings_.reset();
    fifo_.reset();
}

void MtControl::abortAcquisition()
{
    thread_->stopPolling();
    karzor_reg_write(currentDriverSession(), KARZOR_REG_CREG, kCregMonitorStop);
    if (trace_->state() == TraceFile::State::Writing)
        reopenTrace();
    dropAssembler();
    set_running(false);
}

ViStatus MtControl::flushFifo()
{
    return karzor_fifo_flush(currentDriverSession());
}

ViStatus MtControl::readModuleTime(quint64 &out)
{
    const ViSession vi = currentDriverSession();
    for (int attempt = 0; attempt < kClockReadTries; ++attempt) {
        ViUInt32 msb = 0, lsb = 0, again = 0;
        ViStatus status = karzor_reg_read(vi, KARZOR_REG_TIME_TAG_MSB, &msb);
        if (status >= VI_SUCCESS)
            status = karzor_reg_read(vi, KARZOR_REG_TIME_TAG_LSB, &lsb);
        if (status >= VI_SUCCESS)
            status = karzor_reg_read(vi, KARZOR_REG_TIME_TAG_MSB, &again);
        if (status < VI_SUCCESS)
            return status;
        if (msb == again) {
            out = time48_to_ticks(quint64(msb) << 32 | lsb);
            return VI_SUCCESS;
        }
    }
    // A clock whose upper half never reads the same twice would keep the
    // thread here for good, and a stop waiting for it with it.
    return KARZOR_ERROR_READ;
}

void MtControl::drainFifo()
{
    if (!assembler_ || failed_)
        return;
    const ViSession vi = currentDriverSession();
    auto *buffer = reinterpret_cast<ViUInt32 *>(fifo_.get());
    bool gotData = false;
    for (;;) {
        ViUInt32 n = 0;
        const ViStatus status = karzor_fifo_read(vi, buffer, kFifoBatch, &n);
        if (status < VI_SUCCESS) {
            reportDriverError(status, true);
            return;
        }
        if (n == 0)
            break;
        if (!trace_->setBuffered(true)) {
            reportAssemblerError(FrameAssembler::WRITE_FAILED, true);
            return;
        }
        assembler_->feed(fifo_.get(), n);
        if (assembler_->error() != FrameAssembler::NO_ERROR) {
            reportAssemblerError(assembler_->error(), true);
            return;
        }
        gotData = true;
        const quint32 stamp = assembler_->lastRecord().stamp;
        lastStamp_ = stamp & kStampTickMask;
        // The clock is read again only once the words have passed the last
        // reading; until then that reading stays the base.
        if (time48_word_ticks(baseTime_, stamp, false) > moduleTime_) {
            baseTime_ = moduleTime_;
            assembler_->setBaseTime(baseTime_);
            const ViStatus clock = readModuleTime(moduleTime_);
            if (clock < VI_SUCCESS) {
                reportDriverError(clock, true);
                return;
            }
        }
        if (n < kFifoBatch)
            break;
        // A host slower than the bus would otherwise chase it here for good,
        // and a stop waiting for this thread with it.  The stop's last drain,
        // after the monitor has stopped, reads the rest.
        if (QThread::currentThread() == thread_ && !thread_->polling())
            break;
    }
    if (!trace_->setBuffered(false)) {
        reportAssemblerError(FrameAssembler::WRITE_FAILED, true);
        return;
    }
    if (gotData)
        return;

    // Nothing came: have the module hand over its partly filled packet.
    ViStatus status = flushFifo();
    ViUInt32 n = 0;
    if (status >= VI_SUCCESS) {
        QThread::msleep(kHandOverWaitMs);
        status = karzor_fifo_read(vi, buffer, kFifoBatch, &n);
    }
    if (status < VI_SUCCESS) {
        reportDriverError(status, true);
        return;
    }
    if (n > 0) {
        assembler_->feed(fifo_.get(), n);
        if (assembler_->error() != FrameAssembler::NO_ERROR) {
            reportAssemblerError(assembler_->error(), true);
            return;
        }
    }

    const quint32 stamp = assembler_->lastRecord().stamp;
    bool update = true;
    if ((stamp & kStampTickMask) != lastStamp_) {
        lastStamp_ = stamp & kStampTickMask;
        update = time48_word_ticks(baseTime_, stamp, false) > moduleTime_;
    }
    if (!update)
        return;
    // The bus was quiet: the time moves on to the last clock reading, which
    // lets go of a held message once its answer can no longer come.
    baseTime_ = moduleTime_;
    assembler_->setBaseTime(baseTime_);
    assembler_->merge();
    if (assembler_->error() != FrameAssembler::NO_ERROR) {
        reportAssemblerError(assembler_->error(), true);
        return;
    }
    const ViStatus clock = readModuleTime(moduleTime_);
    if (clock < VI_SUCCESS)
        reportDriverError(clock, true);
}

void MtControl::postError(const QString &message, bool abort)
{
    if (abort) {
        failed_ = true;
        if (QThread::currentThread() == thread_) {
            // Not here: the cursor, the reopen and the assembler belong to
            // the user-interface thread, which waits for this one first.
            thread_->requestStop();
            // Queued by name, as the box is: a functor would carry what
            // this thread wrote into code of ours that reads it in the
            // other, handed over under Qt's queue lock, which the thread
            // sanitizer cannot see.
            QMetaObject::invokeMethod(this, "abortAcquisition", Qt::QueuedConnection);
        } else {
            abortAcquisition();
        }
    }
    QMetaObject::invokeMethod(this, "show_error", Qt::QueuedConnection, Q_ARG(QString, message));
}

void MtControl::reportDriverError(ViStatus status, bool abort)
{
    postError(fromCp1251(currentSession()->errorText(status).c_str()), abort);
}

void MtControl::reportAssemblerError(quint32 kind, bool abort)
{
    const char *text = nullptr;
    switch (kind) {
    case FrameAssembler::WRITE_FAILED:
        text = mttext::kWriteError;
        break;
    case FrameAssembler::OUT_OF_MEMORY:
        text = mttext::kNoHostMemory;
        break;
    case FrameAssembler::INTERNAL:
        text = mttext::kInternalError;
        break;
    default:
        return;
    }
    postError(fromCp1251(text), abort);
}

QWidget *MtControl::boxParent() const
{
    zor::core::ISDEquip *equip = config_->equip();
    if (equip && equip->window())
        return equip->window();
    return zor::gui::sharedMdiArea ? zor::gui::sharedMdiArea->window() : nullptr;
}

void MtControl::show_error(QString message)
{
    // The trace file it could not create is named in it.
    zor::gui::execMessageBox(boxParent(), QMessageBox::Critical, fromCp1251(mttext::kFailureTitle), message);
}

MtControl *createMtControl(MtControl **out, zor::core::ISDEquip *equip)
{
    return zor::core::newRolePart(equip, out);
}

void destroyMtControl(MtControl *control)
{
    zor::core::deleteRolePart(control);
}

zor::core::IHControl *asHControl(MtControl *control)
{
    return control;
}
