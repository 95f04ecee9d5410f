#pragma once

// What the message editor's two files share besides the rules
// (bcmessagerules.h): the scope of a fill or action, and the editor's texts.

#include "bcmessagerules.h"

#include <QString>


class Num5BitEdit;

namespace bceditor {

// Counts a fill or an editor action for its scope: the list buttons wait,
// since a pause inside it (a box, the layout settling) delivers clicks.
class EditorScope
{
public:
    explicit EditorScope(int &depth) : depth_(depth) { ++depth_; }
    ~EditorScope() { --depth_; }
    EditorScope(const EditorScope &) = delete;
    EditorScope &operator=(const EditorScope &) = delete;

private:
    int &depth_;
};

// The count field as two decimal digits ("(Код: 05)").
inline QString countText(gost::CommandWord cw)
{
    return QStringLiteral("%1").arg(cw.count_field(), 2, 10, QLatin1Char('0'));
}

inline QString reservedText()
{
    return QStringLiteral("Резерв");
}
inline QString dataWordText()
{
    return QStringLiteral("Слово данных %1");
}
inline QString commandWordText()
{
    return QStringLiteral("Командное слово");
}

// Shows v in a number editor whose range is widened to take it.
void showNumber(Num5BitEdit *edit, int v);

} // namespace bceditor
