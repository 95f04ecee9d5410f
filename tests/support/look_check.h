#pragma once

// For the tests that look at what a person sees: a window rendered into
// renders/ in the test's working folder, and the texts a window cuts off.

#include <QString>
#include <QStringList>

class QWidget;

namespace zor::test {

// Grabs the widget and writes renders/<name>.png; false when that fails.
bool saveRender(QWidget *widget, const QString &name);

// The texts of the visible labels and buttons under root that are wider
// than their widget (word-wrapped labels excepted) or that stick out of a
// parent widget, which cuts them off.
QStringList clippedTexts(QWidget *root);

} // namespace zor::test
