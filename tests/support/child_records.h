#pragma once

// For the tests that run a program of ours in a child process and read back
// what it printed: one record a line, its fields separated by tabs, a line
// end inside a field written as "\n".

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace zor::test {

struct ChildRecords
{
    bool finished = false; // ended by itself, in time and without a crash
    int exitCode = -1;
    QList<QStringList> records;
};

// The environment of a child program under test: this process's, with HOME
// and the configuration folder in home, no data folder of the user's, the
// simulated module's journal written to journal, and the simulated topology
// from the file topology (the built-in one when empty).
QProcessEnvironment childEnvironment(const QString &home, const QString &journal, const QString &topology);

// Runs program with arguments in env, its errors passed through to ours,
// and waits up to two minutes (or patienceMs); a child still running then is
// killed.
ChildRecords runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
                      int patienceMs = 120000);

// A program of ours left running while the test goes on, its errors passed
// through to ours.  Ended when the object goes: its standard input closed,
// and killed when it is still there two minutes later.
class RunningChild
{
public:
    RunningChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env);
    ~RunningChild();

    // Waits up to two minutes for a record whose first field is key (and,
    // where value is given, whose rest is value); false when the child ended
    // or the time ran out first.
    bool waitForRecord(const QString &key, const QString &value = QString());
    // Writes line and a line end to its standard input.
    void send(const QByteArray &line);
    qint64 processId() const;
    // Ends it at once, as a crash would (SIGKILL), and waits until it has
    // gone.
    void kill();
    // Closes its standard input and waits, as runChild does, for its end.
    ChildRecords finish();

private:
    std::unique_ptr<QProcess> process_;
    QByteArray output_;
};

} // namespace zor::test
