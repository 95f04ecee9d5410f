/*
 * Starts a program with a prepared environment and turns its standard output into records.
 * runChild does it in one blocking call; RunningChild keeps the process open, so that a test can
 * wait for a record, send a line and at last collect everything with finish(). Both hand back a
 * result marked finished only after a normal exit, and otherwise leave the records empty.
 */
#include "child_records.h"

#include <QElapsedTimer>
#include <QProcess>

namespace zor::test {

QProcessEnvironment childEnvironment(const QString &home, const QString &journal, const QString &topology)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("ZOR_SIM_JOURNAL"), journal);
    // Removed, not just left alone, as the child would otherwise inherit a value set for the test
    // process itself.
    if (topology.isEmpty())
        env.remove(QStringLiteral("ZOR_SIM_TOPOLOGY"));
    else
        env.insert(QStringLiteral("ZOR_SIM_TOPOLOGY"), topology);
    return env;
}

namespace {

constexpr int kChildTimeMs = 120000;

QList<QStringList> parseRecords(const QByteArray &output)
{
    QList<QStringList> records;
    for (const QByteArray &line : output.split('\n')) {
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Line ends are restored only after the split, so a field holding one stays within its
        // record. Output that ends with a line end yields a last record of one empty field.
        for (QString &f : fields)
            f.replace(QLatin1String("\\n"), QLatin1String("\n"));
        records << fields;
    }
    return records;
}

} // namespace

ChildRecords runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                      int patienceMs)
{
    ChildRecords result;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    // Also false when the program could not be started; the result then keeps its defaults, with
    // finished false.
    if (!child.waitForFinished(patienceMs)) {
        child.kill();
        child.waitForFinished();
        return result;
    }
    if (child.exitStatus() != QProcess::NormalExit)
        return result;
    result.finished = true;
    result.exitCode = child.exitCode();
    result.records = parseRecords(child.readAllStandardOutput());
    return result;
}

RunningChild::RunningChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    : process_(std::make_unique<QProcess>())
{
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(program, arguments);
}

RunningChild::~RunningChild()
{
    if (process_->state() != QProcess::NotRunning)
        finish();
}

bool RunningChild::waitForRecord(const QString &key, const QString &value)
{
    const QByteArray start = key.toUtf8() + '\t';
    const QByteArray whole = start + value.toUtf8();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        output_ += process_->readAllStandardOutput();
        // The whole output so far is searched on each pass and nothing is taken out of it, so a
        // record printed before the call is found too, and finish() still returns it. The
        // comparison is on raw bytes: a line end inside value has to be given in its escaped form.
        for (const QByteArray &line : output_.split('\n'))
            if (value.isNull() ? line.startsWith(start) : line == whole)
                return true;
        // Checked after the search, so that a record printed just before the child ended still
        // counts.
        const qint64 left = kChildTimeMs - waited.elapsed();
        if (process_->state() == QProcess::NotRunning || left <= 0)
            return false;
        process_->waitForReadyRead(int(left));
    }
}

void RunningChild::send(const QByteArray &line)
{
    process_->write(line + '\n');
    process_->waitForBytesWritten(kChildTimeMs);
}

qint64 RunningChild::processId() const
{
    return process_->processId();
}

void RunningChild::kill()
{
    process_->kill();
    process_->waitForFinished(kChildTimeMs);
}

ChildRecords RunningChild::finish()
{
    ChildRecords result;
    // A child that has already ended skips the wait; after kill() its exit status is a crash, so
    // finished stays false.
    if (process_->state() != QProcess::NotRunning) {
        // The child reads end of file on its standard input, which is its signal to end by itself.
        process_->closeWriteChannel();
        if (!process_->waitForFinished(kChildTimeMs)) {
            kill();
            return result;
        }
    }
    if (process_->exitStatus() != QProcess::NormalExit)
        return result;
    result.finished = true;
    result.exitCode = process_->exitCode();
    result.records = parseRecords(output_ + process_->readAllStandardOutput());
    return result;
}

} // namespace zor::test
