#pragma once

// What the code under test prints on standard output, for tests that check
// the program's diagnostic lines (header only).

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace zor::test {

// Captures what the code under test prints on standard output.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = dup(1);
        dup2(fileno(m_file), 1);
    }
    ~StdoutCapture()
    {
        restore();
        std::fclose(m_file);
    }
    QString text()
    {
        restore();
        std::rewind(m_file);
        QByteArray data;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
            data.append(buf, int(n));
        return QString::fromUtf8(data);
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stdout);
            dup2(m_saved, 1);
            close(m_saved);
            m_saved = -1;
        }
    }
    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

} // namespace zor::test
