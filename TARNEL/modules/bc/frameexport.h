#pragma once

// The frame export's file: the whole message list, as the list view shows
// it, in a form a person reads, a web page or plain text, both in
// Windows-1251.  Nothing in the program reads the file back.

#include "messagelayout.h"

#include <QByteArray>

#include <vector>

class BcControl;

namespace zor::device {
class BcMessage;
}

// The file's bytes: the messages' texts (for the control's frame checks, in
// the list's width mode and details), one after another, a rule between two
// in a web page, an empty line between two in plain text.
QByteArray frameExportBytes(const BcControl *control, const std::vector<zor::device::BcMessage *> &messages,
                            msglayout::WidthMode widthMode, bool details, bool html);
