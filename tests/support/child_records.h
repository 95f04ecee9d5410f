#pragma once

// For the tests that run a program of ours in a child process and read back
// what it printed: one record a line, its fields separated by tabs, a line
// end inside a field written as "\n".

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
// and waits up to two minutes; a child still running then is killed.
ChildRecords runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env);

} // namespace zor::test
