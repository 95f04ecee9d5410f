#pragma once

// The bus controller window's form, Ui_BcWindow, generated from bcwindow.ui.
// Code outside this library includes this header rather than ui_bcwindow.h,
// so that its own target's uic does not look for the form.  Call
// initBcIcons() before the form's setupUi.
#include "bcicons.h"
#include "ui_bcwindow.h"
