#pragma once

// The one builder of the programs' refusal and error boxes that may carry a
// file's path.  QMessageBox's label wraps only between words, so a long path
// ran past the box's edge and lost its ending (".zorcfg", ".lock"), and a
// long text made a box taller than the screen with its buttons out of
// reach.  Here the text stands in a read-only text view in the label's
// place: it wraps between words and, where a word is longer than a line,
// anywhere inside it, without a character added, so that what the operator
// selects and copies is the text as it is (a path pasted into a shell or a
// file dialog names the file).  From the moment the box shows, with the
// keyboard at its buttons (Enter and Esc answer it as ever), Ctrl+A selects
// the text and Ctrl+C copies the selection, or with none the whole box:
// title, text and buttons between rules, as Qt's boxes copy theirs on
// Windows.  The box takes no more than its screen's free area, buttons
// included; a text taller than that scrolls inside it.
// QtWidgets only: the standalone viewer links it without the workbench's
// libraries.

#include <QMessageBox>
#include <QString>

class QTextEdit;
class QWidget;

namespace zor::gui {

// A box over parent (icon, title, plain text, buttons; the default button
// also answers Esc when it is No), not yet shown; deleted with its parent.
// Its text() is the text as given.
QMessageBox *makeMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                            QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

// The same box run modally; returns the button pressed.
int execMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::StandardButton defaultButton = QMessageBox::Ok);

// The view that shows a box's text (object name kMessageTextName); null for
// a box not made here.
QTextEdit *messageTextView(const QMessageBox *box);
inline constexpr char kMessageTextName[] = "zor_msgbox_text";

} // namespace zor::gui
