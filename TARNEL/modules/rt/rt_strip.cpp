/*
 * Turns a terminal's state flags into label texts and button flags, printing diagnostic lines
 * along the way. Each rule starts from a blank Strip and sets just what its event decides. No
 * state is kept between calls, so the caller passes the current flags each time.
 */
#include "rt_strip.h"

#include <cstdio>

namespace {

const char *yesNo(bool b)
{
    return b ? "true" : "false";
}

} // namespace

QString rt_strip::configChangedText()
{
    return QStringLiteral("<font color='red'>КОНФИГУРАЦИЯ ИЗМЕНЕНА</font>");
}

QString rt_strip::configLoadedText()
{
    return QStringLiteral("<font color='green'>КОНФИГУРАЦИЯ ЗАГРУЖЕНА</font>");
}

QString rt_strip::configSavedText()
{
    return QStringLiteral("<font color='black'>КОНФИГУРАЦИЯ СОХРАНЕНА</font>");
}

rt_strip::Strip rt_strip::modifiedChanged(bool modified, bool configModified, bool loaded)
{
    Strip s;
    // modified outranks the other two flags. When it is false and either of them is true, neither
    // branch runs and the Strip goes back blank.
    if (modified) {
        s.confStatus = configChangedText();
        s.load = true;
        std::printf("КОНФИГУРАЦИЯ ИЗМЕНЕНА");
    } else if (!configModified && !loaded) {
        s.confStatus = configSavedText();
        std::printf("%s\n", s.confStatus.toLocal8Bit().constData());
    }
    std::printf("-------- modified_changed(%s)\n", yesNo(modified));
    return s;
}

rt_strip::Strip rt_strip::loadedChanged(bool loaded, bool running)
{
    Strip s;
    s.confStatus = loaded ? configLoadedText() : configChangedText();
    std::printf(loaded ? "КОНФИГУРАЦИЯ ЗАГРУЖЕНА\n" : "КОНФИГУРАЦИЯ ИЗМЕНЕНА");
    // While the terminal runs, start stays empty, so a load does not overturn the false that
    // runningChanged(true) gave it.
    if (!running)
        s.start = true;
    std::printf("-------- loaded_changed(%s)\n", yesNo(loaded));
    // A loaded terminal gets load = false; modifiedChanged(true) later turns it back on.
    s.load = !loaded;
    return s;
}

rt_strip::Strip rt_strip::runningChanged(bool running)
{
    Strip s;
    s.devStatus = running ? QStringLiteral("<font color='green'>УСТРОЙСТВО РАБОТАЕТ</font>")
                          : QStringLiteral("УСТРОЙСТВО ОСТАНОВЛЕНО");
    s.start = !running;
    s.stop = running;
    s.address = !running;
    return s;
}

void rt_strip::printConfigState(bool modified, bool loaded)
{
    std::printf("config_state_changed\n");
    if (modified)
        std::printf("MODIFIED\n");
    if (loaded)
        std::printf("LOADED\n");
    if (!modified && !loaded)
        std::printf("SAVED?\n");
}

void rt_strip::printConfigLoaded(bool loaded)
{
    std::printf("cfg_loaded(%s)\n", yesNo(loaded));
}
