// A receiver that counts the probe events it is sent: one posted before a
// call and seen after it means the call processed pending events.
#pragma once

#include <QEvent>
#include <QObject>

namespace zor::test {

class EventProbe : public QObject
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 17);
    int seen = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == kType) {
            ++seen;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace zor::test
