#pragma once

// The main window's form, Ui_MainWindow, generated from mainwindow.ui.  Code
// outside this library includes this header rather than ui_mainwindow.h, so
// that its own target's uic does not look for the form.
#include "ui_mainwindow.h"
