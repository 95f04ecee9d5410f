#pragma once

// The one builder of the programs' refusal and error boxes that may carry a
// file's path.  A path is one long word to the box's word wrapping, so a
// long one ran past the box's edge and lost its ending (".zorcfg", ".lock");
// here every path can break after each "/" and inside any long run of
// characters, and the box wraps its text within the screen.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace zor::core {

// text with a break chance (a zero-width space) after every "/" and every
// kBreakRun characters of a run without one: shown the same, it wraps
// anywhere a long name needs to.
QString breakablePaths(const QString &text);

// A box over parent (icon, title, text with breakable paths, buttons; the
// default button also answers Esc when it is No), not yet shown; deleted
// with its parent.
QMessageBox *makeMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                            QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

// The same box run modally; returns the button pressed.
int execMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

} // namespace zor::core
