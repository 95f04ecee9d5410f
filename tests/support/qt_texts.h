#pragma once

// Qt's own words as a running program shows them: whether Qt's translations
// were loaded at start-up.

#include <QStringList>

namespace zor::test {

// In this order: a question box's Yes and No buttons, then Qt's save dialog
// (not the platform's): its "look in" and "file name" labels and its accept
// button.
QStringList qtStandardTexts();

} // namespace zor::test
