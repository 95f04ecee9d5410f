#pragma once

// The status-word dialog's form, Ui_DlgEditSW, generated from dlgeditsw.ui.
// Code outside this folder includes this header rather than ui_dlgeditsw.h,
// so that its own target's uic does not look for the form.
#include "ui_dlgeditsw.h"
