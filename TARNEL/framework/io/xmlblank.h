#pragma once

#include <QStringView>

namespace qvo::io {

// Blank as the archive's reading takes it: a space by Qt's measure (the XML
// blanks and Unicode's other spaces, the no-break space among them).  A text
// of blanks alone is no content: Qt's DOM leaves it out, and so does the
// reading's tree.  Everything that decides whether a text is blank (the
// tree, the decision whether a document is a configuration) asks this one
// rule, so that none of them takes for content what another drops.
inline bool blank_text(QStringView text)
{
    return text.trimmed().isEmpty();
}

} // namespace qvo::io
