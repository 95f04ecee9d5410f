#pragma once

#include <QString>

#include <string>

// Windows-1251 text to and from the user interface's strings.  The driver,
// the carrier and many of the program's own literals speak Windows-1251.
// A library of its own (zor_codepage), so that the standalone viewer can
// convert texts without linking the equipment framework.

// Decodes a NUL-terminated Windows-1251 string; null gives an empty string.
QString fromCp1251(const char *text);
// Encodes in Windows-1251; the result ends at the first NUL.
std::string toCp1251(const QString &text);
// Appends toCp1251(text) to out, reusing out's room: an export encodes every
// message into one buffer.
void appendCp1251(const QString &text, std::string &out);
