#pragma once

// A run over half a second shows the progress window; on a loaded machine
// even a short fill may, and the modal-box answerer then records it (and
// closes it as unexpected, which only hides it).  Tests that do not look at
// the progress window compare the other records.

#include "modal_answerer.h"

namespace viewertest {

inline bool isProgressWindow(const zor::test::ModalRecord &r)
{
    return r.className == QLatin1String("zor::gui::ProgressWindow");
}

inline QList<zor::test::ModalRecord> otherThanProgress(const zor::test::ModalAnswerer &answerer)
{
    QList<zor::test::ModalRecord> out;
    for (const zor::test::ModalRecord &r : answerer.records())
        if (!isProgressWindow(r))
            out << r;
    return out;
}

// Unexpected modal widgets other than a progress window.
inline int unexpectedOtherThanProgress(const zor::test::ModalAnswerer &answerer)
{
    int n = 0;
    for (const zor::test::ModalRecord &r : answerer.records())
        n += !r.expected && !isProgressWindow(r) ? 1 : 0;
    return n;
}

} // namespace viewertest
