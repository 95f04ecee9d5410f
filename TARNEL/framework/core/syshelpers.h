#pragma once

#include <QString>

#include <string>

// Text conversions shared by the whole program.  The driver, the carrier
// and many of the program's own literals speak Windows-1251; the user
// interface speaks QString.

// Decodes a NUL-terminated Windows-1251 string; null gives an empty string.
QString fromCp1251(const char *text);
// Encodes in Windows-1251; the result ends at the first NUL.
std::string toCp1251(const QString &text);
