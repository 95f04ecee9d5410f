// A process that opened the device session and returns from main closes the
// module on its way out: the session's destructor runs at exit.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty list, which the caller's check on the number of
// lines turns into a failure.
std::vector<std::string> readLines(const QString &path)
{
    std::ifstream in(path.toStdString());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool contains(const std::string &line, const std::string &part)
{
    return line.find(part) != std::string::npos;
}

} // namespace

class TestSessionExit : public QObject
{
    Q_OBJECT

private slots:
    void returningFromMainClosesTheModule()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString journal = dir.filePath(QStringLiteral("journal.txt"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the child gets this variable, so the journal holds the child's calls alone and can
        // be read once it has ended.
        env.insert(QStringLiteral("ZOR_SIM_JOURNAL"), journal);
        // A topology set in the tester's own environment would otherwise change the child's world.
        env.remove(QStringLiteral("ZOR_SIM_TOPOLOGY"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(SESSION_CHILD), QStringList());
        // False when the child did not start or is still running after 60 seconds.
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QByteArray out = child.readAllStandardOutput().trimmed();
        QVERIFY2(out.startsWith("carrier 0x"), out.constData());
        // sizeof counts the terminating null, so the prefix is 9 - 1 = 8 characters and the handle
        // keeps its 0x, as the journal writes it.
        const std::string carrier = out.mid(int(sizeof "carrier ") - 1).toStdString();

        const std::vector<std::string> lines = readLines(journal);
        QVERIFY(lines.size() > 10);
        // The streams stop on both channels, then creg := 1 (low half at
        // byte offset 10), then everything is closed, the carrier last.
        size_t stop = lines.size();
        // There is no break, so the last matching line wins; lines.size() is left standing for
        // "not found".
        for (size_t i = 0; i < lines.size(); ++i)
            if (contains(lines[i], " karbase_m_stop ") && contains(lines[i], " 0x2 -> 0x00000000"))
                stop = i;
        QVERIFY2(stop < lines.size(), "no karbase_m_stop of both channels");
        bool creg = false, mezzanineClosed = false;
        int visaCloses = 0;
        // Starting at the stop means that a register write or a close that came earlier does not
        // count.
        for (size_t i = stop; i < lines.size(); ++i) {
            creg = creg || (contains(lines[i], "write16") && contains(lines[i], "offset=10 value=0x0001"));
            mezzanineClosed = mezzanineClosed || contains(lines[i], " karbase_m_close ");
            visaCloses += contains(lines[i], " viClose ") ? 1 : 0;
        }
        QVERIFY(creg);
        QVERIFY(mezzanineClosed);
        QCOMPARE(visaCloses, 2);
        const std::string &last = lines.back();
        // Ties the final close to the very handle the child printed, and requires it to succeed.
        QVERIFY2(contains(last, " karbase_close " + carrier + " -> 0x00000000"), last.c_str());
    }
};

QTEST_GUILESS_MAIN(TestSessionExit)
#include "test_session_exit.moc"
