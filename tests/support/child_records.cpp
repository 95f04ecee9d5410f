#include "child_records.h"

#include <QProcess>

namespace zor::test {

QProcessEnvironment childEnvironment(const QString &home, const QString &journal, const QString &topology)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("ZOR_SIM_JOURNAL"), journal);
    if (topology.isEmpty())
        env.remove(QStringLiteral("ZOR_SIM_TOPOLOGY"));
    else
        env.insert(QStringLiteral("ZOR_SIM_TOPOLOGY"), topology);
    return env;
}

ChildRecords runChild(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    ChildRecords result;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return result;
    }
    if (child.exitStatus() != QProcess::NormalExit)
        return result;
    result.finished = true;
    result.exitCode = child.exitCode();
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        for (QString &f : fields)
            f.replace(QLatin1String("\\n"), QLatin1String("\n"));
        result.records << fields;
    }
    return result;
}

} // namespace zor::test
