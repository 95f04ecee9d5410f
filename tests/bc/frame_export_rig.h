#pragma once

// What the frame export's tests share: the frame of the expected files, the
// file dialog answered as an operator would, and the expected files kept
// with the tests.

#include "bc_rig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace bctest {

// Three messages on bus A, each 3000 ticks (750.00 us) after the one before:
// a format-1 message whose command word and second data word carry an error
// type, a terminal-to-terminal message and mode code 17 with its data word.
std::vector<Msg> threeMessageFrame();

// What the export's file dialog showed.
struct SeenDialog
{
    bool seen = false;
    QString caption;
    QString directory;
    QStringList filters;
    QString selectedFilter;
};

// Types the path into the file dialog and accepts it (no overwrite question).
std::function<void(QWidget *)> typeFileName(const QString &path, SeenDialog *seen = nullptr);
// Cancels the file dialog.
std::function<void(QWidget *)> cancelFileDialog(SeenDialog *seen = nullptr);

// An expected file from tests/bc/frame_export.
QByteArray expectedFile(const QString &name);
QByteArray readBytes(const QString &path);

} // namespace bctest
