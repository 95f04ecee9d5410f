// What the KD4 program was linked from: the viewer, the device selection
// dialog, the whole-file save and the driver without its memory manager, but
// nothing of the memory manager, the device session, the configuration model
// and its serialisation or the equipment framework.  Read from the binary's
// symbol table.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

// The demangled names of every symbol defined in the binary.
QStringList definedSymbols()
{
    QProcess nm;
    nm.start(QStringLiteral(NM_PROGRAM),
             {QStringLiteral("--defined-only"), QStringLiteral("--demangle"), QStringLiteral(KD4_BINARY)});
    if (!nm.waitForFinished(120000) || nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0)
        return {};
    QStringList names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        // "0000000000012340 T karzor_init": address, type, name.
        const int type = line.indexOf(' ');
        const int name = type < 0 ? -1 : line.indexOf(' ', type + 1);
        if (name > 0)
            names << QString::fromLatin1(line.mid(name + 1));
    }
    return names;
}

bool defines(const QStringList &symbols, const QString &prefix)
{
    for (const QString &s : symbols)
        if (s.startsWith(prefix))
            return true;
    return false;
}

QStringList containing(const QStringList &symbols, const QString &part)
{
    QStringList out;
    for (const QString &s : symbols)
        if (s.contains(part))
            out << s;
    return out;
}

} // namespace

TEST(Kd4Link, HoldsTheViewerTheDialogAndTheDriver)
{
    const QStringList symbols = definedSymbols();
    ASSERT_FALSE(symbols.isEmpty()) << "nm could not read " << KD4_BINARY;
    for (const char *name : {"karzor_init", "karzor_attach", "karzor_close", "karzor_ram_read", "kd4Main(",
                             "Kd4Window::open_device(", "Kd4Device::open(", "SelectDeviceDlg::scan(", "fromCp1251(",
                             "zor::files::SaveFile::commit(", "zor::files::WholeFileWriter::commit("})
        EXPECT_TRUE(defines(symbols, QString::fromLatin1(name))) << name;
}

TEST(Kd4Link, HoldsNothingOfTheMemoryManagerSessionModelOrFramework)
{
    const QStringList symbols = definedSymbols();
    ASSERT_FALSE(symbols.isEmpty()) << "nm could not read " << KD4_BINARY;
    // The memory manager's functions (zor_create, zor_block_alloc, ...) and
    // the self test that lives beside it.
    QStringList found;
    for (const QString &s : symbols)
        if (s.startsWith(QLatin1String("zor_")) || s.startsWith(QLatin1String("karzor_self_test"))
            || s.startsWith(QLatin1String("karzor_exchange")))
            found << s;
    // The device session, the configuration model and its serialisation,
    // the GOST tables and the equipment framework.
    for (const char *part : {"DeviceSession", "zor::device::", "qvo::io::", "qvo::utils::", "gost::", "zor::core::",
                             "ConfFile", "MainWindow", "toLocal8BitString", "programDataDir"})
        found << containing(symbols, QString::fromLatin1(part));
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
