#pragma once
// The bus protocol's vocabulary in one include: command and status words,
// message formats, mode codes and module time stamps.  Plain C++, no Qt.

#include "command_word.h"
#include "gost_formats.h"
#include "mode_codes.h"
#include "status_word.h"
#include "time48.h"
