#pragma once

#include <QString>

#include <optional>

// What the terminal window's status and button strips show as the terminal's
// configuration is changed, loaded or saved and as the terminal starts and
// stops: the labels' texts and which buttons can be used.  A null text or an
// empty flag leaves its widget as it is.  Rules without state: the
// strips themselves are the window's.
namespace rt_strip {

struct Strip
{
    QString confStatus;
    QString devStatus;
    std::optional<bool> load;
    std::optional<bool> start;
    std::optional<bool> stop;
    std::optional<bool> address;
};

// The configuration's modified flag became modified.  Cleared, the
// strip says "saved" only while the configuration is unchanged and the
// terminal not loaded: a loaded terminal keeps saying so.
Strip modifiedChanged(bool modified, bool configModified, bool loaded);
// The terminal was loaded or unloaded; Start follows unless it runs.
Strip loadedChanged(bool loaded, bool running);
// The terminal started or stopped: its address can change only while it
// is stopped.
Strip runningChanged(bool running);
// The diagnostic lines of the state slots that change no widget.
void printConfigState(bool modified, bool loaded);
void printConfigLoaded(bool loaded);

QString configChangedText();
QString configLoadedText();
QString configSavedText();

} // namespace rt_strip
