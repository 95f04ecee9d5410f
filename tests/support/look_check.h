#pragma once

// For the tests that look at what a person sees: a window rendered into
// renders/ in the test's working folder, and the texts a window cuts off.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QImage;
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

// The visible texts under root, as clippedTexts takes them, that do not fit
// their own widget (a label's contents rectangle), whatever its parents show
// of it: what scrolling a form cannot bring back.
QStringList textsCutByTheirWidgets(QWidget *root);

// How a picture drawn now differs from one stored before, outside the live
// areas (times, counters, whatever the moment shows): empty when they are
// the same picture.  Font rasterisation may differ between machines by a
// pixel's shift and a little shading, so a pixel counts as changed only when
// no pixel of the other picture within one pixel of it has about its colour,
// and a few such pixels pass; a letter more or less does not.
QString pictureChange(const QImage &drawn, const QImage &stored, const QList<QRect> &live);

} // namespace zor::test
