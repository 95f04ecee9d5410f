#pragma once

#include <QString>

namespace qvo::io {

// The text of a refused document: where, then why.  "Файл <name>, строка L,
// столбец C: <reason>"; without a file name "Строка L, ..."; a column of 0
// or less is left out (the depth and tag refusals know only the line).
QString located_message(const QString &file_name, qint64 line, qint64 column, const QString &reason);

// The XML parser's error text in Russian.  Qt's parser speaks English unless
// the program loaded Qt's own Russian translations; a text the table does not
// know is returned as it came.  Quoted parts (names, the offending
// characters) are kept, control characters in them written as U+XXXX.
QString parser_message_in_russian(const QString &qt_message);

} // namespace qvo::io
