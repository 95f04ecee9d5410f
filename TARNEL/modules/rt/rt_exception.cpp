/*
 * Keeps the message's UTF-8 bytes so what() can return a lasting pointer.
 */
#include "rt_exception.h"

#include <cstdio>

rt_exception::rt_exception(const QString &message) : message_(message), utf8_(message.toUtf8())
{
    std::printf("Exception: %s\n", utf8_.constData());
}
