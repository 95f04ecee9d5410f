#pragma once

// For the tests that look at what a person sees: a window rendered into
// renders/ in the test's working folder, and the texts a window cuts off.

#include <QString>
#include <QStringList>

class QWidget;

namespace zor::test {

// Grabs the widget and writes renders/<name>.png, and with alsoDoubled a
// copy at twice the size (renders/<name>_x2.png) for small print; false when
// that fails.
bool saveRender(QWidget *widget, const QString &name, bool alsoDoubled = false);

// The visible labels, buttons and group box titles under root whose text
// does not fit their widget (word-wrapped labels excepted) or that stick
// out of a parent widget, which cuts them off; each named by its object
// name, else by its text.
QStringList clippedTexts(QWidget *root);

} // namespace zor::test
