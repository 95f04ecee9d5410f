#pragma once

// Other programs' XML documents whose tags are the configuration's words
// ("common", "bc", "rt", "mt", "rsname", "datetime") without the content the
// workbench writes under them: what loading refuses, at start-up, through
// "Открыть ..." and in the file holder, leaving the file as it is.
// Header only: plain tests take it through zor_test_headers.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace zor::test {

// Each with a name for a test's row.
inline QList<QPair<const char *, QByteArray>> lookAlikeDocuments()
{
    return {
        {"a project's common section", QByteArray("<project><common>x</common></project>")},
        {"a build file holding common", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                   "<project name=\"telemetry\" default=\"build\" basedir=\".\">\n"
                                                   "  <description>Telemetry decoder</description>\n"
                                                   "  <property name=\"src\" location=\"src\"/>\n"
                                                   "  <property name=\"out\" location=\"build\"/>\n"
                                                   "  <common>\n"
                                                   "    <compiler>gcc</compiler>\n"
                                                   "    <flags>-O2 -Wall</flags>\n"
                                                   "  </common>\n"
                                                   "  <target name=\"build\">\n"
                                                   "    <mkdir dir=\"${out}\"/>\n"
                                                   "    <exec executable=\"make\" dir=\"${src}\"/>\n"
                                                   "  </target>\n"
                                                   "</project>\n")},
        {"an office document",
         QByteArray(
             "<document><bc><p>Report</p></bc><rt><p>Table</p></rt><mt>x</mt><body><p>Text</p></body></document>")},
        {"the root's texts alone",
         QByteArray("<session><rsname>VXI0::5::INSTR</rsname><datetime>14.12.2026 10:00</datetime></session>")},
    };
}

} // namespace zor::test
