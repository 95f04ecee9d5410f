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

// Runs program with arguments in env, its errors passed through to ours,
// and waits up to two minutes; a child still running then is killed.
ChildRecords runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env);

} // namespace zor::test
