#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class DeviceSession;
class QMessageBox;
class QWidget;

// The boxes in which the settings windows report what did not reach the file
// or the module.  They open without a nested event loop (window-modal, deleted
// when closed), so a slider drag or a timer tick that meets a failure runs to
// its end and finds the box already open on its next turn.

// Collects the registers that were not read or not written during one store,
// one line each: "Регистр <name> не записан: <status text>".
class RegisterFailures
{
public:
    explicit RegisterFailures(DeviceSession *session) : session_(session) {}

    // Records the register when the status is an error; true when it was one.
    bool check(const char *name, std::int32_t status);
    bool isEmpty() const { return lines_.isEmpty(); }
    const QStringList &lines() const { return lines_; }

private:
    DeviceSession *session_;
    QStringList lines_;
};

// "Отказ" with one line per register; returns the open box.
QMessageBox *openRegisterFailureBox(QWidget *parent, const QStringList &lines);
// "Ошибка" for a configuration file that could not be saved, with the
// exception's text; returns the open box.
QMessageBox *openSaveFailureBox(QWidget *parent, const char *what);
