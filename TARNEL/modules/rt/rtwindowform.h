#pragma once

// The terminal window's form, Ui_RtWindow, generated from rtwindow.ui.  Code
// outside this folder includes this header rather than ui_rtwindow.h, so that
// its own target's uic does not look for the form.
#include "ui_rtwindow.h"
