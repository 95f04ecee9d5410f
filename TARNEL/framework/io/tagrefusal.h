#pragma once

#include <QString>

namespace qvo::io {

// A tag the reading refuses before it builds anything: its line (from 1) and
// what is wrong with it, in Russian; line 0 when nothing is refused.  Given
// by the tag scan (tagscan.h: too many attributes, too long a value or
// document type) and by the structure limits (xmldepth.h: too deep, too many
// elements), and turned into "Файл <path>, строка L: <reason>" by the reading.
struct TagRefusal
{
    qint64 line = 0;
    QString reason;
};

} // namespace qvo::io
