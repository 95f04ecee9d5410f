#pragma once

// The two strips of the role windows as forms, Ui_TopPanel and
// Ui_BottomPanel, generated from toppanel.ui and bottompanel.ui.  Role
// windows include this header rather than the ui_*.h files, so that their
// own target's uic does not look for the forms.
#include "ui_bottompanel.h"
#include "ui_toppanel.h"
