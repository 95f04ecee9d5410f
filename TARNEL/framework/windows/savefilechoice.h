#pragma once

// The one way a window asks where to save a file whose ending it adds
// itself.  Qt's save dialog asks before it replaces a file, but only about
// the name as typed: "precious" is free while "precious.zorcfg" is taken, so
// the file actually written must be asked about again once its ending is on.

#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

namespace zor::core {

// One kind of file a save dialog offers: its filter as shown
// ("Трассу (*.zort)") and the endings that name it, the first of which is
// added to a name that ends in none of the offered ones.
struct SaveFileKind
{
    QString filter;
    QStringList endings;
};

// The file to write and which of the offered kinds it is (an index into
// them); an empty path when the operator cancelled.
struct SaveFileChoice
{
    QString path;
    int kind = -1;
};

// Asks with QFileDialog::getSaveFileName, the filters in the order given and
// the kind initialKind preselected.  A name that ends in one of the offered
// endings (compared case-sensitively, as they are offered) keeps it and is
// of that kind; any other name takes the ending of the filter chosen in the
// dialog.  When that completed name is taken, the operator is asked in Qt's
// own words whether to replace it; "No" returns to the dialog, as it does
// for Qt's own question.
SaveFileChoice chooseSaveFile(QWidget *parent, const QString &caption, const QString &directory,
                              const QVector<SaveFileKind> &kinds, int initialKind = 0);

} // namespace zor::core
