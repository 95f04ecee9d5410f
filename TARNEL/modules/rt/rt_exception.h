#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The remote terminal role's failure: one text for the operator.  Every
// operation that throws it catches it itself and shows the text in a box
// titled "Error".  Copyable, thrown by value.
class rt_exception : public std::exception
{
public:
    // Prints "Exception: <message>" on standard output.
    explicit rt_exception(const QString &message);

    // The message as UTF-8, valid as long as this object.
    const char *what() const noexcept override { return utf8_.constData(); }
    const QString &message() const { return message_; }

private:
    QString message_;
    QByteArray utf8_;
};
