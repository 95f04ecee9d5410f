#pragma once

// Other programs' XML documents whose tags are the configuration's words
// ("common", "bc", "rt", "mt", "rsname", "datetime") without the content the
// workbench writes under them, or with it under a namespace prefix: what
// loading refuses, at start-up, through
// "Открыть ..." and in the file holder, leaving the file as it is.
// Header only: plain tests take it through zor_test_headers.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace zor::test {

// Documents whose sections, or root, bear a namespace prefix: the reading
// takes an element by its tag as written, prefix included, and finds none
// of the configuration's sections in them, so that they are no
// configuration either, whatever the sections hold (under the
// configuration's own root too: it would be read as the defaults).
inline QList<QPair<const char *, QByteArray>> prefixedDocuments()
{
    return {
        {"a prefixed common section",
         QByteArray("<doc><n:common xmlns:n=\"urn:x\"><n:CommonConfig><n:tmta_dis>TRUE</n:tmta_dis></n:CommonConfig>"
                    "</n:common><p>важный текст</p></doc>")},
        {"a prefixed bc section", QByteArray("<doc><b:bc xmlns:b=\"urn:x\"><b:BcConfig/></b:bc></doc>")},
        {"a prefixed rt section",
         QByteArray("<doc xmlns:r=\"urn:x\"><r:rt><r:sequence><r:ptr><r:RtConfig><r:RT_Number>7</r:RT_Number>"
                    "</r:RtConfig></r:ptr></r:sequence></r:rt></doc>")},
        {"a prefixed mt section", QByteArray("<doc><m:mt xmlns:m=\"urn:x\"><m:MtConfig/></m:mt></doc>")},
        {"a section holding a prefixed class element",
         QByteArray("<doc><common><n:CommonConfig xmlns:n=\"urn:x\"/></common></doc>")},
        {"a prefixed root", QByteArray("<x:ZOR_CONFIG xmlns:x=\"urn:x\"/>")},
        {"the configuration's root over prefixed sections",
         QByteArray("<ZOR_CONFIG xmlns:n=\"urn:x\"><n:rsname>VXI0::5::INSTR</n:rsname><n:common><n:CommonConfig>"
                    "<n:tmta_dis>TRUE</n:tmta_dis></n:CommonConfig></n:common><n:bc><n:BcConfig><n:repeat>3</n:repeat>"
                    "</n:BcConfig></n:bc><n:rt><n:sequence><n:ptr><n:RtConfig><n:RT_Number>7</n:RT_Number>"
                    "</n:RtConfig></n:ptr></n:sequence></n:rt><n:mt><n:MtConfig/></n:mt></ZOR_CONFIG>")},
        // As every file the workbench writes, the root's texts plain: the
        // class's root over them was taken for a configuration and read as
        // the defaults.
        {"the configuration's root over prefixed sections beside plain texts",
         QByteArray("<ZOR_CONFIG xmlns:n=\"urn:x\">\n<rsname>VXI0::5::INSTR</rsname>\n<datetime>14.12.2026 10:00"
                    "</datetime>\n<n:common>\n<n:CommonConfig>\n<n:tmta_dis>TRUE</n:tmta_dis>\n</n:CommonConfig>\n"
                    "</n:common>\n<n:bc>\n<n:BcConfig>\n<n:repeat>3</n:repeat>\n</n:BcConfig>\n</n:bc>\n<n:rt>\n"
                    "<n:sequence>\n<n:ptr>\n<n:RtConfig>\n<n:RT_Number>7</n:RT_Number>\n</n:RtConfig>\n</n:ptr>\n"
                    "</n:sequence>\n</n:rt>\n<n:mt>\n<n:MtConfig/>\n</n:mt>\n</ZOR_CONFIG>\n")},
        {"a prefixed root over prefixed sections",
         QByteArray("<x:ZOR_CONFIG xmlns:x=\"urn:x\"><x:rsname>VXI0::5::INSTR</x:rsname><x:common><x:CommonConfig>"
                    "<x:tmta_dis>TRUE</x:tmta_dis></x:CommonConfig></x:common><x:bc><x:BcConfig/></x:bc>"
                    "</x:ZOR_CONFIG>")},
    };
}

// Each with a name for a test's row; the prefixed documents among them.
inline QList<QPair<const char *, QByteArray>> lookAlikeDocuments()
{
    return prefixedDocuments()
           + QList<QPair<const char *, QByteArray>>{
               {"a project's common section", QByteArray("<project><common>x</common></project>")},
               {"a build file holding common",
                QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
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
               {"an office document", QByteArray("<document><bc><p>Report</p></bc><rt><p>Table</p></rt><mt>x</"
                                                 "mt><body><p>Text</p></body></document>")},
               {"the root's texts alone",
                QByteArray("<session><rsname>VXI0::5::INSTR</rsname><datetime>14.12.2026 10:00</datetime></session>")},
           };
}

} // namespace zor::test
