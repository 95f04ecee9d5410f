#pragma once

class QApplication;

// Lets the operator choose the module, opens it into the device session,
// finds its configuration file through the settings (writing the default
// configuration there when the file is missing) and loads it.  0: go on;
// 1: end the program (the operator cancelled, or a box has said why).
int selectAndOpenDevice();

// The program once its application object exists: start-up, the display
// name, the main window and the event loop.  Returns the exit code.  The
// main window and the timer resolution are released before it returns; the
// caller destroys the application object after it.
int runWorkbench(QApplication &application);
