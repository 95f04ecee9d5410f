#pragma once

#include <QString>

// What the terminal window's status and button strips show as the terminal's
// configuration is changed, loaded or saved and as the terminal starts and
// stops: the labels' texts and which buttons can be used.  A null text or a
// negative flag leaves its widget as it is.
class RtStripState
{
public:
    struct Strip
    {
        QString confStatus;
        QString devStatus;
        int load = -1;
        int start = -1;
        int stop = -1;
        int address = -1;
    };

    // The configuration's modified flag became modified.  Cleared, the
    // strip says "saved" only while the configuration is unchanged and the
    // terminal not loaded: a loaded terminal keeps saying so.
    static Strip modifiedChanged(bool modified, bool configModified, bool loaded);
    // The terminal was loaded or unloaded; Start follows unless it runs.
    static Strip loadedChanged(bool loaded, bool running);
    // The terminal started or stopped: its address can change only while it
    // is stopped.
    static Strip runningChanged(bool running);
    // The diagnostic lines of the state slots that change no widget.
    static void printConfigState(bool modified, bool loaded);
    static void printConfigLoaded(bool loaded);

    static QString configChangedText();
    static QString configLoadedText();
    static QString configSavedText();
};
