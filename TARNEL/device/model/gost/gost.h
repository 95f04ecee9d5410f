#pragma once
// The bus protocol's vocabulary in one include: command word, message
// formats, mode codes and module time stamps.  Plain C++, no Qt.

#include "command_word.h"
#include "gost_formats.h"
#include "mode_codes.h"
#include "time48.h"
